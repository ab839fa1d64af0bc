// The moving-average model: the window table of years 2000-2010 with target 2011 and window 5,
// an excluded year inside the windows, the statistics against independently computed values,
// the failures, the INI window size and the single window.

#include <gtest/gtest.h>

#include <cmath>

#include "ExpectError.h"
#include "ResultsTestSupport.h"
#include "models/UModelSelection.h"
#include "models/UMovingAverageModel.h"

namespace {

// Crop years 2000-2010 with yields 2^(year - 2000) (so that every mean tells which years it
// took), without aExcluded, and the target year 2011 appended without a yield.
TSelectionData PowerSeries(int aExcluded = 0) {
  TSelectionData d;
  int slot = 0;
  for (int year = 2000; year <= 2010; ++year) {
    // An excluded year leaves no empty slot: without 2007, year 2008 moves up to slot 8 and the
    // target to slot 11.
    if (year == aExcluded) continue;
    ++slot;
    d.CropYears[slot] = year;
    d.Yields[slot] = std::pow(2.0, year - 2000);
  }
  d.CropYears[++slot] = 2011;
  d.Yields[slot] = MissingValue;
  // Includes the target's slot, hence 12 for the full series.
  d.NumObservations = slot;
  d.TargetYear = 2011;
  return d;
}

// An excluded year leaves both the sum and the divisor: 2003 to 2007 without 2007 is (8 + 16 + 32
// + 64) / 4 = 30. The default 0 matches no year. The range must keep at least one year, as the sum
// is divided by their number.
double MeanOfPowers(int aFirst, int aLast, int aExcluded = 0) {
  double sum = 0;
  int n = 0;
  for (int y = aFirst; y <= aLast; ++y)
    if (y != aExcluded) {
      sum += std::pow(2.0, y - 2000);
      ++n;
    }
  return sum / n;
}

class MovingAverageModel : public testing::Test {
 protected:
  void TearDown() override {
    SetSelectionDataSourceForTesting(nullptr);
    // Called without a line, this puts back the plain INI file after a test that wrote its own
    // window size.
    results_test::WriteIni();
  }
  void Use(const TSelectionData& aData) {
    SetSelectionDataSourceForTesting([aData] { return aData; });
  }
  // Overrides the sizes the constructor took from the INI file, so it has to run before Activate
  // builds on them.
  static void Configure(TSimpleMovingAverageModel& m) {
    m.SetTargetYear(2011);
    m.SetWindowSize(5);
    m.SetMinWindowSize(3);
    m.SetMinNumWindows(4);
  }
};

}  // namespace

