// The regression output computation on a copy of the demo database: its rows against SINGLE and
// BESTSUBSET called directly on the same data, its filters and choice rules as tables, and the
// checks that stop a run before the library is called.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "analysis/URegressionOutput.h"
#include "framework/UFixedFormat.h"
#include "framework/UArrayManager.h"
#include "platform/LibraryLoader.h"

namespace {

using analysistest::TMessages;

// Loaded once, at the first call, and kept until the process ends. The tests share this one
// object, so the routine addresses they take from it stay usable in later tests.
const platform::QuenlibLibrary& Library() {
  static const platform::QuenlibLibrary library(KORVANA_BIN_DIR);
  return library;
}

// The text of the exception that ends a refused run. It gives no cause. The cause arrives as a
// separate message, so the tests check both.
const char* const kAborted = "Operation initiated by the user was aborted.";
// The order matters: the direct library calls name these same indicators by number, RAIN 1, TAVG
// 2, RAD 3, CWB 4 and NDVI 5.
const char* const kFree = "RAIN,TAVG,RAD,CWB,NDVI";

// The library's answer for the demo selection, called directly.
struct TDirect {
  // Counts the observations including the target year, so it is 31 for the demo selection with no
  // excluded year: 1990 to 2019 plus 2020.
  std::int32_t n = 0;
  TYearArray years{};
  TYieldArray yields{};
  TIndicatorMatrix values{};
  TStatisticsMatrix stats{};
  TTValuesMatrix tvalues{};
  TTCodesMatrix tcodes{};
  TModelCompArray included{}, excluded{};
  TModelArray best{};
  std::int32_t status = 0, numBest = 0, numTValues = 0;
  // SINGLE only reads this value, BESTSUBSET writes it. After a single free run it is therefore
  // still the missing value.
  double s2full = MissingValue;

  // Free and forced as indicator numbers; options as the output passes them.
  void Run(bool aBestSubset, std::vector<int> aFree, std::vector<int> aForced, int aTrend, TOptionsArray aOptions,
           double aOffset = 1980) {
    // The data are taken as they stand in the array manager, so the tests call Show before Run.
    // That way the library sees the same years, yields and indicator values as the output did.
    TArrayManager& arrays = TArrayManager::Instance();
    years = arrays.GetCropYears();
    yields = arrays.GetYields();
    values = arrays.GetIndicatorData();
    n = arrays.NumObservations();
    TIndicatorArray free{}, forced{};
    // The library arrays count from 1 here, the vectors from 0, hence the shift: {1, 2, 3, 5}
    // fills slots 1 to 4. The slots behind them stay 0, and the counts nFree and nForced tell the
    // library where to stop.
    for (std::size_t i = 0; i < aFree.size(); ++i) free[static_cast<int>(i) + 1] = aFree[i];
    for (std::size_t i = 0; i < aForced.size(); ++i) forced[static_cast<int>(i) + 1] = aForced[i];
    // The same two texts as in Prepare. A test that gives the output other ranks or signs must
    // change them here too, or the two results are no longer comparable.
    const TIndicatorPropArray order = TRegressionOutput::OrderFromText("#01234567");
    const TIndicatorPropArray signs = TRegressionOutput::SignsFromText("S+-++++++");
    // The sign of these two options concerns only the display: -1 hides a model, 1 colours it. The
    // library gets the size alone, so both reach it as 1 and 0 stays 0.
    aOptions[2] = std::fabs(aOptions[2]);
    aOptions[3] = std::fabs(aOptions[3]);
    aOptions[8] = 40;
    // The routines take their arguments by address, so even plain constants need a variable that
    // lives through the call.
    const std::int32_t ld = 45, ni = 30, trend = aTrend, orth = 0, lds = 1201, nc = 33;
    const std::int32_t nForced = static_cast<std::int32_t>(aForced.size());
    const std::int32_t nFree = static_cast<std::int32_t>(aFree.size());
    const double miss = MissingValue;
    const quenlib::TQuenlibRoutines& lib = Library().Routines();
    // SINGLE has no arguments for the number of models, the number of t-value columns or the
    // included and excluded lists. Those members stay 0 after a single free run, and the tests use
    // fixed counts there instead.
    if (aBestSubset)
      lib.BESTSUBSET(&n, yields.data(), years.data(), values.data(), &ld, &ni, &trend, &s2full, &orth, &aOffset,
                     &miss, aOptions.data(), order.data(), signs.data(), &nForced, &nFree, forced.data(),
                     free.data(), &lds, &nc, stats.data(), tvalues.data(), tcodes.data(), &status, &numBest,
                     &numTValues, included.data(), excluded.data(), best.data());
    else
      lib.SINGLE(&n, yields.data(), years.data(), values.data(), &ld, &ni, &trend, &s2full, &orth, &aOffset, &miss,
                 aOptions.data(), order.data(), signs.data(), &nForced, &nFree, forced.data(), free.data(), &lds,
                 &nc, stats.data(), tvalues.data(), tcodes.data(), &status, best.data());
  }
};

// Base of the tests: a new demo database before a test, the singletons freed after it. Prepare
// puts a complete set of settings into an output, Show runs it, and a test changes single settings
// between the two calls.
class RegressionOutput : public ::testing::Test {
 protected:
  void SetUp() override { analysistest::FreshDemo(); }
  // The array manager and the settings outlive a single output object, so without this the data of
  // one test would still be there in the next.
  void TearDown() override { analysistest::FreeSingletons(); }

