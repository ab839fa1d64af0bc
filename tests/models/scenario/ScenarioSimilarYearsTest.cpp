// Similar years, weights, hindcast fitted values, the report table and the cut-off choice, on a
// small distance matrix and result tables computed by hand.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "models/UScenarioModel.h"

namespace {

// Squared distances of four past years and the target year (row 5), row by row.
//        1     2     3     4     5
const double kD[5][5] = {{0, 1, 4, 9, 0.25},
                         {1, 0, 1, 4, 1},
                         {4, 1, 0, 1, 2.25},
                         {9, 4, 1, 0, 4},
                         {0.25, 1, 2.25, 4, 0}};

TMatrix HandMatrix() {
  TMatrix D(5, 5);
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c) D.SetVal(c, r, kD[r - 1][c - 1]);
  return D;
}

TIndexArray Indexes(const std::vector<int>& aList) {
  TIndexArray a{};
  int i = 0;
  for (int v : aList) a[++i] = v;
  return a;
}

TParamMatrix Cutoffs(double aTarget, double aPast) {
  TParamMatrix c{};
  c[1] = aTarget;
  c[2] = aPast;
  return c;
}

// Years 2001-2005, trend 10 everywhere; residuals 1, -1, 2, 0.5 for the past years; the target's
// yield is missing.
TScenarioYearData HandYears(double aMaxWeight) {
  TScenarioYearData d;
  const double yields[] = {11, 9, 12, 10.5, MissingValue};
  for (int i = 1; i <= 5; ++i) {
    d.Years[i] = 2000 + i;
    d.Yields[i] = yields[i - 1];
    d.Trend[i] = 10;
  }
  d.MaxWeight = aMaxWeight;
  return d;
}

TResultArray Results(const std::vector<double>& aValues) {
  TResultArray r{};
  int i = 0;
  for (double v : aValues) r[++i] = v;
  return r;
}

class ScenarioSimilarYearsTest : public ::testing::Test {
 protected:
  void TearDown() override { TScenarioModel::FreeInstance(); }
  static TScenarioModel& model() { return TScenarioModel::Instance(); }
  const TMatrix D = HandMatrix();
};

}  // namespace

TEST_F(ScenarioSimilarYearsTest, PickSimilarYears) {
  struct Case {
    int row, numObs;
    double targetCutoff, pastCutoff;
    std::vector<int> expected;
    double maxDistance;
    const char* why;
  };
  const Case cases[] = {
      {5, 5, 2.25, 100, {1, 2}, 1.0, "target row: its cut-off; year 3 lies exactly at it, not within"},
      {5, 5, 0.1, 100, {}, 0.0, "the past cut-off never applies to the target row"},
      {2, 4, 100, 1.5, {1, 3}, 1.0, "past row: its cut-off; neither itself nor the uncounted target"},
      {2, 5, 100, 1.5, {1, 3, 5}, 1.0, "the target is a candidate only when the caller counts it"},
      {4, 4, 0, 1, {}, 0.0, "nothing strictly within: empty list, distance 0"},
      {1, 4, 0, 10, {2, 3, 4}, 3.0, "the distance is the root of the farthest squared distance"},
  };
  for (const Case& c : cases) {
    double maxDistance = -7;  // whatever the caller held
    const TIndexArray got =
        model().PickSimilarYears(&D, Cutoffs(c.targetCutoff, c.pastCutoff), c.row, c.numObs, maxDistance);
    EXPECT_EQ(got, Indexes(c.expected)) << c.why;
    EXPECT_DOUBLE_EQ(maxDistance, c.maxDistance) << c.why;
  }
  double maxDistance = -7;
  EXPECT_EQ(model().PickSimilarYears(nullptr, Cutoffs(9, 9), 5, 5, maxDistance), TIndexArray{});
  EXPECT_EQ(maxDistance, 0.0);
}

TEST_F(ScenarioSimilarYearsTest, OtherYearsAreThePastYearsNotListed) {
  EXPECT_EQ(TScenarioModel::GetOtherYears(Indexes({1, 3}), 5), Indexes({2, 4}));
  EXPECT_EQ(TScenarioModel::GetOtherYears(Indexes({}), 5), Indexes({1, 2, 3, 4}));
  EXPECT_EQ(TScenarioModel::GetOtherYears(Indexes({1, 2, 3, 4}), 5), Indexes({}));
  // The list ends at its first entry that is not positive.
  EXPECT_EQ(TScenarioModel::GetOtherYears(Indexes({2, 0, 3}), 5), Indexes({1, 3, 4}));
}

