// The model fitter against a fake FITMODEL that records what it received and answers a chosen
// status, and once against the library itself.

#include <gtest/gtest.h>

#include <cmath>

#include "../framework/db/DbTestSupport.h"
#include "ResultsTestSupport.h"
#include "models/UModelFitter.h"
#include "models/UModelSelection.h"
#include "platform/PlatformFolders.h"

using results_test::TCapture;

namespace {

// What the fake routine saw, and what it answers.
struct TFakeCall {
  // Stays 0 when the fitter turns the data away before reaching the routine, which is how the
  // tests tell a refusal from a fit.
  int Calls = 0;
  int NumObs = 0, TimeTrend = 0, NumEstimates = 0;
  double YearOffset = 0, ResidualMeanSquare = 0;
  std::vector<double> Years, Yields;
  int Status = 0;
  double Fill = 1.5;  // written into every output unless the status is positive
  // Kept apart from Fill because the fitter rounds this one to a whole number in DF().
  double Df = 7;
  double Quad = -0.25;
} gFake;

// Takes its arguments by pointer and has C linkage so that its address can be handed to
// SetFitModelRoutineForTesting in place of the library's routine. The unnamed parameters are
// ignored. The order and types of the list must stay in step with the call the fitter makes.
extern "C" void FakeFitModel(const int32_t* aNumObs, const double* aYieldArray, const double* aCropYears,
                             const double*, const int32_t*, const int32_t*, const int32_t* aTimeTrend,
                             const double* aResidualMeanSquare, const int32_t*, const double* aYearOffset,
                             const double*, const int32_t*, const int32_t*, const int32_t* aNumEstimates,
                             const int32_t*, const int32_t*, double* aSummaryStats, double* aCoefficients,
                             double*, double* aCaseStats, double*, int32_t* aErrNum) {
  ++gFake.Calls;
  gFake.NumObs = *aNumObs;
  gFake.TimeTrend = *aTimeTrend;
  gFake.NumEstimates = *aNumEstimates;
  gFake.YearOffset = *aYearOffset;
  gFake.ResidualMeanSquare = *aResidualMeanSquare;
  // Copies 45 slots whatever *aNumObs says, so that tests can also look at slots the fitter should
  // have left alone. Indexes here start at 0 while the selection's start at 1: Years[3] is
  // CropYears[4].
  gFake.Years.assign(aCropYears, aCropYears + 45);
  gFake.Yields.assign(aYieldArray, aYieldArray + 45);
  *aErrNum = gFake.Status;
  if (gFake.Status > 0) return;  // leaves the outputs as they were, which the fitter must not trust
  // Reached with status 0 and with negative ones, so a warning still delivers a full set of
  // results.
  for (int i = 0; i < 30; ++i) aSummaryStats[i] = gFake.Fill;
  // Index 14 counts from 0; this is the value DF() rounds.
  aSummaryStats[14] = gFake.Df;
  for (int i = 0; i < 33 * 5; ++i) aCoefficients[i] = gFake.Fill;
  // Overwrites one of the filled values, so it must follow the loop. The fitter shows it as
  // GetCoefficients()[3], counted from 1.
  aCoefficients[2] = gFake.Quad;
  for (int i = 0; i < 45 * 10; ++i) aCaseStats[i] = gFake.Fill;
}

// Builds consecutive years with yields rising by 0.1 from 4.1. Selection(2000, 5, 2003) holds 2000
// to 2004 in slots 1 to 5, and the target in slot 4 has yield 4.4. The target is not checked
// against the years, so a test may name one that is absent.
TSelectionData Selection(int aFirstYear, int aCount, int aTarget) {
  TSelectionData d;
  for (int i = 1; i <= aCount; ++i) {
    d.CropYears[i] = aFirstYear + i - 1;
    d.Yields[i] = 4.0 + 0.1 * i;
  }
  d.NumObservations = aCount;
  d.TargetYear = aTarget;
  return d;
}

class ModelFitter : public testing::Test {
 protected:
  void SetUp() override {
    // The fake is shared by the whole program, so a Status or Df set by one test would otherwise
    // reach the next.
    gFake = TFakeCall();
    TModelFitter::SetFitModelRoutineForTesting(&FakeFitModel);
  }
  void TearDown() override {
    // These three hooks outlive the fixture object. The program folder is put back as well because
    // two of the tests change it.
    TModelFitter::SetFitModelRoutineForTesting(nullptr);
    SetSelectionDataSourceForTesting(nullptr);
    platform::SetProgramFolderForTesting(dbtest::ProgramFolder());
  }
  void Use(const TSelectionData& aData) {
    // The lambda holds its own copy of the data: changing the selection afterwards has no effect
    // until Use is called again.
    SetSelectionDataSourceForTesting([aData] { return aData; });
  }
};

}  // namespace