  // Region 8, crop 1, dekad 15: yields 1990-2019, target year 2020.
  static void Prepare(TRegressionOutput& aOutput, TRegressionMethod aMethod, const std::string& aFree,
                      const std::string& aForced = "", int aTrend = 1) {
    // Reset comes first because a test may prepare the same output twice, as the Mallows test
    // does. The settings below then start from a known state.
    aOutput.Reset();
    aOutput.SetSelection(8, 1, 15, 1990, 2019, 2020);
    // 1900 lies outside 1990 to 2019, so the list is filled but takes no year away and 30 years of
    // yields remain.
    aOutput.SetExcludedYears("1900");
    aOutput.SetTransformType(tfNone);
    aOutput.SetYearOffset(1980);
    aOutput.SetTimetrend(aTrend);
    aOutput.SetOptions(8, 1, 1, 0.05);
    // For best subset the last three numbers are the largest VIF allowed (10), the most free
    // indicators in a model (3) and the models listed per size (5). Single free has no use for
    // them and gets zeros.
    if (aMethod == rmBestSubset)
      aOutput.SetExtraOptions(1, 10, 3, 5);
    else
      aOutput.SetExtraOptions(0, 0, 0, 0);
    aOutput.SetFreeIndicators(aFree);
    aOutput.SetForcedIndicators(aForced);
    // The order here is the order of row.Statistics: RSQ at 0, RSQ_ADJ at 1, MALLOWS_CP at 2,
    // RMSQ_ERR_PRED at 3 and PRED at 4. The tests index by it.
    aOutput.SetStatsToDisplay("RSQ,RSQ_ADJ,MALLOWS_CP,RMSQ_ERR_PRED,PRED");
    aOutput.SetCoeffSigns("S+-++++++");
    aOutput.SetIndicatorRanks("#01234567");
    aOutput.SetRegressionMethod(aMethod);
    // The criterion is the number of a statistics column, here 8, the one displayed as
    // RMSQ_ERR_PRED. It matches the first argument of SetOptions above, and tests that change one
    // change the other as well.
    aOutput.SetBestModelSelection(8);
  }

  // Runs the output; a failure names the error messages sent.
  static void Show(TRegressionOutput& aOutput) {
    // Collects the messages sent during the run. The exception only says that the run was aborted,
    // so the cause has to come from here.
    TMessages messages;
    try {
      aOutput.ShowOutput(&Library().Routines());
    } catch (const std::exception& e) {
      std::string sent;
      for (const auto& line : messages.Lines) sent += line.first + "; ";
      // FAIL leaves only this function, and the calling test goes on with its next line. The tests
      // therefore check the number of rows or the selected row before they index into the results.
      FAIL() << e.what() << " after " << sent;
    }
  }

  // Formats a library number the way the page does, so the tests compare the displayed text. A
  // missing value becomes a star instead of a number.
  static std::string Fixed(double aValue, int aWidth, int aDecimals) {
    return aValue == MissingValue ? "*" : FormatFixed(aValue, aWidth, aDecimals);
  }

