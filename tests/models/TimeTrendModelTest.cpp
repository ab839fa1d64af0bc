// The time-trend model on the library's fits: values per calendar year with a gap year, PRESS
// and model efficiency against R, the edge cases of the leverage and of constant yields, and the
// status of the fit as the model's error number.

#include <gtest/gtest.h>

#include <cmath>

#include "../framework/db/DbTestSupport.h"
#include "models/UModelFitter.h"
#include "models/UModelSelection.h"
#include "models/UTimeTrendModel.h"
#include "platform/PlatformFolders.h"

namespace {

// Crop years 1995-2008 without 2001 (excluded), target 2009 appended with a missing yield.
TSelectionData GapSeries() {
  const double yields[] = {4.12, 4.35, 3.98, 4.61, 4.70, 4.55, 4.93, 5.10, 4.88, 5.25, 5.31, 5.02, 5.47};
  TSelectionData d;
  int slot = 0;
  for (int year = 1995; year <= 2008; ++year) {
    if (year == 2001) continue;
    ++slot;
    d.CropYears[slot] = year;
    d.Yields[slot] = yields[slot - 1];
  }
  d.CropYears[++slot] = 2009;
  d.Yields[slot] = MissingValue;
  d.NumObservations = slot;
  d.TargetYear = 2009;
  return d;
}

class TimeTrendModel : public testing::Test {
 protected:
  void SetUp() override { platform::SetProgramFolderForTesting(KORVANA_BIN_DIR); }
  void TearDown() override {
    SetSelectionDataSourceForTesting(nullptr);
    TModelFitter::SetFitModelRoutineForTesting(nullptr);
    platform::SetProgramFolderForTesting(dbtest::ProgramFolder());
  }
  void Use(const TSelectionData& aData) {
    SetSelectionDataSourceForTesting([aData] { return aData; });
  }
  static TTimeTrendModel Calculated(int aTrend) {
    TTimeTrendModel m;
    m.SetUserTrend(aTrend);
    m.SetYearOffset(1990);
    m.SetTargetYear(2009);
    m.CalcModelStats();
    return m;
  }
};

}  // namespace

// Reference: R, lm(y ~ poly(year - 1990, raw = TRUE)) over the 13 fitting years; PRESS from the
// hat values; efficiency 1 - PRESS / sum((y - mean(y))^2).
TEST_F(TimeTrendModel, EfficiencyPredictionAndGapYearAgainstR) {
  Use(GapSeries());
  struct TCase {
    int Trend;
    double Efficiency, Prediction, StdErrNew, GapFitted;
  } cases[] = {
      {1, 0.784515322981557, 5.51339539607312, 0.21425800285767, 4.73779620853081},
      {2, 0.762527610466894, 5.40458287785513, 0.262122794771034, 4.78586387434555},
  };
  for (const auto& c : cases) {
    TTimeTrendModel m = Calculated(c.Trend);
    EXPECT_NEAR(m.MODEL_EFF(), c.Efficiency, 1e-9) << c.Trend;
    EXPECT_NEAR(m.PRED(), c.Prediction, 1e-9);
    EXPECT_NEAR(m.STD_ERR_PRED_NEW(), c.StdErrNew, 1e-9);
    EXPECT_EQ(m.NumObservations(), 13);
    EXPECT_EQ(m.TargetIndex(), 14);
    const TYieldArray fitted = m.GetFittedValues();
    const TYieldArray residuals = m.GetResiduals();
    EXPECT_NEAR(fitted[7], c.GapFitted, 1e-9) << "2001 has no observation: fitted from the coefficients";
    EXPECT_EQ(residuals[7], MissingValue);
    EXPECT_NEAR(residuals[6], 4.55 - fitted[6], 1e-9) << "2000 keeps its own case statistics";
    EXPECT_NEAR(residuals[8], 4.93 - fitted[8], 1e-9) << "2002 keeps its own case statistics";
    EXPECT_NEAR(fitted[15], c.Prediction, 1e-9) << "the target year's slot holds the prediction";
    EXPECT_EQ(fitted[16], 0) << "slots after the target year keep 0";
  }
}

