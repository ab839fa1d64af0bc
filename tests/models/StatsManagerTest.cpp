// The statistics manager on resources/statistics.txt: key=value lines, records from a fit, result
// matrices from groups of records; and the model comparators.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ExpectError.h"
#include "../framework/db/DbTestSupport.h"
#include "models/UModelComparators.h"
#include "models/UStatsManager.h"

namespace fs = std::filesystem;

namespace {

// The three texts are parallel comma-separated lists: the n-th t-value and p-value belong to the
// n-th indicator. Callers release the pointer into a TAggregationList, which then owns the record.
std::unique_ptr<TRegressionIndicatifs> Record(double aRsq, double aRsqAdj, const std::string& aIndicators = "",
                                              const std::string& aT = "", const std::string& aP = "") {
  auto r = std::make_unique<TRegressionIndicatifs>();
  r->SetDirty(false);
  r->SetRSQ(aRsq);
  r->SetRSQ_ADJ(aRsqAdj);
  r->SetIncludedIndicators(aIndicators);
  r->SetIndicatorTValues(aT);
  r->SetIndicatorPValues(aP);
  return r;
}

// A group of records owned by the list that holds it.
struct TGroups {
  TStringList Tree;
  // Tree keeps plain pointers to these lists. Holding each list through a unique_ptr keeps its
  // address fixed when the vector grows, so earlier entries of Tree stay valid.
  std::vector<std::unique_ptr<TAggregationList>> Owned;
  TAggregationList& Add() {
    Owned.push_back(std::make_unique<TAggregationList>());
    Tree.AddObject("group", Owned.back().get());
    return *Owned.back();
  }
};

// The outputs of one GetStatistics call. They share their row numbers: row 2 of each matrix
// describes the first record of the result.
struct TMatrices {
  std::unique_ptr<TStatisticsMatrix> Stats = std::make_unique<TStatisticsMatrix>();
  std::unique_ptr<TTValuesMatrix> TValues = std::make_unique<TTValuesMatrix>();
  std::unique_ptr<TTCodesMatrix> TCodes = std::make_unique<TTCodesMatrix>();
};

}  // namespace

// The labels follow the rule of the model choice: an ordering criterion c reads line c - 3, and
// only the R-squared criteria order from largest to smallest.
TEST(StatsManager, TheResourceFileNamesStatistics11To20) {
  TStatsManager& s = TStatsManager::Instance();
  ASSERT_EQ(s.Count(), 10);
  const char* keys[] = {"RSQ", "RSQ_ADJ", "MALLOWS_CP", "RES_STD_DEV", "RES_DF", "RMSQ_ERR_PRED", "PRED",
                        "STD_ERR_PRED_MEAN", "STD_ERR_PRED_NEW", "MAX_VAR_INFL_FACT"};
  // Line i names statistic 11 + i, so the order of the lines matters as much as their text.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.Strings(i).substr(0, s.Strings(i).find('=')), keys[i]);
  for (int c : {3, 4}) EXPECT_NE(s.Strings(c - 3).find("R-squared"), std::string::npos) << c;
  for (int c : {5, 6, 8, 10, 11}) EXPECT_EQ(s.Strings(c - 3).find("R-squared"), std::string::npos) << c;
}

TEST(StatsManager, KeyValueLinesFormatOrStarTheMissingValue) {
  TStatisticsArray stats{};
  stats.Fill(MissingValue);
  stats[11] = 0.8531;
  stats[14] = -12.34567;
  TStringList lines;
  lines.Add("kept");
  TStatsManager::Instance().LoadStats(stats, false, lines);
  // LoadStats appends: the line already there plus ten statistics. Statistic i therefore lands at
  // index i - 10, as 14 does at index 4.
  ASSERT_EQ(lines.Count(), 11);
  EXPECT_EQ(lines[0], "kept");
  // Values take three decimals, padded on the left to seven characters; -12.34567 fills that width
  // exactly as -12.346.
  EXPECT_EQ(lines[1], "RSQ=  0.853");
  EXPECT_EQ(lines[2], "RSQ_ADJ=*");
  EXPECT_EQ(lines[4], "RES_STD_DEV=-12.346");
  TStringList shown;
  TStatsManager::Instance().LoadStats(stats, true, shown);
  // With the flag set, a missing value is printed as the number that stands for it instead of a
  // star. This list started empty, so RSQ_ADJ is at index 1 here.
  EXPECT_EQ(shown[1], "RSQ_ADJ=-99999999999.000");
}