// Windows predict 2003-2011: 2003, 2004 and 2005 average 2000-2002, 2000-2003 and 2000-2004,
// growing; from 2006 on the five years before. Slot s holds year 2000 + s - 1.
TEST_F(MovingAverageModel, TheWindowTableOfTheExample) {
  Use(PowerSeries());
  TSimpleMovingAverageModel m;
  Configure(m);
  // Has to come before CalcModelStats, which otherwise throws because the last year is unknown.
  m.Activate();
  EXPECT_EQ(m.LastObsYear(), 2010);
  // Read before CalcModelStats on purpose: the same accessor gives 8 afterwards.
  EXPECT_EQ(m.NumWindowsUsed(), 11);
  EXPECT_EQ(m.NumOfObservations(), 12);
  m.CalcModelStats();
  struct TRow {
    int Predicted, First, Last;
  } table[] = {{2003, 2000, 2002}, {2004, 2000, 2003}, {2005, 2000, 2004}, {2006, 2001, 2005},
               {2007, 2002, 2006}, {2010, 2005, 2009}, {2011, 2006, 2010}};
  const TYieldArray fitted = m.GetFittedValues();
  const TYieldArray residuals = m.GetResiduals();
  for (const auto& r : table) {
    // The result arrays are indexed by year, counted from 2000, so 2003 is in slot 4.
    const int s = r.Predicted - 2000 + 1;
    EXPECT_DOUBLE_EQ(fitted[s], MeanOfPowers(r.First, r.Last)) << r.Predicted;
    if (r.Predicted < 2011) {
      // The sign is prediction minus observation: for 2003 it is 7/3 - 8, about -5.67.
      EXPECT_DOUBLE_EQ(residuals[s], fitted[s] - std::pow(2.0, r.Predicted - 2000)) << r.Predicted;
    }
  }
  // Years 2000 to 2002 have fewer than three years before them, so no window predicts them.
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(fitted[s], MissingValue);
    EXPECT_EQ(residuals[s], MissingValue);
  }
  EXPECT_EQ(residuals[12], 0) << "the target's window is counted but writes no residual";
  EXPECT_EQ(m.NumWindowsUsed(), 8) << "the eight hindcast residuals";
  // (64 + 128 + 256 + 512 + 1024) / 5 = 396.8.
  EXPECT_DOUBLE_EQ(m.PRED(), MeanOfPowers(2006, 2010));
  EXPECT_EQ(m.PredWindowSize(), 5);
  // Computed outside the model from the same rules.
  EXPECT_NEAR(m.RMSQ_ERR_PRED(), 337.04242566980923, 1e-9);
  EXPECT_NEAR(m.MODEL_EFF(), 0.007737939496111346, 1e-12);
  EXPECT_NEAR(m.STD_ERR_PRED_NEW(), 427.60430306534573, 1e-9);
}

// 2007 excluded: the windows around it average the others; its own hindcast is neither counted
// nor summed, its residual slot holds the missing value and its fitted slot the prediction.
TEST_F(MovingAverageModel, AnExcludedYearIsAbsentFromTheWindows) {
  Use(PowerSeries(2007));
  TSimpleMovingAverageModel m;
  Configure(m);
  m.Activate();
  m.CalcModelStats();
  const TYieldArray fitted = m.GetFittedValues();
  // Slot 8 is still 2007 here, although the selection itself closed the gap and holds 2008 in its
  // slot 8.
  EXPECT_DOUBLE_EQ(fitted[8], MeanOfPowers(2002, 2006));
  EXPECT_EQ(m.GetResiduals()[8], MissingValue);
  EXPECT_DOUBLE_EQ(fitted[9], MeanOfPowers(2003, 2007, 2007)) << "2008 averages four years";
  // One fewer than with the full series, as 2007 has no observation to compare with.
  EXPECT_EQ(m.NumWindowsUsed(), 7);
  EXPECT_NEAR(m.RMSQ_ERR_PRED(), 355.3369374091323, 1e-9);
  EXPECT_NEAR(m.MODEL_EFF(), 0.024070341006019458, 1e-12);
  EXPECT_NEAR(m.STD_ERR_PRED_NEW(), 465.1021393199563, 1e-9);
}

TEST_F(MovingAverageModel, EqualYieldsLeaveTheEfficiencyAsItWas) {
  TSelectionData d = PowerSeries();
  // Stops at 11 so that slot 12, the target, keeps its missing yield.
  for (int i = 1; i <= 11; ++i) d.Yields[i] = 4.0;
  Use(d);
  TSimpleMovingAverageModel m;
  Configure(m);
  m.Activate();
  m.CalcModelStats();
  // Equal yields have no spread around their mean for the errors to be measured against, so the 0
  // of a new model remains.
  EXPECT_EQ(m.MODEL_EFF(), 0);
  EXPECT_EQ(m.RMSQ_ERR_PRED(), 0);
  EXPECT_DOUBLE_EQ(m.PRED(), 4.0);
}

