/*
 * Implements lists of object pointers with positions from 1 on top of a zero-based vector. The
 * indexed base class builds sorting, searching, range deletion and swapping from getItem, setItem
 * and delete_, so a derived list changes their effect by overriding those. The association list
 * stores pointers without owning them; the aggregation list reuses its storage and overrides the
 * removing methods so that a removed item is also freed.
 */
#include "framework/UCollection.h"

#include <algorithm>

namespace {

// Position 0, which indexOf gives for an absent item, fails here too.
void AssertPosition(int aIndex, int aSize) {
  Assert(aIndex >= 1 && aIndex <= aSize,
         "position " + std::to_string(aIndex) + " outside 1.." + std::to_string(aSize));
}

}  // namespace

// --- TIndexedCollection ---------------------------------------------------------------------

bool TIndexedCollection::validateElement(TObject* aObject) const {
  return !constraint || constraint->evaluate(aObject);
}

bool TIndexedCollection::setElementConstraint(std::unique_ptr<TPredicate>&& aPredicate) {
  // A null predicate is refused, so a constraint once set cannot be cleared this way.
  if (!aPredicate) return false;
  for (int i = getFirstIndex(); i <= getLastIndex(); ++i)
    if (!aPredicate->evaluate(getItem(i))) return false;
  constraint = std::move(aPredicate);
  return true;
}

void TIndexedCollection::Sort(const TComparison& aComparison) {
  const int n = size();
  // Position i holds the smallest remaining item after its inner loop: 3, 1, 2 becomes 1, 3, 2
  // after i = 1 and 1, 2, 3 after i = 2.
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (aComparison.compare(getItem(i), getItem(j)) > 0) swap(i, j);
}

int TIndexedCollection::indexOf(const TObject* aObject) const {
  for (int i = getFirstIndex(); i <= getLastIndex(); ++i)
    if (getItem(i) == aObject) return i;
  return 0;
}

void TIndexedCollection::deleteRange(int aFirst, int aLast) {
  // Runs from the back, because a deletion moves the later items up and would shift positions
  // still to be deleted.
  for (int i = aLast; i >= aFirst; --i) delete_(i);
}

void TIndexedCollection::swap(int aIndex1, int aIndex2) {
  TObject* item1 = getItem(aIndex1);
  TObject* item2 = getItem(aIndex2);
  setItem(aIndex1, item2);
  setItem(aIndex2, item1);
  Assert(getItem(aIndex1) == item2 && getItem(aIndex2) == item1, "swap failed");
}

// --- TIndexedCollectionIterator -------------------------------------------------------------

TObject* TIndexedCollectionIterator::nextElement() { return collection->getItem(ind++); }

bool TIndexedCollectionIterator::done() const { return ind > collection->size(); }

// --- TAssociationList -----------------------------------------------------------------------

void TAssociationList::add(TObject* aObject) {
  // An object the constraint refuses is left out without an error. An owning list then does not
  // own it either, so it stays with the caller.
  if (validateElement(aObject)) list.push_back(aObject);
}

void TAssociationList::remove(TObject* aObject) {
  const auto it = std::find(list.begin(), list.end(), aObject);
  if (it != list.end()) list.erase(it);
}

void TAssociationList::removeAll() { list.clear(); }

std::unique_ptr<TIterator> TAssociationList::createIterator() {
  return std::make_unique<TIndexedCollectionIterator>(this);
}

TObject* TAssociationList::getItem(int aIndex) const {
  AssertPosition(aIndex, size());
  return list[aIndex - 1];
}

void TAssociationList::setItem(int aIndex, TObject* aObject) {
  AssertPosition(aIndex, size());
  list[aIndex - 1] = aObject;
}

int TAssociationList::indexOf(const TObject* aObject) const {
  const auto it = std::find(list.begin(), list.end(), aObject);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin()) + 1;
}

void TAssociationList::insert(int aIndex, TObject* aObject) {
  // size() + 1 is allowed and appends. The error carries the zero-based index, hence the - 1.
  if (aIndex < 1 || aIndex > size() + 1) throw EListError::IndexOutOfBounds(aIndex - 1);
  list.insert(list.begin() + (aIndex - 1), aObject);
}

void TAssociationList::delete_(int aIndex) {
  if (aIndex < 1 || aIndex > size()) throw EListError::IndexOutOfBounds(aIndex - 1);
  list.erase(list.begin() + (aIndex - 1));
}

void TAssociationList::QuickSort(const std::function<int(TObject*, TObject*)>& aCompare) {
  // A merge sort: it stays within bounds even for a comparison that is not a strict ordering.
  std::stable_sort(list.begin(), list.end(),
                   [&](TObject* a, TObject* b) { return aCompare(a, b) < 0; });
}

// --- TAggregationList -----------------------------------------------------------------------

TAggregationList::~TAggregationList() {
  for (TObject* item : list) delete item;
}

// An absent object gives position 0, which getItem in delete_ rejects before anything is erased.
void TAggregationList::remove(TObject* aObject) { delete_(indexOf(aObject)); }

void TAggregationList::removeAll() {
  while (size() > 0) delete_(1);
}

void TAggregationList::delete_(int aIndex) {
  TObject* item = getItem(aIndex);
  // Erased before the delete, so the list holds no pointer to a freed item while the item's
  // destructor runs.
  list.erase(list.begin() + (aIndex - 1));
  delete item;
}