  // Lists the model numbers in displayed order. A model number is the row in the library's
  // matrices, counted from 1, and differs from the index in Rows as soon as a filter leaves a
  // model out.
  static std::vector<int> Models(const TRegressionOutput& aOutput) {
    std::vector<int> models;
    for (const TOutputModelRow& row : aOutput.Rows()) models.push_back(row.Model);
    return models;
  }
};

// Runs the output and the library on the same selection and compares them row by row. CWB is
// forced here, so it is missing from the free numbers 1, 2, 3, 5 and appears as 4 in the forced
// list.
TEST_F(RegressionOutput, SingleFreeRowsAreTheLibrarysModels) {
  TMessages messages;
  TRegressionOutput output;
  Prepare(output, rmSingleFree, "RAIN,TAVG,RAD,NDVI", "CWB");
  Show(output);
  TDirect direct;
  direct.Run(false, {1, 2, 3, 5}, {4}, 1, output.GetOptions());
  ASSERT_EQ(direct.status, 0);

  ASSERT_EQ(output.Rows().size(), 5u) << "the forced model and one row per free indicator";
  EXPECT_EQ(output.ModelHeader(), "consists of linear trend + 04 (forced)\r\nand free:");
  // The three names fix the t-value columns of single free: the one free indicator that changes
  // from row to row, then the trend, then the forced indicator 04.
  EXPECT_EQ(output.CoefficientNames(), (std::vector<std::string>{"free indicator", "linear term", "04"}));
  EXPECT_EQ(output.StatisticHeaders().size(), 5u);
  EXPECT_EQ(output.GetNonAliasedIndicators(), "CWB");
  // Single free computes no full model, so there is no residual mean square to show.
  EXPECT_EQ(output.GetResidualMeanSquareFull(), MissingValue);
  for (std::size_t r = 0; r < output.Rows().size(); ++r) {
    const TOutputModelRow& row = output.Rows()[r];
    const int m = row.Model;
    // In single free, column 2 holds the number of the row's free indicator, stored as a double,
    // and 0 for the forced model. In best subset the same column holds how many free indicators
    // the model has.
    const int number = static_cast<int>(std::lround(direct.stats(m, 2)));
    EXPECT_EQ(row.Text, number == 0 ? "none" : TArrayManager::EnsureTwoDigits(static_cast<float>(number)));
    EXPECT_EQ(row.Forecast, Fixed(direct.stats(m, 9), 7, 3));
    EXPECT_EQ(row.Statistics[0], Fixed(direct.stats(m, 3), 6, 2));
    EXPECT_EQ(row.Statistics[2], Fixed(direct.stats(m, 5), 6, 2)) << "single free shows Mallows Cp uncorrected";
    EXPECT_EQ(row.Statistics[3], Fixed(direct.stats(m, 8), 6, 2));
    ASSERT_EQ(row.TValues.size(), 3u);
    // The matrix counts its columns from 1 and the row's list from 0. Missing t-values are left
    // out here because the page shows a dash for the free column of the forced model, which the
    // next loop checks.
    for (int j = 1; j <= 3; ++j)
      if (direct.tvalues(m, j) != MissingValue) {
        EXPECT_EQ(row.TValues[j - 1], Fixed(direct.tvalues(m, j), 6, 2));
      }
  }
  // Model 1 (forced terms only) has no free indicator: "-" in the free column.
  for (const TOutputModelRow& row : output.Rows())
    if (row.Text == "none") {
      EXPECT_EQ(row.TValues.at(0), "-");
    }
  // Criterion 8: the library's best model for column 8 is preselected.
  ASSERT_GE(output.SelectedRow(), 0);
  // The library names its best model by number while SelectedRow is an index into the displayed
  // rows, so the comparison goes through the row's Model.
  EXPECT_EQ(output.Rows()[static_cast<std::size_t>(output.SelectedRow())].Model, direct.best[8]);
}

// An empty free list is a valid request: the library is still run and gives one row with the trend
// and RAIN. The free column is kept, so the row has three t-values with a dash in the first.
TEST_F(RegressionOutput, SingleFreeWithoutFreeIndicatorsShowsTheForcedModel) {
  TRegressionOutput output;
  Prepare(output, rmSingleFree, "", "RAIN");
  Show(output);
  ASSERT_EQ(output.Rows().size(), 1u);
  ASSERT_EQ(output.Rows()[0].TValues.size(), 3u);
  EXPECT_EQ(output.Rows()[0].Text, "none");
  // A search limited to position 0 tests the beginning of the text. The id is 0 when a model has
  // no free indicator, and the run number follows after the ampersand.
  EXPECT_EQ(output.Rows()[0].Target.rfind("0&", 0), 0u);
  EXPECT_EQ(output.CoefficientNames()[0], "free indicator");
  EXPECT_EQ(output.Rows()[0].TValues[0], "-");
}

// Follows the best subset rows from the library's matrices to the page: which models are listed,
// what heads the columns, and how link, text and colour are made from a row.
TEST_F(RegressionOutput, BestSubsetRowsLinksAndBands) {
  TMessages messages;
  TRegressionOutput output;
  Prepare(output, rmBestSubset, kFree);
  // Both display filters are off, so only the limits on size and place decide which models are
  // listed.
  output.SetOptions(8, 0, 0, 0.05);
  output.SetExtraOptions(1, 10, 3, 2);  // at most 3 free indicators, 2 models per size
  Show(output);
  TDirect direct;
  direct.Run(true, {1, 2, 3, 4, 5}, {}, 1, output.GetOptions());
  ASSERT_EQ(direct.status, 0);

  EXPECT_EQ(output.GetResidualMeanSquareFull(), direct.s2full);
  // Model 1 and every model with at most 3 free indicators and place 1 or 2 within its size.
  std::vector<int> expected = {1};
  // Column 2 is the number of free indicators and column 13 the place within that size. Model 1
  // was put in beforehand, as it is listed whatever these columns hold.
  for (int m = 2; m <= direct.numBest; ++m)
    if (direct.stats(m, 2) <= 3 && direct.stats(m, 13) <= 2) expected.push_back(m);
  EXPECT_EQ(Models(output), expected);
  // Model 1 plus two models for each of the sizes 1, 2 and 3 makes 1 + 3 * 2 = 7. The fixed number
  // keeps the comparison above from passing on two lists that are both too short.
  EXPECT_EQ(expected.size(), 7u);

  // Column names come from the library's included-indicator array: free numbers, then the trend.
  std::vector<std::string> names;
  // A positive entry is an indicator number, a negative one a trend term. The trend is linear
  // here, so a single name is enough for the negative entry.
  for (int j = 1; j <= direct.numTValues; ++j)
    names.push_back(direct.included[j] > 0 ? TArrayManager::EnsureTwoDigits(static_cast<float>(direct.included[j]))
                                           : "linear term");
  EXPECT_EQ(output.CoefficientNames(), names);

  // The expected band is carried from row to row. It starts white and has to be followed through
  // the selected row too, or the rows after that one would be compared with the wrong shade.
  TColourBgr shade = kOutputWhite;
  int previousSize = 0;
  for (std::size_t r = 0; r < output.Rows().size(); ++r) {
    const TOutputModelRow& row = output.Rows()[r];
    std::string id, text;
    // A model contains the term of a column when its t-value there is present. With indicators 1
    // and 3 in the model the id becomes "01,03" and the text " + 01 + 03". The trend has a
    // negative entry and goes into neither.
    for (int j = 1; j <= direct.numTValues; ++j)
      if (direct.tvalues(row.Model, j) != MissingValue && direct.included[j] > 0) {
        const std::string two = TArrayManager::EnsureTwoDigits(static_cast<float>(direct.included[j]));
        id += (id.empty() ? "" : ",") + two;
        text += " + " + two;
      }
    EXPECT_EQ(row.ModelId(), id.empty() ? "0" : id);
    EXPECT_EQ(row.Text, text.empty() ? "none" : text);
    EXPECT_EQ(row.Link(), "<a href=\"" + row.Target + "\">" + row.Text + "</a>");
    // Mallows Cp is shown corrected for the model's size.
    EXPECT_EQ(row.Statistics[2],
              Fixed(output.CorrectMallowsCp(row.NumFree + 1 + 1, direct.stats(row.Model, 5)), 6, 2));
    // The band changes with every larger size; the selected row is money green.
    if (r > 0 && row.NumFree > previousSize) shade = shade == kOutputWhite ? kOutputGrey : kOutputWhite;
    previousSize = row.NumFree;
    // The selection colour replaces the band only for display. The variable shade keeps the band,
    // so the next row of the same size still gets the right one.
    EXPECT_EQ(row.Colours[1], static_cast<int>(r) == output.SelectedRow() ? kOutputSelected : shade) << r;
  }
}

// With forced indicators and a quadratic trend the columns run: the free indicators, the linear
// and the quadratic term, then the forced indicators; the headers name them in that order.
TEST_F(RegressionOutput, BestSubsetHeadersFollowTheColumnsWithForcedIndicatorsAndAQuadraticTrend) {
  TRegressionOutput output;
  Prepare(output, rmBestSubset, "RAIN,TAVG,RAD", "CWB,NDVI", 2);
  Show(output);
  // Seven columns: three free indicators, two trend terms and two forced indicators. The direct
  // run below must report the same number.
  EXPECT_EQ(output.CoefficientNames(),
            (std::vector<std::string>{"01", "02", "03", "linear term", "quadr. term", "04", "05"}));
  TDirect direct;
  direct.Run(true, {1, 2, 3}, {4, 5}, 2, output.GetOptions());
  ASSERT_EQ(direct.status, 0);
  ASSERT_EQ(direct.numTValues, 7);
  // Each column's t-values are those of the term its header names: model 1 (trend and forced)
  // has none for the free columns.
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(direct.tvalues(1, j), MissingValue) << j;
  // The trend and the forced indicators are in every model, so already model 1 has t-values in
  // columns 4 to 7.
  for (int j = 4; j <= 7; ++j) EXPECT_NE(direct.tvalues(1, j), MissingValue) << j;
  // Trend terms are negative, -1 linear and -2 quadratic. Forced indicators carry positive numbers
  // just like free ones, so the sign alone does not tell free from forced.
  EXPECT_EQ(direct.included[4], -1);
  EXPECT_EQ(direct.included[5], -2);
  EXPECT_EQ(direct.included[6], 4);
  EXPECT_EQ(direct.included[7], 5);
}

// A hint gives the full name behind a two-digit number. It exists only where a link or a column
// header stands for exactly one indicator.
TEST_F(RegressionOutput, HintsNameTheIndicatorOfALinkOrACoefficient) {
  const std::map<std::string, std::string> names = {{"01", "01 Cumulated rainfall"}, {"02", "02 Average temperature"},
                                                    {"03", "03 Global radiation"}, {"04", "04 Climatic water balance"},
                                                    {"05", "05 Vegetation index"}};
  struct TCase {
    TRegressionMethod method;
    const char* target;
    const char* hint;
  };
  // A target is the model's id, an ampersand and a run number. The 12 is arbitrary, since the
  // expected hint depends only on the part before the ampersand.
  const TCase links[] = {
      {rmBestSubset, "03&12", "03 Global radiation"},  // a subset of one indicator
      {rmBestSubset, "01,05&12", ""},                  // several: no one name
      {rmBestSubset, "0&12", ""},                      // forced terms only
      {rmSingleFree, "05&12", "05 Vegetation index"},
      {rmSingleFree, "0&12", ""},
  };
  for (const TRegressionMethod method : {rmBestSubset, rmSingleFree}) {
    SCOPED_TRACE(method == rmBestSubset ? "best subset" : "single free");
    TRegressionOutput output;
    Prepare(output, method, "RAIN,TAVG,RAD,NDVI", "CWB");
    Show(output);
    for (const TCase& c : links)
      if (c.method == method) {
        EXPECT_EQ(output.LinkHint(c.target), c.hint) << c.target;
      }
    // Coefficient headers: in best subset the indicator whose number heads the column, nothing
    // over a trend term; in single free nothing ("free indicator", the forced numbers).
    std::set<std::string> hinted;
    for (std::size_t j = 0; j < output.CoefficientNames().size(); ++j) {
      const std::string& header = output.CoefficientNames()[j];
      // Both trend headers contain the word "term", which sets them apart from the two-digit
      // headers. A header that is neither would make names.at throw and so fail the test.
      const bool named = method == rmBestSubset && header.find("term") == std::string::npos;
      EXPECT_EQ(output.CoefficientHint(j), named ? names.at(header) : "") << header;
      if (named) hinted.insert(header);
    }
    if (method == rmBestSubset) {
      // Without this check the loop would also pass if a column were missing, since it looks only
      // at headers that exist.
      EXPECT_EQ(hinted, (std::set<std::string>{"01", "02", "03", "04", "05"})) << "free and forced columns";
    }
    // The index just behind the last column gives an empty text and no error.
    EXPECT_EQ(output.CoefficientHint(output.CoefficientNames().size()), "");
  }
}

TEST_F(RegressionOutput, TwoRunsNeverShareLinkTargets) {
  TRegressionOutput output;
  Prepare(output, rmSingleFree, kFree);
  Show(output);
  // Kept as a copy, since the next Show builds the rows anew and a reference into the old ones
  // would not last.
  const std::string first = output.Rows()[0].Target;
  Show(output);
  const std::string second = output.Rows()[0].Target;
  // The same model keeps its id, the part before the ampersand. Only the run number behind it
  // changes, which makes the two targets differ.
  EXPECT_EQ(first.substr(0, first.find('&')), second.substr(0, second.find('&')));
  EXPECT_NE(first, second);
  EXPECT_EQ(second, output.Rows()[0].ModelId() + "&" + std::to_string(TRegressionOutput::LastRunNumber()));
}

// Repeats the filter outside the output: the t-codes of a direct run decide which models must be
// missing, and the rest must be listed in the library's order.
TEST_F(RegressionOutput, DisplayFiltersHideModelsByTheirTCodes) {
  // Wrong-sign and non-significance filters (1 highlight, -1 exclude, 0 allow): which codes hide.
  struct TCase {
    double sign, significance;
    // Code 1 marks a wrong sign, 2 a term that is not significant and 3 both at once. Code 3 is
    // therefore hidden by either filter, while 1 and 2 each need their own.
    std::set<int> hiddenCodes;
    const char* why;
  } cases[] = {
      {0, 0, {}, "allow both: every eligible model is listed"},
      {1, 1, {}, "highlight only colours"},
      {-1, 0, {1, 3}, "exclude wrong signs"},
      {0, -1, {2, 3}, "exclude non-significant terms"},
      {-1, -1, {1, 2, 3}, "exclude both"},
  };
  for (const TRegressionMethod method : {rmSingleFree, rmBestSubset})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.why) + (method == rmBestSubset ? " (best subset)" : " (single free)"));
      TRegressionOutput output;
      Prepare(output, method, kFree);
      output.SetOptions(8, c.sign, c.significance, 0.2);
      Show(output);
      TDirect direct;
      // The library gets the filter options without their sign, so its t-codes are the same for
      // highlight and exclude. What differs between the cases is only which rows the output lists.
      direct.Run(method == rmBestSubset, {1, 2, 3, 4, 5}, {}, 1, output.GetOptions());
      std::vector<int> expected;
      // Single free has a fixed number of models, the forced one and one for each of the five free
      // indicators. SINGLE reports no count, so the 6 is written out.
      const int models = method == rmBestSubset ? direct.numBest : 6;
      // In single free only the free indicator in column 1 decides whether a row is hidden. In
      // best subset a bad code in any column is enough, the trend included.
      const int columns = method == rmBestSubset ? direct.numTValues : 1;
      for (int m = 1; m <= models; ++m) {
        // The limits 3 and 5 are those Prepare sets as extra options. Models beyond them are not
        // listed with or without a filter, so they must not count as hidden.
        if (method == rmBestSubset && m > 1 && !(direct.stats(m, 2) <= 3 && direct.stats(m, 13) <= 5)) continue;
        bool hidden = false;
        for (int j = 1; j <= columns; ++j) hidden = hidden || c.hiddenCodes.count(direct.tcodes(m, j)) > 0;
        // The model without free indicators stays in the list whatever its codes are, so there is
        // a row left even when the filter removes the others.
        if (m == 1 || (method == rmSingleFree && direct.stats(m, 2) == 0)) hidden = false;
        if (!hidden) expected.push_back(m);
      }
      EXPECT_EQ(Models(output), expected);
      if (!c.hiddenCodes.empty() && method == rmBestSubset) {
        // The case must hide something to show the filter at work.
        std::vector<int> all;
        for (int m = 1; m <= models; ++m)
          if (m == 1 || (direct.stats(m, 2) <= 3 && direct.stats(m, 13) <= 5)) all.push_back(m);
        EXPECT_LT(expected.size(), all.size());
      }
      // Colours follow the t-codes in every listed row.
      for (const TOutputModelRow& row : output.Rows())
        for (int j = 1; j <= output.NumTValues(); ++j) {
          const TColourBgr colour = row.Colours[static_cast<std::size_t>(kOutputFirstTValueColumn + j - 1)];
          const int code = direct.tcodes(row.Model, j);
          // A code from 1 to 3 demands its own colour, in the selected row as well. For other
          // codes the cell keeps the colour of its band or of the selection, and this loop takes
          // it as it is.
          const TColourBgr expected = code == 1 ? kOutputWrongSign
                                      : code == 2 ? kOutputNotSignificant
                                      : code == 3 ? kOutputBothNotGood
                                                  : colour;
          EXPECT_EQ(colour, expected) << "model " << row.Model << ", column " << j;
        }
    }
}