TEST(StatsManager, MissingOrHeaderOnlyFiles) {
  const fs::path home = fs::current_path();
  dbtest::TTempFolder folder;
  // The manager reads its file when the instance is made, from the resources folder below the
  // current one. An instance left by an earlier test would hide the missing file.
  TStatsManager::FreeInstance();
  fs::current_path(folder.Path());
  EXPECT_THROW(
      {
        try {
          TStatsManager::Instance();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "File statistics.txt cannot be found");
          // Thrown again so that the outer EXPECT_THROW still sees the exception after its text
          // has been checked.
          throw;
        }
      },
      std::runtime_error);
  fs::create_directories(folder.Path() / "resources");
  std::ofstream(folder.Path() / "resources" / "statistics.txt") << "Statistic=Label\r\n";
  TStatsManager& s = TStatsManager::Instance();  // tried again
  TStringList lines;
  TStatisticsArray stats{};
  s.LoadStats(stats, true, lines);
  // The first line of the file counts as a header and yields no statistic.
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_THROW(s.Strings(0), EListError);
  // Drops the instance with the empty list, so that the next use reads the file again from the
  // restored folder.
  TStatsManager::FreeInstance();
  fs::current_path(home);
}

// Trend 1: no quadratic term, and the indicators' t- and p-values start at coefficient slot 3.
TEST(StatsManager, ARecordFromOneFit) {
  TStatisticsArray stats{};
  // Each value tells its own slot: RSQ must come back as 11.25 because it is statistic 11.
  for (int i = 1; i <= 30; ++i) stats[i] = i + 0.25;
  auto coefficients = std::make_unique<TCoefficientsMatrix>();
  // Here too the value gives the place: 43 is slot 4, column 3. Estimates are read from column 1,
  // t-values from column 3 and p-values from column 4.
  for (int slot = 1; slot <= 33; ++slot)
    for (int col = 1; col <= 5; ++col) (*coefficients)(slot, col) = slot * 10 + col;
  TIndicatorArray included{};
  included[1] = 12;
  included[2] = 7;
  included[3] = 9;  // beyond NumIncluded
  auto r = TStatsManager::Instance().GetIndicatifs(14, 1, 2, 1964.5, included, stats, *coefficients);
  EXPECT_FALSE(r->GetDirty());
  EXPECT_EQ(r->GetNUMBER_OF_YEARS(), 14);
  // The offset 1964.5 is stored as the whole year 1964, not 1965.
  EXPECT_EQ(r->GetYEAR_OFFSET(), 1964);
  EXPECT_EQ(r->GetORDER_OF_TIMETREND(), 1);
  EXPECT_EQ(r->GetRSQ(), 11.25);
  EXPECT_EQ(r->GetRSQ_ADJ(), 12.25);
  EXPECT_EQ(r->GetMALLOWS_CP(), 13.25);
  EXPECT_EQ(r->GetRES_DF(), 15.25);
  EXPECT_EQ(r->GetSTD_ERR_PRED_NEW(), 19.25);
  EXPECT_EQ(r->GetMAX_VAR_INFL_FACT(), 20.25);
  EXPECT_EQ(r->GetCONST_COEF(), 11);
  EXPECT_EQ(r->GetTIMETREND_LIN(), 21);
  // Slot 3 holds 31, but with a linear trend it belongs to the first indicator and must not be
  // taken for a quadratic term.
  EXPECT_EQ(r->GetTIMETREND_QUAD(), 0);
  TStringList *ind = nullptr, *t = nullptr, *p = nullptr;
  r->GetIncludedIndicators(ind, t, p);
  EXPECT_EQ(ind->ToVector(), (std::vector<std::string>{"12", "7"}));
  EXPECT_EQ(t->ToVector(), (std::vector<std::string>{"33", "43"}));
  EXPECT_EQ(p->ToVector(), (std::vector<std::string>{"34", "44"}));
}