// Weights: the inverse squared distance to the target row, whichever year is fitted, capped at
// the maximum weight; a distance of 0 counts as 1e-7.
TEST_F(ScenarioSimilarYearsTest, InverseDistanceWeights) {
  struct Case {
    std::vector<int> list;
    int yrIdx;
    double maxWeight;
    std::vector<double> expected;
    const char* why;
  };
  const Case cases[] = {
      {{1, 2}, 5, 100, {4, 1}, "1 / 0.25 and 1 / 1"},
      {{1, 2}, 5, 3, {3, 1}, "capped at the maximum weight"},
      {{2, 4}, 3, 100, {1, 0.25}, "fitting year 3: distances to the target, not to year 3"},
      {{1, 2}, 1, 100, {0, 1}, "the year fitted itself weighs 0"},
      {{5}, 9, 1e9, {1e7}, "distance 0 counts as 1e-7"},
      {{5}, 9, 50, {50}, "and is capped too"},
  };
  for (const Case& c : cases) {
    TYieldArray out;
    out.Fill(-1);
    GetInverseDistanceWeights(D, Indexes(c.list), c.yrIdx, c.maxWeight, out);
    TYieldArray expected{};
    for (std::size_t j = 0; j < c.expected.size(); ++j) expected[static_cast<int>(j) + 1] = c.expected[j];
    EXPECT_EQ(out, expected) << c.why;
  }
  TYieldArray residuals;
  residuals.Fill(-1);
  const TScenarioYearData years = HandYears(100);
  GetResidualsOfYears(Indexes({3, 1}), years.Yields, years.Trend, residuals);
  TYieldArray expected{};
  expected[1] = 2;
  expected[2] = 1;
  EXPECT_EQ(residuals, expected);
}

// Hindcasts of the four past years with the past cut-off 1.5 (squared):
//   year 1: similar {2}     plain 10 - 1 = 9            weighted 9 (one year)
//   year 2: similar {1, 3}  plain 10 + 1.5 = 11.5       weights 4 -> 3 (cap), 1/2.25: 10 + 35/31
//   year 3: similar {2, 4}  plain 10 - 0.25 = 9.75      weights 1, 0.25: 10 + (-1 + 0.125) / 1.25
//   year 4: similar {3}     plain 12                    weighted 12
TEST_F(ScenarioSimilarYearsTest, FittedValuesOfThePastYears) {
  const double none = -5;  // what the caller held
  struct Case {
    int minSimYears;
    double maxWeight;
    double pastCutoff;
    std::vector<double> plain, weighted;
    double largest;
    const char* why;
  };
  const Case cases[] = {
      {1, 3, 1.5, {9, 11.5, 9.75, 12}, {9, 10 + 35.0 / 31, 9.3, 12}, 1.0, "all years have similar years"},
      {2, 3, 1.5, {10, 11.5, 9.75, 10}, {10, 10 + 35.0 / 31, 9.3, 10}, 1.0, "one similar year is too few"},
      {1, 0, 1.5, {9, 11.5, 9.75, 12}, {none, none, none, none}, 1.0, "weights summing to 0 leave it"},
      {0, 3, 0.5, {10, 10, 10, 10}, {10, 10, 10, 10}, 0.0, "no similar year at all: the trend"},
  };
  for (const Case& c : cases) {
    TYieldArray plain, weighted;
    plain.Fill(none);
    weighted.Fill(none);
    const double largest = model().GetFittedValues(D, Cutoffs(0, c.pastCutoff), c.minSimYears, plain,
                                                   weighted, HandYears(c.maxWeight));
    EXPECT_DOUBLE_EQ(largest, c.largest) << c.why;
    for (int r = 1; r <= 4; ++r) {
      EXPECT_DOUBLE_EQ(plain[r], c.plain[r - 1]) << c.why << ", year " << r;
      EXPECT_DOUBLE_EQ(weighted[r], c.weighted[r - 1]) << c.why << ", year " << r;
    }
    EXPECT_EQ(plain[5], none) << "the target slot is not written";
    EXPECT_EQ(weighted[5], none);
  }
}