// Tries the criteria that simply take the best value of their column. Criterion 5, Mallows Cp, is
// not in the list because it has a rule of its own, tested next.
TEST_F(RegressionOutput, ChoiceRulesPickTheListedModel) {
  for (const int criterion : {3, 4, 6, 8, 10, 11}) {
    SCOPED_TRACE("criterion " + std::to_string(criterion));
    TRegressionOutput output;
    Prepare(output, rmBestSubset, kFree);
    output.SetOptions(criterion, 0, 0, 0.05);
    output.SetBestModelSelection(criterion);
    Show(output);
    const TStatisticsMatrix& stats = output.RunData().Statistics;
    // The best listed value of the criterion's column: highest for the R-squared, else lowest.
    const bool highest = criterion == 3 || criterion == 4;
    // Starts far outside the range of the statistics, so the first listed row always replaces it.
    double best = highest ? -1e300 : 1e300;
    for (const TOutputModelRow& row : output.Rows())
      best = highest ? std::max(best, stats(row.Model, criterion)) : std::min(best, stats(row.Model, criterion));
    ASSERT_GE(output.SelectedRow(), 0);
    const TOutputModelRow& chosen = output.Rows()[static_cast<std::size_t>(output.SelectedRow())];
    // Compares the values and not the row numbers, so that two models with the same best value
    // would both be accepted.
    EXPECT_DOUBLE_EQ(stats(chosen.Model, criterion), best);
    // Only the chosen row is money green; the others keep their band.
    for (std::size_t r = 0; r < output.Rows().size(); ++r)
      EXPECT_EQ(output.Rows()[r].Colours[1] == kOutputSelected, static_cast<int>(r) == output.SelectedRow());
  }
}

