#pragma once
// The collection framework: positions count from 1, indexOf answers 0 for an absent item, a list
// either refers to its items (TAssociationList) or owns and frees them (TAggregationList),
// iteration goes through an iterator object and sorting takes a comparison object.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/UObject.h"
#include "framework/UStringList.h"

class TIterator : public TObject {
 public:
  virtual TObject* nextElement() = 0;
  virtual bool done() const = 0;
  virtual void first() = 0;
};

// Element constraint of a collection: true when the object is acceptable.
class TPredicate : public TObject {
 public:
  virtual bool evaluate(TObject* aObject) const = 0;
};

// Ordering of two objects: negative, 0 or positive as aObject1 orders before, together with or
// after aObject2. Every ordering in the system derives from it.
class TComparison : public TObject {
 public:
  virtual int compare(TObject* aObject1, TObject* aObject2) const = 0;
};

class TCollection : public TObject {
 public:
  virtual void add(TObject* aObject) = 0;
  virtual void remove(TObject* aObject) = 0;
  virtual void removeAll() = 0;
  virtual int size() const = 0;
  virtual bool includes(const TObject* aObject) const = 0;
  virtual std::unique_ptr<TIterator> createIterator() = 0;
  virtual bool validateElement(TObject* aObject) const = 0;
  // Takes the predicate over when every held item passes it (answers true); otherwise leaves it
  // with the caller (aPredicate keeps it) and answers false.
  virtual bool setElementConstraint(std::unique_ptr<TPredicate>&& aPredicate) = 0;

 protected:
  std::unique_ptr<TPredicate> constraint;
};

class TIndexedCollection : public TCollection {
 public:
  bool validateElement(TObject* aObject) const override;
  bool setElementConstraint(std::unique_ptr<TPredicate>&& aPredicate) override;

  virtual int getFirstIndex() const = 0;
  virtual int getLastIndex() const = 0;
  virtual TObject* getItem(int aIndex) const = 0;
  virtual void setItem(int aIndex, TObject* aObject) = 0;
  // Exchange sort: every pair i < j is compared once and exchanged when compare > 0. Not stable.
  virtual void Sort(const TComparison& aComparison);
  virtual int indexOf(const TObject* aObject) const;
  virtual void insert(int aIndex, TObject* aObject) = 0;
  // Removes the item at aIndex (the items behind it move up); "delete" is reserved in C++.
  virtual void delete_(int aIndex) = 0;
  // Deletes positions aLast down to aFirst; nothing when aLast < aFirst.
  virtual void deleteRange(int aFirst, int aLast);

  void swap(int aIndex1, int aIndex2);

  // The item at aIndex as a T (nullptr when it is of another class).
  template <class T>
  T* getItemAs(int aIndex) const {
    return dynamic_cast<T*>(getItem(aIndex));
  }
};

class TIndexedCollectionIterator : public TIterator {
 public:
  explicit TIndexedCollectionIterator(const TIndexedCollection* aCollection)
      : collection(aCollection) {}
  TObject* nextElement() override;
  bool done() const override;
  void first() override { ind = 1; }

 private:
  int ind = 1;
  const TIndexedCollection* collection;  // borrowed
};

// A list that refers to its items and never frees them; it may hold an object twice.
class TAssociationList : public TIndexedCollection {
 public:
  TAssociationList() = default;
  TAssociationList(const TAssociationList&) = delete;
  TAssociationList& operator=(const TAssociationList&) = delete;

  void add(TObject* aObject) override;
  void remove(TObject* aObject) override;
  void removeAll() override;
  int size() const override { return static_cast<int>(list.size()); }
  bool includes(const TObject* aObject) const override { return indexOf(aObject) > 0; }
  std::unique_ptr<TIterator> createIterator() override;

  int getFirstIndex() const override { return 1; }
  int getLastIndex() const override { return size(); }
  TObject* getItem(int aIndex) const override;
  void setItem(int aIndex, TObject* aObject) override;
  int indexOf(const TObject* aObject) const override;
  void insert(int aIndex, TObject* aObject) override;
  void delete_(int aIndex) override;

  // Sorts with a plain comparison of two items (negative, 0, positive); equal items keep no
  // particular order.
  void QuickSort(const std::function<int(TObject*, TObject*)>& aCompare);

 protected:
  std::vector<TObject*> list;
};

// A list that owns its items: delete_, remove, removeAll and the destructor free them.
// Callers never put one object into two owning lists, nor twice into one.
class TAggregationList : public TAssociationList {
 public:
  TAggregationList() = default;
  ~TAggregationList() override;

  // Frees aObject; an absent object raises EAssertionFailed and nothing is freed.
  void remove(TObject* aObject) override;
  void removeAll() override;
  void delete_(int aIndex) override;
};

// The system's plain string list; the owner passed to the constructor is neither kept nor used.
class TStringListEx : public TStringList {
 public:
  explicit TStringListEx(TObject* aOwner = nullptr) { (void)aOwner; }
  const std::string& Owner() const { return FOwner; }
  TStringListEx* Instance() { return this; }

 private:
  std::string FOwner;
};

// Clears the variable first, then frees the object it held; an empty variable is left alone.
template <class T>
void FreeAndNilObject(T*& aObject) {
  T* held = aObject;
  aObject = nullptr;
  delete held;
}