TEST_F(ModelFitter, TwoObservationsGiveStatus2WithoutACallThreeCall) {
  TCapture capture;
  TModelFitter fitter;
  Use(Selection(2000, 2, 2001));
  fitter.CalculatePlainTimetrend(1, tfNone, 1990);
  EXPECT_EQ(gFake.Calls, 0);
  EXPECT_EQ(capture.Count(umtError, "Number of observations must be at least 3"), 1);
  EXPECT_EQ(fitter.PRED(), 0) << "a new fitter keeps its zeros";

  // One observation more than in the refused case, which pins the limit at exactly three.
  Use(Selection(2000, 3, 2002));
  fitter.CalculatePlainTimetrend(2, tfNone, 1990);
  EXPECT_EQ(gFake.Calls, 1);
  EXPECT_EQ(gFake.NumObs, 3);
  EXPECT_EQ(gFake.TimeTrend, 2);
  EXPECT_EQ(gFake.NumEstimates, 3);
  EXPECT_EQ(gFake.ResidualMeanSquare, MissingValue);
  // Still the one message from the first attempt, as the capture spans both calls.
  EXPECT_EQ(capture.Count(umtError), 1);
}

// The target year's yield is replaced by the missing code; with the log transform the years up
// to it become ln(year - offset) and the offset passed is 0; slots after it stay as loaded.
TEST_F(ModelFitter, TheTargetYearAndTheTransformOfTheYears) {
  TSelectionData d = Selection(2000, 5, 2003);
  d.CropYears[5] = 2004;  // a year after the target: left alone
  struct TCase {
    TTransformType Transform;
    int Target;
    double Offset, Year1, Year4, Yield4, Year5;
  } cases[] = {
      {tfNone, 2003, 1990, 2000, 2003, MissingValue, 2004},
      {tfLogarithmic, 2003, 0, std::log(10.0), std::log(13.0), MissingValue, 2004},
      {tfLogarithmic, 2010, 0, 2000, 2003, 4.4, 2004},  // target absent: nothing replaced or transformed
  };
  // With offset 1990, year 2000 becomes ln(10) and 2003 becomes ln(13). In the last case 2010 is
  // not among the years, so slot 4 keeps its own yield, 4.0 + 0.1 * 4 = 4.4, and the years stay
  // untransformed, though the offset passed is 0 all the same.
  for (const auto& c : cases) {
    d.TargetYear = c.Target;
    Use(d);
    TModelFitter fitter;
    fitter.CalculatePlainTimetrend(1, c.Transform, 1990);
    EXPECT_EQ(gFake.YearOffset, c.Offset);
    EXPECT_DOUBLE_EQ(gFake.Years[0], c.Year1);
    EXPECT_DOUBLE_EQ(gFake.Years[3], c.Year4);
    EXPECT_DOUBLE_EQ(gFake.Yields[3], c.Yield4);
    EXPECT_DOUBLE_EQ(gFake.Years[4], c.Year5);
  }
}

// After a positive status nothing of the earlier fit survives: every output counts as missing.
TEST_F(ModelFitter, ARejectedFitLeavesMissingValuesNotTheEarlierResults) {
  TCapture capture;
  TModelFitter fitter;
  Use(Selection(2000, 6, 2005));
  fitter.CalculatePlainTimetrend(1, tfNone, 1990);
  EXPECT_EQ(fitter.PRED(), 1.5);
  // The same fitter runs again, and the fake now returns before writing any output. A 1.5 read
  // after this could only be left over from the first fit.
  gFake.Status = 10;
  fitter.CalculatePlainTimetrend(1, tfNone, 1990);
  EXPECT_EQ(capture.Count(umtError, "There are missing values in y or in year"), 1);
  EXPECT_EQ(fitter.PRED(), MissingValue);
  EXPECT_EQ(fitter.RSQ(), MissingValue);
  EXPECT_EQ(fitter.GetStatistics()[30], MissingValue);
  EXPECT_EQ(fitter.GetCaseStatistics()(1, 1), MissingValue);
  EXPECT_EQ(fitter.GetCoefficients()[1], MissingValue);
  // The raw arrays show the missing code, but this accessor and DF() turn it into 0.
  EXPECT_EQ(fitter.COEFF_CONST(), 0);
  EXPECT_EQ(fitter.DF(), 0);
  // Comes from the selection rather than from the routine's outputs, so the rejection does not
  // touch it.
  EXPECT_EQ(fitter.NUM_OBS(), 6);
}

TEST_F(ModelFitter, AWarningIsReportedAsInformationAndTheResultsStay) {
  TCapture capture;
  // Being negative, this status lets the fake go on and fill its outputs.
  gFake.Status = -3;
  TModelFitter fitter;
  Use(Selection(2000, 6, 2005));
  fitter.CalculatePlainTimetrend(1, tfNone, 1990);
  EXPECT_EQ(capture.Count(umtInfo, "Near collinearity between predictors, some variance inflation factors are larger than 100"), 1);
  EXPECT_EQ(fitter.PRED(), 1.5);
  EXPECT_EQ(fitter.COEFF_QUAD(), -0.25) << "a negative coefficient reads unchanged";
}