// For Mallows Cp the smallest value does not win by itself: a larger model must lower the best Cp
// so far by more than a tenth of it. With a best of 20, a larger model at 18.5 is passed over and
// one at 17.5 is taken.
TEST_F(RegressionOutput, MallowsRuleWantsATenPercentGainPerSize) {
  TMessages messages;
  TRegressionOutput output;
  Prepare(output, rmBestSubset, kFree);
  output.SetOptions(5, 0, 0, 0.05);
  output.SetBestModelSelection(5);
  Show(output);
  // The rule, step by step over the listed rows.
  double best = 1.7976931348623157e308;
  int choice = 0, lastSize = 0;
  for (std::size_t r = 0; r < output.Rows().size(); ++r) {
    const TOutputModelRow& row = output.Rows()[r];
    // Only the first listed row of a size competes. The forced model has size 0 and is skipped
    // too, as lastSize starts at 0.
    if (row.NumFree <= lastSize) continue;
    lastSize = row.NumFree;
    // The 2 stands for what a model here has besides its free indicators. It fits a linear trend
    // without forced indicators, and another setup needs another number.
    const double cp = output.CorrectMallowsCp(row.NumFree + 2, output.RunData().Statistics(row.Model, 5));
    // The absolute value matters once the best Cp is negative. With a best of -10 the gain must
    // exceed 1. Without fabs the limit would be -1, and even a slightly worse model would pass.
    if (best - cp > std::fabs(0.1 * best)) {
      best = cp;
      choice = static_cast<int>(r);
    }
  }
  EXPECT_EQ(output.SelectedRow(), choice);
  EXPECT_GT(output.Rows()[static_cast<std::size_t>(choice)].NumFree, 0) << "a model with free indicators wins here";

  // With only the forced model listed, it stays the choice.
  Prepare(output, rmBestSubset, kFree);
  output.SetOptions(5, 0, 0, 0.05);
  // With at most 0 free indicators only model 1 is left, so no row competes and the choice stays
  // on row 0.
  output.SetExtraOptions(1, 10, 0, 5);
  output.SetBestModelSelection(5);
  Show(output);
  ASSERT_EQ(output.Rows().size(), 1u);
  EXPECT_EQ(output.SelectedRow(), 0);
}