TEST_F(ScenarioSimilarYearsTest, ReportRowsOfTheHindcasts) {
  // Year, similar years ("-" below the minimum of 2) and the farthest distance, per past year.
  const std::vector<std::array<std::string, 3>> expected = {{"2001", "-", "-"},
                                                            {"2002", "2001, 2003", " 1.000"},
                                                            {"2003", "2002, 2004", " 1.000"},
                                                            {"2004", "-", "-"}};
  const std::vector<TTblRowJkResults> cut = model().GetHindcastRows(D, Cutoffs(0, 1.5), 2, HandYears(3));
  ASSERT_EQ(cut.size(), expected.size());
  for (std::size_t i = 0; i < cut.size(); ++i) {
    EXPECT_EQ(cut[i].Year, expected[i][0]);
    EXPECT_EQ(cut[i].Similar, expected[i][1]);
    EXPECT_EQ(cut[i].Distance, expected[i][2]);
  }
  // A past cut-off of 10 takes every other past year: the farthest distance shows, three decimals.
  const std::vector<TTblRowJkResults> rows = model().GetHindcastRows(D, Cutoffs(0, 10), 1, HandYears(3));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Similar, "2002, 2003, 2004");
  EXPECT_EQ(rows[0].Distance, " 3.000");
}

TEST_F(ScenarioSimilarYearsTest, SimilarYearsOfTheTarget) {
  EXPECT_EQ(model().GetSimilarYears(), "");
  model().AddSimilarYear(1, 2001);
  model().AddSimilarYear(2, 2003);
  EXPECT_EQ(model().GetSimilarYears(), "2001,2003");
  model().AddSimilarYear(4, 2004);  // after a gap: not listed
  EXPECT_EQ(model().GetSimilarYears(), "2001,2003");
  model().ClearSimilarYears();
  EXPECT_EQ(model().GetSimilarYears(), "");
}

TEST(ScenarioYearArraysTest, SlotsOfFortyFiveValues) {
  TYearArray a{};
  EXPECT_EQ(CountFilledEntries(a), 0);
  EXPECT_EQ(IndexOfValue(a, 2001), -1);
  AddYearToArray(a, 2001.6);
  AddToFirstEmptySlot(1999, a);
  EXPECT_EQ(a[1], 2002);
  EXPECT_EQ(a[2], 1999);
  EXPECT_EQ(IndexOfValue(a, 1999), 2);
  EXPECT_EQ(CountFilledEntries(a), 2);
  a.Fill(7);
  EXPECT_EQ(CountFilledEntries(a), 45);
  AddToFirstEmptySlot(1, a);  // full: nothing changes
  EXPECT_EQ(IndexOfValue(a, 1), -1);
  EXPECT_EQ(CountIndexEntries(Indexes({4, 5, -1, 6})), 2);
}

// The cut-off trial, each table worked through by hand (J the jump statistic, mJ and sJ its mean
// and deviation, sR the deviation of the results).
TEST(ScenarioCutoffTest, OptimalCutoffIndex) {
  std::vector<double> flatTail(50, 1.0);
  flatTail[49] = 0.5;
  struct Case {
    std::vector<double> results;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      {{}, 0, "no trial had a result"},
      {{0, 0, 0.5}, 3, "one result; the zero trials are never candidates"},
      {{0.5, 0.5, 0.5, 0.5, 0.5}, 1, "equal results: the first, no jump anywhere"},
      // J = 0 0 0 0 .15 .125 .1, mJ = .0536, sJ = .0684: candidates 5 and 6; 5 has the larger
      // result and is dropped; R7 - R6 = -.05 < sR / 2: the candidate before the best wins.
      {{0.9, 0.8, 0.7, 0.6, 0.5, 0.45, 0.4}, 6, "a candidate before the smallest result is chosen"},
      // best 2; candidates 3 and 4 (rising results), 4 dropped; 3 lies after the best.
      {{0.5, 0.3, 0.9, 0.95, 0.96}, 2, "candidates after the best are not taken"},
      {flatTail, 50, "the last trial: no look beyond it, the jump down from trial 47 counts"},
      // Results as small as the jumps, so that the 0.25 sJ of step 5 decides. J = .35 0 0,
      // mJ = .1167, sJ = .2021: R1 - mJ = .0833 exceeds .25 sJ = .0505 (not .5 sJ = .1010).
      {{0.2, 0.9, 0.1}, 1, "a result just above a quarter deviation over the jump mean is a candidate"},
      // J = .375 0 0, mJ = .125, sJ = .2165: R1 - mJ = .025 stays below .25 sJ = .0541.
      {{0.15, 0.9, 0.1}, 3, "a result just below a quarter deviation over the jump mean is none"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetOptimalCutoffIndex(Results(c.results)), c.expected) << c.why;
}
