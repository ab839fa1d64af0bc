// The combiner against a direct generator of combinations, its order, its list comparison and
// the conversions to the library's arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "batch/UCombiner.h"

namespace {

using Lists = std::vector<std::vector<std::int32_t>>;

// Plain vectors can be compared with the nested initializer lists of the tests.
Lists AsVectors(const TCombinationList& aLists) {
  Lists out;
  for (const TSortedIntegerList& l : aLists) out.push_back(l.Values());
  return out;
}

// Every k-subset of the sorted distinct values by bit masks, then sorted lexicographically.
Lists DirectCombinations(std::vector<std::int32_t> aValues, int k) {
  std::sort(aValues.begin(), aValues.end());
  aValues.erase(std::unique(aValues.begin(), aValues.end()), aValues.end());
  Lists out;
  const int m = static_cast<int>(aValues.size());
  // Each mask is one subset: with m = 3 and k = 2 the masks 3, 5 and 6 give positions {0,1}, {0,2}
  // and {1,2}. The shift needs m below the 32 bits of unsigned; the test uses 10 values.
  for (unsigned mask = 0; mask < (1u << m); ++mask) {
    if (__builtin_popcount(mask) != k) continue;
    std::vector<std::int32_t> l;
    // The values are sorted and the bits are read from the lowest, so each list comes out
    // ascending.
    for (int i = 0; i < m; ++i)
      if (mask & (1u << i)) l.push_back(aValues[static_cast<std::size_t>(i)]);
    out.push_back(l);
  }
  // Mask order is not lexicographic: with m = 4, mask 6, positions {1,2}, comes before mask 9,
  // positions {0,3}.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Combiner, SmallCases) {
  TCombiner c;
  EXPECT_EQ(AsVectors(c.ChooseIter(TIntArray{3, 7, 9}, 2)), (Lists{{3, 7}, {3, 9}, {7, 9}}));
  EXPECT_EQ(AsVectors(c.ChooseIter(TIntArray{9, 3, 7}, 1)), (Lists{{9}, {3}, {7}}));  // element order
  EXPECT_TRUE(c.ChooseIter(TIntArray{3, 7, 9}, 4).empty());
  EXPECT_TRUE(c.ChooseIter(TIntArray{}, 1).empty());
  EXPECT_EQ(AsVectors(c.ChooseIter(TIntArray{3, 3, 7}, 2)), (Lists{{3, 7}}));  // a repeat counts once
  // The combiner has been used five times by now, yet index 0 holds the last call's lists and
  // index 1 nothing: results do not pile up.
  EXPECT_EQ(AsVectors(*c.GetResults(0)), (Lists{{3, 7}}));
  EXPECT_EQ(c.GetResults(1), nullptr);
}

TEST(Combiner, MatchesTheDirectGeneratorInOrderAndCount) {
  const std::vector<std::int32_t> elements = {17, 2, 30, 5, 11, 8, 23, 1, 14, 26};
  // k starts at 2 because single elements come in the order given and not sorted, as SmallCases
  // shows.
  for (int k = 2; k <= 10; ++k) {
    TCombiner c;
    TIndicatorArray array;
    // The library's arrays count from 1.
    for (std::size_t i = 0; i < elements.size(); ++i) array[static_cast<int>(i) + 1] = elements[i];
    const Lists got = AsVectors(c.ChooseIter(array, k));
    EXPECT_EQ(got, DirectCombinations(elements, k)) << "k=" << k;
    EXPECT_EQ(static_cast<long long>(got.size()), TCombiner::BinomialCoefficient(10, k));
  }
  EXPECT_EQ(TCombiner::BinomialCoefficient(30, 5), 142506);
  EXPECT_EQ(TCombiner::BinomialCoefficient(3, 4), 0);
}

TEST(Combiner, ListComparison) {
  struct Case { TSortedIntegerList a, b; int sign; };
  // The first differing value decides, not the length: {2, 5} is below {4} since 2 < 4. The empty
  // list is a prefix of any list and so compares equal.
  const Case cases[] = {
      {{1, 2}, {1, 2, 3}, 0},   // a prefix compares equal
      {{1, 3}, {1, 2, 9}, 1},
      {{2, 5}, {4}, -1},
      {{}, {4}, 0},
  };
  TComparisonByValues cmp;
  for (const Case& c : cases) {
    TSortedIntegerList a = c.a, b = c.b;
    const int r = cmp.compare(&a, &b);
    // Only the sign of the result counts: -7 would become 0 - 1 = -1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  TSortedIntegerList a{1};
  TObject other;
  EXPECT_THROW(cmp.compare(&a, &other), ECombinerError);
}

TEST(Combiner, ConversionsHoldEveryIndicatorOnce) {
  TIndicatorArray forced;
  forced[1] = 4;
  forced[2] = 2;
  TSortedIntegerList combination{2, 9};  // 2 is forced as well
  // Forced {4, 2} and combination {2, 9} merge to 2, 4, 9 in ascending order. The 2 is stored
  // once, so place 4 stays 0.
  const TIndicatorArray included = TCombiner::ConvertToArray(combination, forced);
  EXPECT_EQ(included[1], 2);
  EXPECT_EQ(included[2], 4);
  EXPECT_EQ(included[3], 9);
  EXPECT_EQ(included[4], 0);

  TIndicatorArray free;
  free[1] = 9;
  free[2] = 4;
  const auto all = TCombiner::CombineAndSort(free, forced);
  EXPECT_EQ(all->Values(), (std::vector<std::int32_t>{2, 4, 9}));
  const TModelCompArray comp = TCombiner::ConvertToArray(*all);
  EXPECT_EQ(comp[3], 9);
  EXPECT_EQ(comp[4], 0);
}

}  // namespace