// Years(1990, 1992) gives "1990,1991,1992", the form that SetExcludedYears takes.
std::string Years(int aFrom, int aTo) {
  std::string list;
  for (int y = aFrom; y <= aTo; ++y) list += (list.empty() ? "" : ",") + std::to_string(y);
  return list;
}

// The correction is made only while n - k is greater than 3; otherwise the value comes back
// unchanged with a message. The cases lie on both sides of that limit: excluding 1990 to 2008
// leaves 11 - 7 = 4, one year more leaves 3.
TEST_F(RegressionOutput, MallowsCorrectionIsGuardedForFewYears) {
  // n = 30 years of 1990-2019 less the excluded ones; k = forced + trend + free = 1 + 1 + 5.
  struct TCase {
    std::string excluded;
    bool corrected;
    const char* why;
  } cases[] = {
      {"1900", true, "n - k = 23"},
      {Years(1990, 2008), true, "n - k = 4"},
      {Years(1990, 2009), false, "n - k = 3"},
      {Years(1990, 2011), false, "n - k = 1"},
      {Years(1990, 2014), false, "n - k = -2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    TMessages messages;
    TRegressionOutput output;
    output.SetSelection(8, 1, 15, 1990, 2019, 2020);
    // CorrectMallowsCp is called here without a run before it, so the test gives the array manager
    // its span of years itself.
    TArrayManager::Instance().SetStartYear(1990);
    TArrayManager::Instance().SetEndYear(2019);
    output.SetExcludedYears(c.excluded);
    output.SetTimetrend(1);
    // One forced indicator next to the trend and five free ones brings k to 7, the number the
    // cases are reckoned with.
    output.SetForcedIndicators("SMI");
    output.SetFreeIndicators(kFree);
    // 12.5 serves as a marker. It is exact in binary, so getting precisely this value back shows
    // that no correction was made.
    const double cp = output.CorrectMallowsCp(3, 12.5);
    EXPECT_EQ(cp != 12.5, c.corrected);
    EXPECT_TRUE(std::isfinite(cp));
    EXPECT_EQ(messages.Count("Unable to correct Mallows Cp due to too few observations and too many indicators."),
              c.corrected ? 0 : 1);
  }
}

// These runs must stop with a message and an exception before the library is called, and must
// leave no result behind.
TEST_F(RegressionOutput, RunsThatAreRefusedBeforeTheLibrary) {
  std::string tooMany;
  // Thirty-one entries made of two names in turn. Repeated names count separately, so the limit
  // applies to the length of the list and not to the number of different indicators.
  for (int i = 0; i < 31; ++i) tooMany += (i ? "," : "") + std::string(i % 2 ? "RAIN" : "TAVG");
  struct TCase {
    // Besides the free list alone, the sum is limited too: 16 free and 15 forced indicators are
    // each within 30 but make 31 together.
    std::string free, forced;
    TTransformType transform;
    // The transform takes the logarithm of year less offset, so the offset must be smaller than
    // the first year. With 1990 the difference for 1990 is 0, with 1995 it is -5, and neither has
    // a logarithm.
    double offset;
    std::string message;
  } cases[] = {
      {tooMany, "", tfNone, 1980,
       "Too many free indicators: 31 chosen, at most 30 can be used."},
      {"RAIN,TAVG,RAD,CWB,NDVI,PBIOM,WBIOM,SMI,RAIN,TAVG,RAD,CWB,NDVI,PBIOM,WBIOM,SMI",
       "RAIN,TAVG,RAD,CWB,NDVI,PBIOM,WBIOM,SMI,RAIN,TAVG,RAD,CWB,NDVI,PBIOM,WBIOM", tfNone, 1980,
       "Too many indicators: 31 forced and free indicators chosen, at most 30 can be used together."},
      {kFree, "", tfLogarithmic, 1995,
       "The year offset 1995 does not lie before every year (1990), as the logarithmic transform needs. Choose "
       "an earlier year offset."},
      {kFree, "", tfLogarithmic, 1990,
       "The year offset 1990 does not lie before every year (1990), as the logarithmic transform needs. Choose "
       "an earlier year offset."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    TMessages messages;
    TRegressionOutput output;
    Prepare(output, rmSingleFree, c.free, c.forced);
    // Set after Prepare, which would otherwise put back no transform and the offset 1980.
    output.SetTransformType(c.transform);
    output.SetYearOffset(c.offset);
    try {
      output.ShowOutput(&Library().Routines());
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), kAborted);
    }
    EXPECT_TRUE(messages.Holds(c.message, umtError)) << (messages.Lines.empty() ? "" : messages.Lines[0].first);
    EXPECT_FALSE(output.HasResult());
  }
  // Without the library nothing is called either.
  TMessages messages;
  TRegressionOutput output;
  Prepare(output, rmSingleFree, kFree);
  // A missing library is an error of the same kind: a message for the user first, then the
  // exception. The settings are valid here, so nothing else can stop the run.
  EXPECT_THROW(output.ShowOutput(nullptr), std::runtime_error);
  EXPECT_TRUE(messages.Holds("The numerical library is not loaded; the regression cannot be run.", umtError));
}

