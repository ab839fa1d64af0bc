/*
 * Enumerates combinations of numbers as sorted, duplicate-free lists and converts between such
 * lists and 0-terminated arrays counted from 1. The array form of ChooseIter cuts its input at the
 * first 0 and hands it to the vector form. That one clears and refills slot 0 of LevelResults, so
 * a reference returned by an earlier call shows the new combinations. Both ConvertToArray forms
 * move list position i to array element i + 1.
 */
#include "batch/UCombiner.h"

#include <algorithm>

TSortedIntegerList::TSortedIntegerList(std::initializer_list<std::int32_t> aValues) {
  for (const std::int32_t value : aValues) Add(value);
}

void TSortedIntegerList::Add(std::int32_t aValue) {
  // The first position not below aValue serves both as the duplicate check and as the insertion
  // point: adding 5 to 1, 4, 7 stops at 7 and inserts before it.
  const auto pos = std::lower_bound(FValues.begin(), FValues.end(), aValue);
  if (pos == FValues.end() || *pos != aValue) FValues.insert(pos, aValue);
}

bool TSortedIntegerList::Contains(std::int32_t aValue) const {
  return std::binary_search(FValues.begin(), FValues.end(), aValue);
}

int TComparisonByValues::compare(TObject* aObject1, TObject* aObject2) const {
  // The cast gives nullptr for a null pointer as well as for another type, so both end in the
  // exception.
  const auto* list1 = dynamic_cast<const TSortedIntegerList*>(aObject1);
  const auto* list2 = dynamic_cast<const TSortedIntegerList*>(aObject2);
  if (list1 == nullptr || list2 == nullptr) throw ECombinerError("List of unexpected type found");
  return Compare(*list1, *list2);
}

int TComparisonByValues::Compare(const TSortedIntegerList& aList1, const TSortedIntegerList& aList2) {
  const int common = std::min(aList1.Count(), aList2.Count());
  if (common == 0) return 0;
  // The loop stops at the last common position at the latest, so i stays valid in both lists. For
  // 1, 2 and 1, 2, 5 it stops at i = 1 and the result is 2 - 2 = 0.
  int i = 0;
  while (i < common - 1 && aList1.Items(i) == aList2.Items(i)) ++i;
  return aList1.Items(i) - aList2.Items(i);
}

const TCombinationList& TCombiner::ChooseIter(const TIntArray& aElements, int k) {
  TCombinationList& result = LevelResults[0];
  // Clearing comes before the checks of k, so an unusable k gives an empty list and not the
  // previous call's combinations.
  result.clear();
  if (k < 1) return result;
  if (k == 1) {  // singletons in the order of the elements
    for (const std::int32_t element : aElements) {
      const bool seen = std::any_of(result.begin(), result.end(),
                                    [&](const TSortedIntegerList& l) { return l.Contains(element); });
      if (!seen) result.push_back(TSortedIntegerList{element});
    }
    return result;
  }
  std::vector<std::int32_t> values(aElements.begin(), aElements.end());
  // std::unique drops adjacent repeats only, hence the sort first.
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  const int m = static_cast<int>(values.size());
  if (k > m) return result;
  // Index combinations in lexicographic order give the value lists in lexicographic order.
  std::vector<int> index(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) index[static_cast<std::size_t>(i)] = i;
  while (true) {
    TSortedIntegerList combination;
    for (const int i : index) combination.Add(values[static_cast<std::size_t>(i)]);
    result.push_back(std::move(combination));
    // Finds the rightmost index that can still grow; position pos ends at m - k + pos. With m = 4
    // and k = 2, after 0, 3 the second index is at its limit, so the first becomes 1 and the
    // second restarts at 2.
    int pos = k - 1;
    while (pos >= 0 && index[static_cast<std::size_t>(pos)] == m - k + pos) --pos;
    if (pos < 0) break;
    ++index[static_cast<std::size_t>(pos)];
    for (int i = pos + 1; i < k; ++i)
      index[static_cast<std::size_t>(i)] = index[static_cast<std::size_t>(i - 1)] + 1;
  }
  return result;
}

const TCombinationList& TCombiner::ChooseIter(const TIndicatorArray& aElements, int k) {
  TIntArray elements;
  for (int i = 1; i <= TIndicatorArray::Size && aElements[i] != 0; ++i) elements.push_back(aElements[i]);
  return ChooseIter(elements, k);
}

const TCombinationList* TCombiner::GetResults(int aDepth) const {
  const auto it = LevelResults.find(aDepth);
  return it == LevelResults.end() ? nullptr : &it->second;
}

TIndicatorArray TCombiner::ConvertToArray(TSortedIntegerList& aList, const TIndicatorArray& aForced) {
  for (int i = 1; i <= TIndicatorArray::Size && aForced[i] != 0; ++i) aList.Add(aForced[i]);
  // Checked after the merge, because a forced number already in the list takes no further place.
  // The caller's list keeps the added numbers even when this throws.
  if (aList.Count() > TIndicatorArray::Size) throw ECombinerError("Too many indicators in a model");
  TIndicatorArray result;
  for (int i = 0; i < aList.Count(); ++i) result[i + 1] = aList.Items(i);
  return result;
}

TModelCompArray TCombiner::ConvertToArray(const TSortedIntegerList& aList) {
  if (aList.Count() > TModelCompArray::Size) throw ECombinerError("Too many indicators in a model");
  TModelCompArray result;
  for (int i = 0; i < aList.Count(); ++i) result[i + 1] = aList.Items(i);
  return result;
}

std::unique_ptr<TSortedIntegerList> TCombiner::CombineAndSort(const TIndicatorArray& aArray1,
                                                              const TIndicatorArray& aArray2) {
  auto result = std::make_unique<TSortedIntegerList>();
  for (const TIndicatorArray* array : {&aArray1, &aArray2})
    for (int i = 1; i <= TIndicatorArray::Size && (*array)[i] != 0; ++i) result->Add((*array)[i]);
  return result;
}

long long TCombiner::BinomialCoefficient(int m, int k) {
  if (k < 0 || k > m) return 0;
  long long result = 1;
  // After step i the result is C(m - k + i, i), so the division leaves no remainder. C(5, 3) runs
  // 3, 6, 10.
  for (int i = 1; i <= k; ++i) result = result * (m - k + i) / i;  // exact at every step
  return result;
}