// Two groups of 50 and 3 records ordered by R-squared: rows 2-41 hold the first group's best 40,
// rows 42-44 the second group's three.
TEST(StatsManager, ResultMatricesFromGroups) {
  TGroups groups;
  TAggregationList& g1 = groups.Add();
  // 37 and 50 share no factor, so each value from 0 to 49 occurs once: 0, 37, 24, 11 and so on.
  for (int i = 0; i < 50; ++i) g1.add(Record((i * 37) % 50, 0).release());  // a shuffled 0..49
  groups.Add();  // an empty group is passed over
  TAggregationList& g3 = groups.Add();
  for (double rsq : {5.0, 7.0, 6.0}) g3.add(Record(rsq, 0).release());
  TOptionsArray options{};
  options[1] = 3;
  options[4] = 0.05;
  TMatrices m;
  (*m.Stats)(1, 3) = 42;
  const int last = TStatsManager::Instance().GetStatistics(&groups.Tree, TIntegerList(), options,
                                                           TIndicatorPropArray{}, *m.Stats, *m.TValues, *m.TCodes);
  // Row 1 plus 40 and 3 records; the first group's values 9 to 0 are cut off.
  EXPECT_EQ(last, 44);
  EXPECT_EQ((*m.Stats)(1, 3), 42) << "row 1 is left";
  EXPECT_EQ((*m.Stats)(1, 5), MissingValue);
  for (int k = 1; k <= 40; ++k) {
    EXPECT_EQ((*m.Stats)(1 + k, 3), 50 - k);
    // Column 13 is the rank within the group and starts again at 1 for the next group; column 2 is
    // the group's number.
    EXPECT_EQ((*m.Stats)(1 + k, 13), k);
    EXPECT_EQ((*m.Stats)(1 + k, 2), 1);
    EXPECT_EQ((*m.Stats)(1 + k, 9), MissingValue);
  }
  EXPECT_EQ((*m.Stats)(42, 3), 7);
  EXPECT_EQ((*m.Stats)(44, 3), 5);
  EXPECT_EQ((*m.Stats)(44, 13), 3);
  // The empty group gets no rows but still uses up number 2.
  EXPECT_EQ((*m.Stats)(44, 2), 3);
  EXPECT_EQ((*m.Stats)(45, 3), 0);

  TStringList noGroups;
  // Without groups the last row is row 1, the one before the records; a null list gives 0 instead.
  EXPECT_EQ(TStatsManager::Instance().GetStatistics(&noGroups, TIntegerList(), options, TIndicatorPropArray{},
                                                    *m.Stats, *m.TValues, *m.TCodes),
            1);
  EXPECT_EQ(TStatsManager::Instance().GetStatistics(nullptr, TIntegerList(), options, TIndicatorPropArray{},
                                                    *m.Stats, *m.TValues, *m.TCodes),
            0);
}

TEST(StatsManager, MallowsCpOrdersByAdjustedRSquaredAndAnUnknownCriterionFails) {
  TGroups groups;
  TAggregationList& g = groups.Add();
  // The two R-squared values rank these records in opposite ways, so the first result row shows
  // which one was used. The comparator for criterion 5 itself compares MALLOWS_CP, which neither
  // record is given here.
  g.add(Record(90, 10).release());
  g.add(Record(10, 90).release());
  TOptionsArray options{};
  options[1] = 5;
  TMatrices m;
  TStatsManager::Instance().GetStatistics(&groups.Tree, TIntegerList(), options, TIndicatorPropArray{},
                                          *m.Stats, *m.TValues, *m.TCodes);
  EXPECT_EQ((*m.Stats)(2, 4), 90);
  // The factory returns no comparator for 7, which GetStatistics turns into an error.
  options[1] = 7;
  EXPECT_EQ(ErrorOf<std::runtime_error>([&] { TStatsManager::Instance().GetStatistics(&groups.Tree, TIntegerList(), options, TIndicatorPropArray{}, *m.Stats, *m.TValues, *m.TCodes); }),
            "Unable to sort the found regression models");
}