// Options the library refuses as a whole are named, each by the text its page gives it.
TEST_F(RegressionOutput, OptionsTheLibraryRefusesAreNamed) {
  struct TCase {
    TRegressionMethod method;
    // The VIF limit is used only in the best subset cases. Each case has one value out of range,
    // so the message can have no other cause.
    double significance, maxVif;
    std::string message;
  } cases[] = {
      {rmSingleFree, 7, 0, "Options not correctly specified: Significance level not within usual range"},
      {rmBestSubset, -0.01, 10, "Options not correctly specified: Significance level not within usual range"},
      {rmBestSubset, 0.05, 0.5, "Options not correctly specified: Maximum VIF cannot be smaller than 1.0!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    TMessages messages;
    TRegressionOutput output;
    Prepare(output, c.method, "RAIN,TAVG,RAD");
    // Replaces the options Prepare has set, keeping criterion 8 and both highlights, so only the
    // level differs from a run that works.
    output.SetOptions(8, 1, 1, c.significance);
    if (c.method == rmBestSubset) output.SetExtraOptions(1, c.maxVif, 3, 5);
    EXPECT_THROW(output.ShowOutput(&Library().Routines()), std::runtime_error);
    EXPECT_TRUE(messages.Holds(c.message, umtError)) << (messages.Lines.empty() ? "" : messages.Lines[0].first);
  }
}

TEST_F(RegressionOutput, LogarithmicYearsArePassedAsLogarithms) {
  TRegressionOutput output;
  Prepare(output, rmSingleFree, kFree);
  output.SetTransformType(tfLogarithmic);
  output.SetYearOffset(1980);
  Show(output);
  const auto& run = output.RunData();
  // Thirty years with yields and the target year. The target year has to be transformed as well,
  // or the forecast would be made for a year on another scale.
  ASSERT_EQ(run.NumObs, 31);
  // For 1990 the library gets log(1990 - 1980) = log(10), about 2.303. PlainYears keeps the
  // calendar year.
  for (int i = 1; i <= run.NumObs; ++i) EXPECT_DOUBLE_EQ(run.Years[i], std::log(run.PlainYears[i] - 1980));
  // The offset is already taken off inside the logarithm. Passing 1980 on as well would subtract
  // it a second time.
  EXPECT_EQ(run.YearOffset, 0);
  EXPECT_FALSE(output.Rows().empty());
}

TEST_F(RegressionOutput, CalibrationModeHidesTheTargetYearValuesAndTheForecast) {
  TMessages messages;
  TRegressionOutput output;
  Prepare(output, rmSingleFree, kFree);
  output.SetCalibrationMode(true);
  Show(output);
  const auto& run = output.RunData();
  // In the last observation, the target year, the eight indicator values are replaced by the
  // calibration code, so a run in this mode makes no forecast from them.
  for (int column = 1; column <= 8; ++column) EXPECT_EQ(run.Values(run.NumObs, column), CalibrationCode);
  double prediction = 0;
  std::string anchor;
  ASSERT_TRUE(output.ResultIsAvailable(prediction, anchor));
  // A result is still available, as the model itself was fitted. The caller has to recognise the
  // code and not take it for a yield.
  EXPECT_EQ(prediction, CalibrationCode);
  EXPECT_EQ(anchor, output.Rows()[static_cast<std::size_t>(output.SelectedRow())].Target);
  // The target year 2020 is observation n here, so nothing is reported.
  EXPECT_FALSE(messages.Holds("Last crop year is not equal to given target year!", umtError));
}

TEST_F(RegressionOutput, NoSelectionComputesNothingAndKeepsTheLastResult) {
  TRegressionOutput output;
  Prepare(output, rmSingleFree, kFree);
  Show(output);
  const std::size_t rows = output.Rows().size();
  // Region 0 means that nothing is selected. The run then ends without an exception, which Show
  // would turn into a failure, and the rows of the earlier run stay.
  output.SetSelection(0, 1, 15, 1990, 2019, 2020);
  Show(output);
  EXPECT_EQ(output.Rows().size(), rows);
  EXPECT_TRUE(output.HasResult());
}

// Library stand-ins that answer with a chosen status and one model row, to reach the statuses a
// real data set does not give.
int gStatus = 0;

void FakeSingle(const std::int32_t*, const double*, const double*, const double*, const std::int32_t*,
                const std::int32_t*, const std::int32_t*, const double*, const std::int32_t*, const double*,
                const double*, const double*, const std::int32_t*, const std::int32_t*, const std::int32_t*,
                const std::int32_t*, const std::int32_t*, const std::int32_t*, const std::int32_t*,
                const std::int32_t*, double* aStats, double*, std::int32_t*, std::int32_t* aErrNum,
                std::int32_t* aBest) {
  *aErrNum = gStatus;
  // The matrix lies column after column in memory, so column 9 begins after eight full columns of
  // kMaxModelRows values.
  aStats[kMaxModelRows * 8] = 512.5;  // statistic 9 of row 1: the prediction
  aBest[7] = 1;                       // best model for column 8
}

// Unlike in SINGLE, the residual mean square is an output here, and so are the counts and the
// lists of included and excluded indicators.
void FakeBestSubset(const std::int32_t*, const double*, const double*, const double*, const std::int32_t*,
                    const std::int32_t*, const std::int32_t*, double* aS2, const std::int32_t*, const double*,
                    const double*, const double*, const std::int32_t*, const std::int32_t*, const std::int32_t*,
                    const std::int32_t*, const std::int32_t*, const std::int32_t*, const std::int32_t*,
                    const std::int32_t*, double*, double*, std::int32_t*, std::int32_t* aErrNum,
                    std::int32_t* aNumBest, std::int32_t* aNumTValues, std::int32_t* aIncluded,
                    std::int32_t* aExcluded, std::int32_t* aBest) {
  // Free indicators 1 and 2 are aliased: only 3 and the trend remain.
  *aErrNum = gStatus;
  *aS2 = 4.5;
  *aNumBest = 1;
  *aNumTValues = 2;
  // The bare pointers count from 0, the output's arrays from 1, so these become entries 1 and 2.
  // The -1 is the linear trend.
  aIncluded[0] = 3;
  aIncluded[1] = -1;
  // The excluded numbers are what the output turns into the warning that names 01 and 02.
  aExcluded[0] = 1;
  aExcluded[1] = 2;
  aBest[7] = 1;
}

TEST_F(RegressionOutput, LibraryStatusesAreReportedByTheirTexts) {
  // A copy of the table of routines with two entries replaced. The loaded library keeps its own
  // table, so other tests still reach the real routines.
  quenlib::TQuenlibRoutines fake = Library().Routines();
  fake.SINGLE = FakeSingle;
  fake.BESTSUBSET = FakeBestSubset;
  struct TCase {
    TRegressionMethod method;
    int status;
    // Of the statuses tried here, the positive ones end the run without a result, while -1 and 0
    // let it finish. The aliased case has status 0, so its warning comes from the excluded list
    // and not from the status.
    bool aborts;
    std::string text;
    TUserMessageType type;
  } cases[] = {
      {rmSingleFree, 7, true, "s2full must be positive", umtError},
      {rmSingleFree, 15, true, "There are missing values in the indicator matrix x", umtError},
      {rmSingleFree, -1, false, "Perfect fit of forced model; error sums of squares equals zero.", umtInfo},
      {rmBestSubset, 0, false,
       "Some indicators are linearly related (aliased). The indicators 01, 02 were excluded for that reason.",
       umtWarning},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    gStatus = c.status;
    TMessages messages;
    TRegressionOutput output;
    Prepare(output, c.method, "RAIN,TAVG,RAD");
    bool aborted = false;
    try {
      // Called directly and not through Show, which would turn the expected exception into a test
      // failure.
      output.ShowOutput(&fake);
    } catch (const std::exception& e) {
      aborted = true;
      EXPECT_STREQ(e.what(), kAborted);
    }
    EXPECT_EQ(aborted, c.aborts);
    EXPECT_TRUE(messages.Holds(c.text, c.type));
    EXPECT_EQ(output.HasResult(), !c.aborts);
  }
  // The aliased run names its remaining columns by the library's entries.
  gStatus = 0;
  TRegressionOutput output;
  Prepare(output, rmBestSubset, "RAIN,TAVG,RAD");
  TMessages messages;
  output.ShowOutput(&fake);
  // Three free indicators were chosen, but the columns follow what the library kept. Names taken
  // from the chosen list would put 01 over the values of 03.
  EXPECT_EQ(output.CoefficientNames(), (std::vector<std::string>{"03", "linear term"}));
  EXPECT_EQ(output.GetResidualMeanSquareFull(), 4.5);
}

// The first character of either text is only a marker, so the character at index i belongs to
// indicator i. In "S+-0+" indicator 1 has a plus and indicator 2 a minus.
TEST_F(RegressionOutput, SettingsTextsOfSignsAndRanks) {
  const TIndicatorPropArray signs = TRegressionOutput::SignsFromText("S+-0+");
  EXPECT_EQ(signs[1], 1);
  EXPECT_EQ(signs[2], -1);
  EXPECT_EQ(signs[3], 0);
  EXPECT_EQ(signs[4], 1);
  EXPECT_EQ(signs[5], 0) << "beyond the text: no desired sign";
  // A text longer than 30 characters writes nothing past the 30 indicators.
  const TIndicatorPropArray long_ = TRegressionOutput::SignsFromText("S" + std::string(40, '-'));
  EXPECT_EQ(long_[30], -1);

  // Ranks go beyond 9 by letters: A is 10 and B is 11. Unlike the signs, positions beyond the text
  // do not become 0 but keep their natural order.
  const TIndicatorPropArray order = TRegressionOutput::OrderFromText("#20AB");
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order[2], 0);
  EXPECT_EQ(order[3], 10);
  EXPECT_EQ(order[4], 11);
  EXPECT_EQ(order[5], 4) << "beyond the text: position less one";
  EXPECT_EQ(order[30], 29);
}

}  // namespace