TEST_F(MovingAverageModel, Failures) {
  auto message = [&](const TSelectionData& aData, auto&& aSetUp) -> std::string {
    Use(aData);
    TSimpleMovingAverageModel m;
    Configure(m);
    // Runs after Configure, so a case can replace single settings. It is outside the try block:
    // only what CalcModelStats throws is returned as the message.
    aSetUp(m);
    try {
      m.CalcModelStats();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(message(PowerSeries(), [](auto&) {}), "Variable FLastYear was not yet determined!");
  // Ten lies between the 11 windows reported after Activate and the 8 left by CalcModelStats, so
  // the limit is held against the smaller count.
  EXPECT_EQ(message(PowerSeries(), [](auto& m) { m.SetMinNumWindows(10); m.Activate(); }),
            "Less than the required number of windows found!");
  TSelectionData sparse = PowerSeries();
  for (int i = 8; i <= 11; ++i) sparse.Yields[i] = MissingValue;  // 2007-2010 without yields
  // The forecast window 2006 to 2010 has just one yield left, from 2006, where three are needed. A
  // minimum of 0 windows keeps the check on their number from failing first.
  EXPECT_EQ(message(sparse, [](auto& m) { m.SetMinNumWindows(0); m.Activate(); }),
            "Not enough data found in last window to calculate the forecast!");
  TSelectionData zero = PowerSeries();
  for (int i = 1; i <= 11; ++i) zero.Yields[i] = 0;
  // Yields of 0 give an overall mean of 0, which the model treats as not determined.
  EXPECT_EQ(message(zero, [](auto& m) { m.Activate(); }), "Overall mean was not yet determined!");
}

TEST_F(MovingAverageModel, TheWindowSizeComesFromTheIni) {
  struct TCase {
    const char* Line;
    int Size;
    const char* Error;
  } cases[] = {{"", 5, ""},
               {"RecentYearsWindowSize=7\r\n", 7, ""},
               {"RecentYearsWindowSize=seven\r\n", 5, ""},
               {"RecentYearsWindowSize=2\r\n", 0,
                "Unable to initialise object: Invalid value found in inifile for RecentYearsWindowSize!"}};
  for (const auto& c : cases) {
    // Written before the model is made, since its constructor reads the size and throws on a bad
    // one.
    results_test::WriteIni(c.Line);
    try {
      TSimpleMovingAverageModel m;
      EXPECT_EQ(m.WindowSize(), c.Size) << c.Line;
      EXPECT_EQ(m.MinWindowSize(), c.Size);
      EXPECT_EQ(m.MinWindowSizeUsed(), c.Size);
      // Reached only if the constructor did not throw, so it fails when an expected error does not
      // come.
      EXPECT_STREQ(c.Error, "");
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.Error);
    }
  }
}

TEST(MovingWindow, AveragesTheYearsBeforeTheLastAndKnowsItsRange) {
  TMovingWindow w(2000, 2004);
  // The starting values differ from what is expected later: a failed Calculate leaves the
  // prediction at -1 but sets the residual to the missing value.
  double prediction = -1, residual = 0;
  w.SetYield(2000, 2);
  w.SetYield(2001, 4);
  EXPECT_FALSE(w.Calculate(prediction, residual)) << "two years with a yield, three needed";
  EXPECT_EQ(prediction, -1);
  EXPECT_EQ(residual, MissingValue);
  w.SetYield(2003, 6);
  EXPECT_TRUE(w.Calculate(prediction, residual));
  // (2 + 4 + 6) / 3; year 2002 has no yield and is left out of the divisor too.
  EXPECT_EQ(prediction, 4);
  EXPECT_EQ(w.WindowSizeUsed(), 3);
  EXPECT_EQ(residual, MissingValue) << "the last year has no yield";
  w.SetYield(2004, 5);
  EXPECT_TRUE(w.Calculate(prediction, residual));
  // 4 - 5: the yield of 2004 is only compared with the prediction. Had it joined the average, the
  // prediction would be 4.25.
  EXPECT_EQ(residual, -1);
  EXPECT_EQ(ErrorOf<std::runtime_error>([&] { w.GetYield(2005); }),
            "Year 2005 is outside of range 2000 - 2004");
}