TEST_F(TimeTrendModel, AConstantTrendFillsTheGapWithTheConstant) {
  Use(GapSeries());
  TTimeTrendModel m = Calculated(0);
  const double mean = (4.12 + 4.35 + 3.98 + 4.61 + 4.70 + 4.55 + 4.93 + 5.10 + 4.88 + 5.25 + 5.31 + 5.02 + 5.47) / 13;
  EXPECT_NEAR(m.GetFittedValues()[7], mean, 1e-9);
  EXPECT_NEAR(m.GetCoefficients()[1], mean, 1e-9);
}

TEST_F(TimeTrendModel, EqualYieldsLeaveTheEfficiencyAtZero) {
  TSelectionData d = GapSeries();
  for (int i = 1; i <= 13; ++i) d.Yields[i] = 5.0;
  Use(d);
  TTimeTrendModel m = Calculated(1);
  EXPECT_EQ(m.MODEL_EFF(), 0);
}

// A fake fit with a leverage of exactly 1 on the first observation: its residual is divided by
// 1e-8, not by 0.
extern "C" void LeverageOneFit(const int32_t* aNumObs, const double*, const double*, const double*,
                               const int32_t*, const int32_t*, const int32_t*, const double*, const int32_t*,
                               const double*, const double*, const int32_t*, const int32_t*, const int32_t*,
                               const int32_t*, const int32_t*, double* aSummaryStats, double* aCoefficients,
                               double*, double* aCaseStats, double*, int32_t* aErrNum) {
  for (int i = 0; i < 30; ++i) aSummaryStats[i] = 0;
  for (int i = 0; i < 33 * 5; ++i) aCoefficients[i] = 0;
  for (int i = 0; i < *aNumObs; ++i) {
    aCaseStats[i] = 5;           // fitted
    aCaseStats[45 + i] = 0;      // residual
    aCaseStats[90 + i] = 0.5;    // leverage
  }
  aCaseStats[45] = 1e-9;  // residual of observation 1
  aCaseStats[90] = 1;     // its leverage
  *aErrNum = 0;
}

TEST_F(TimeTrendModel, ALeverageOfOneDividesByATinyNumber) {
  TModelFitter::SetFitModelRoutineForTesting(&LeverageOneFit);
  Use(GapSeries());
  TTimeTrendModel m = Calculated(1);
  double ssy = 0;
  const double mean = 62.27 / 13;
  for (double y : {4.12, 4.35, 3.98, 4.61, 4.70, 4.55, 4.93, 5.10, 4.88, 5.25, 5.31, 5.02, 5.47})
    ssy += (y - mean) * (y - mean);
  EXPECT_NEAR(m.MODEL_EFF(), 1 - (1e-9 / 1e-8) * (1e-9 / 1e-8) / ssy, 1e-9);
  EXPECT_TRUE(std::isfinite(m.MODEL_EFF()));
}

// The fit's status reaches the model: 0 for a good fit, 2 with too few observations to fit.
TEST_F(TimeTrendModel, TheStatusOfTheFitIsTheModelsErrorNumber) {
  Use(GapSeries());
  EXPECT_EQ(Calculated(1).ErrorNumber(), 0);
  TSelectionData d = GapSeries();
  d.CropYears[3] = 2009;
  d.Yields[3] = MissingValue;
  for (int i = 4; i <= kMaxYears; ++i) d.CropYears[i] = d.Yields[i] = 0;
  d.NumObservations = 3;
  Use(d);
  const int status = Calculated(1).ErrorNumber();
  EXPECT_GT(status, 0) << "two observed years leave no degree of freedom";
  d.CropYears[2] = 2009;
  d.Yields[2] = MissingValue;
  d.CropYears[3] = d.Yields[3] = 0;
  d.NumObservations = 2;
  Use(d);
  EXPECT_EQ(Calculated(1).ErrorNumber(), 2) << "too few observations: no fit at all";
}