// T-values go to the column of the indicator's position; the code carries 2 for a p-value above
// the significance and 1 for a sign against the desired one. An unknown indicator ends the walk.
TEST(StatsManager, TValuesAndTCodes) {
  TGroups groups;
  groups.Add().add(Record(50, 0, "7,12,3,9", "2.5,-1.5,4,1", "0.01,0.2,0.3,0.01").release());
  TIntegerList indicators;
  // The position in this list sets both the matrix column and the index into signs: 12 is 1, 7 is
  // 2 and 9 is 3, whatever order the record uses.
  for (int n : {12, 7, 9}) indicators.Add(n);
  TIndicatorPropArray signs{};
  signs[1] = 1;   // 12 should be positive
  signs[2] = -1;  // 7 should be negative
  TOptionsArray options{};
  options[1] = 3;
  options[4] = 0.05;
  TMatrices m;
  TStatsManager::Instance().GetStatistics(&groups.Tree, indicators, options, signs, *m.Stats, *m.TValues, *m.TCodes);
  EXPECT_EQ((*m.TValues)(2, 2), 2.5);   // indicator 7
  EXPECT_EQ((*m.TCodes)(2, 2), 1);      // wrong sign only
  EXPECT_EQ((*m.TValues)(2, 1), -1.5);  // indicator 12
  // The p-value 0.2 is above 0.05, which adds 2, and -1.5 is negative where a positive sign is
  // wanted, which adds 1.
  EXPECT_EQ((*m.TCodes)(2, 1), 3);      // not significant and wrong sign
  EXPECT_EQ((*m.TValues)(2, 3), MissingValue) << "3 is not in the list: the walk ended before 9";
  EXPECT_EQ((*m.TCodes)(2, 3), 0);
}

TEST(ModelComparators, OrderingsByCriterion) {
  auto low = Record(10, 10);
  auto high = Record(20, 20);
  // All compared fields get the same value within a record, so low is the smaller one under each
  // criterion and the sign of the result shows the direction alone.
  for (auto* r : {low.get(), high.get()}) {
    const double v = r->GetRSQ();
    r->SetMALLOWS_CP(v);
    r->SetRES_STD_DEV(v);
    r->SetRMSQ_ERR_PRED(v);
    r->SetSTD_ERR_PRED_MEAN(v);
    r->SetSTD_ERR_PRED_NEW(v);
  }
  struct TCase {
    int Criterion;
    // A negative result puts the first argument first. R-squared criteria want the larger value in
    // front, hence 1 for 3 and 4.
    int LowBeforeHigh;  // compare(low, high)
  } cases[] = {{3, 1}, {4, 1}, {5, -1}, {6, -1}, {8, -1}, {10, -1}, {11, -1}};
  for (const auto& c : cases) {
    auto comparison = TComparatorFactory::CreateComparator(c.Criterion);
    ASSERT_TRUE(comparison) << c.Criterion;
    EXPECT_EQ(comparison->compare(low.get(), high.get()), c.LowBeforeHigh) << c.Criterion;
    // Swapped arguments must flip the sign and equal ones give 0; sorting relies on this
    // consistency.
    EXPECT_EQ(comparison->compare(high.get(), low.get()), -c.LowBeforeHigh) << c.Criterion;
    EXPECT_EQ(comparison->compare(low.get(), low.get()), 0) << c.Criterion;
  }
  for (int c : {7, 9, 12, 0}) EXPECT_FALSE(TComparatorFactory::CreateComparator(c)) << c;
  TMovingAvgIndicatifs other;
  // Comparing with another record type raises an error rather than reading it as a regression
  // record.
  EXPECT_THROW(TRsqComparison().compare(low.get(), &other), EInvalidCast);
}
