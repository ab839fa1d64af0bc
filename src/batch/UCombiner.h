#pragma once
// Combinations of indicator numbers for the brute-force model search: every k-of-m choice of the
// free indicators, each a sorted list, in a fixed order (size 1 in the order of the elements,
// larger sizes in lexicographic order), and the conversions between such lists and the
// indicator arrays handed to the numerical library.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/UCollection.h"
#include "framework/UModelHelpers.h"

class ECombinerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A sorted list of integers that ignores repeats. Positions count from 0.
class TSortedIntegerList : public TObject {
 public:
  TSortedIntegerList() = default;
  TSortedIntegerList(std::initializer_list<std::int32_t> aValues);
  void Add(std::int32_t aValue);
  int Count() const { return static_cast<int>(FValues.size()); }
  std::int32_t Items(int aIndex) const { return FValues.at(static_cast<std::size_t>(aIndex)); }
  bool Contains(std::int32_t aValue) const;
  const std::vector<std::int32_t>& Values() const { return FValues; }
  bool operator==(const TSortedIntegerList& aOther) const { return FValues == aOther.FValues; }

 private:
  std::vector<std::int32_t> FValues;
};

// Orders two sorted integer lists by their first differing position among the positions both
// have; a list that is a prefix of another compares equal to it.
class TComparisonByValues : public TComparison {
 public:
  // Both objects must be TSortedIntegerList ("List of unexpected type found").
  int compare(TObject* aObject1, TObject* aObject2) const override;
  static int Compare(const TSortedIntegerList& aList1, const TSortedIntegerList& aList2);
};

using TCombinationList = std::vector<TSortedIntegerList>;

class TCombiner : public TObject {
 public:
  // All k-combinations of the distinct elements; empty for no element or k outside 1 .. m.
  // The list stays the combiner's.
  const TCombinationList& ChooseIter(const TIntArray& aElements, int k);
  // The same for the entries of an indicator array before its first 0.
  const TCombinationList& ChooseIter(const TIndicatorArray& aElements, int k);
  // The result list of a recursion depth (0 holds the last ChooseIter's), or nullptr.
  const TCombinationList* GetResults(int aDepth) const;

  // Adds the forced numbers (up to their first 0) to aList, then returns the list's values
  // followed by 0 up to 30 entries.
  static TIndicatorArray ConvertToArray(TSortedIntegerList& aList, const TIndicatorArray& aForced);
  // The list's values followed by 0 up to 33 entries.
  static TModelCompArray ConvertToArray(const TSortedIntegerList& aList);
  // The sorted union of both arrays' entries, each read up to its first 0.
  static std::unique_ptr<TSortedIntegerList> CombineAndSort(const TIndicatorArray& aArray1,
                                                            const TIndicatorArray& aArray2);
  // C(m, k) exactly; 0 for k > m or k < 0.
  static long long BinomialCoefficient(int m, int k);

 private:
  std::map<int, TCombinationList> LevelResults;
};