TEST_F(ModelFitter, DegreesOfFreedomRoundHalfToEvenAndAMissingQuadraticReadsZero) {
  Use(Selection(2000, 6, 2005));
  // The ties show the rule: 2.5 goes down to 2 and 3.5 goes up to 4, both to the even neighbour.
  // The missing code must not be rounded as a number but read as 0.
  for (const auto& [df, rounded] : std::vector<std::pair<double, int>>{{2.5, 2}, {3.5, 4}, {7, 7}, {MissingValue, 0}}) {
    gFake.Df = df;
    TModelFitter fitter;
    fitter.CalculatePlainTimetrend(1, tfNone, 1990);
    EXPECT_EQ(fitter.DF(), rounded) << df;
  }
  gFake.Quad = MissingValue;
  TModelFitter fitter;
  fitter.CalculatePlainTimetrend(1, tfNone, 1990);
  // The array keeps the missing code while GetQuadCoeff gives 0, so a caller who must tell absent
  // from zero has to read the array.
  EXPECT_EQ(fitter.GetCoefficients()[3], MissingValue);
  EXPECT_EQ(fitter.GetQuadCoeff(), 0);
  EXPECT_EQ(fitter.GetLinearCoeff(), 1.5);
}

TEST_F(ModelFitter, StatusTexts) {
  // The known texts are tried at 1 and 15, then the numbers just outside are tried on either side;
  // 0 is not covered.
  EXPECT_EQ(TModelFitter::GetErrorMessage(1), "Array dimensions (n, nmaxind, nmaxobs) not correctly specified");
  EXPECT_EQ(TModelFitter::GetErrorMessage(15), "Perfect fit: error sums of squares equals zero");
  EXPECT_EQ(TModelFitter::GetErrorMessage(-1), "unknown error");
  EXPECT_EQ(TModelFitter::GetErrorMessage(16), "unknown error");
}

TEST_F(ModelFitter, WithoutTheLibraryNothingHappensAndNothingIsReported) {
  // Clearing the replacement sends the fitter back to looking for the library in the program
  // folder, so both settings are made before the fitter is constructed.
  TModelFitter::SetFitModelRoutineForTesting(nullptr);
  platform::SetProgramFolderForTesting(dbtest::ProgramFolder());  // holds no library
  TCapture capture;
  TModelFitter fitter;
  EXPECT_FALSE(fitter.RoutineBound());
  Use(Selection(2000, 6, 2005));
  fitter.CalculatePlainTimetrend(1, tfNone, 1990);
  EXPECT_TRUE(capture.Messages.empty());
  // Six observations were on offer, but an unbound fitter does not even take over their number.
  EXPECT_EQ(fitter.NUM_OBS(), 0);
}

// The library's own fit of a linear trend: the coefficients of least squares on (year - offset).
TEST_F(ModelFitter, TheLibraryFitsTheTrend) {
  TModelFitter::SetFitModelRoutineForTesting(nullptr);
  platform::SetProgramFolderForTesting(KORVANA_BIN_DIR);
  TModelFitter fitter;
  // Stops the test here, because an unbound fitter would ignore the calculation and the
  // comparisons below would only show zeros.
  ASSERT_TRUE(fitter.RoutineBound()) << "libquenlib.so in " << KORVANA_BIN_DIR;
  TSelectionData d;
  const double yields[] = {4.12, 4.35, 3.98, 4.61, 4.70, 4.55};
  for (int i = 1; i <= 6; ++i) {
    d.CropYears[i] = 1994 + i;
    d.Yields[i] = yields[i - 1];
  }
  d.CropYears[7] = 2001;
  d.Yields[7] = 9.99;  // the target's yield is never fitted
  // Counts the target's slot too, although only the six years before it are fitted.
  d.NumObservations = 7;
  d.TargetYear = 2001;
  Use(d);
  fitter.CalculatePlainTimetrend(1, tfNone, 1990);
  // R: coef(lm(y ~ I(year - 1990))) over 1995-2000
  EXPECT_NEAR(fitter.COEFF_CONST(), 3.56428571428571, 1e-9);
  EXPECT_NEAR(fitter.COEFF_LINEAR(), 0.109428571428571, 1e-9);
  EXPECT_EQ(fitter.GetCoefficients()[3], MissingValue);
  // Six fitted years less two coefficients; counting the target as well would give 5.
  EXPECT_EQ(fitter.DF(), 4);
  // The target lies 2001 - 1990 = 11 years past the offset, which gives about 4.768.
  EXPECT_NEAR(fitter.PRED(), 3.56428571428571 + 11 * 0.109428571428571, 1e-9);
}
