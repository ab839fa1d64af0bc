/*
 * Runs the numerical library's regression routine and keeps the results for the getters. The
 * constructor binds the routine once, either the test replacement or the library's own. A fit then
 * goes through RunModelProc, which calls the routine, blanks the outputs of a rejected input and
 * hands them to CacheResults. CalculatePlainTimetrend prepares the arguments for a trend without
 * indicators, calls RunModelProc and turns the status into a user message.
 */
#include "models/UModelFitter.h"

#include <climits>
#include <cmath>

#include "models/UModelSelection.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"

namespace {

// A function-local static returned by reference: the setter assigns through it and constructors
// read it, so one replacement is shared by the fitters created after it was set.
quenlib::TFitModelProc& TestRoutine() {
  static quenlib::TFitModelProc routine = nullptr;
  return routine;
}

// Rounded half to even; a value outside the integer range (the missing-value code among them)
// gives 0.
int RoundedDegreesOfFreedom(double aValue) {
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(aValue);
  // Converting an out-of-range or NaN double to int is undefined behaviour, so the range is tested
  // before the cast.
  if (!std::isfinite(r) || r < INT_MIN || r > INT_MAX) return 0;
  return static_cast<int>(r);
}

}  // namespace

TModelFitter::TModelFitter(TObject* aOwner) {
  (void)aOwner;
  // The replacement is copied at construction; a later change of the test routine does not reach
  // this fitter, and no library is loaded.
  if (TestRoutine() != nullptr) {
    FModelProc = TestRoutine();
    return;
  }
  auto loader = std::make_unique<platform::LibraryLoader>();
  if (!loader->Load(platform::ProgramFolder() / quenlib::kLibraryFileName)) return;
  FModelProc = reinterpret_cast<quenlib::TFitModelProc>(loader->Symbol("FITMODEL"));
  // The handle is kept only when the symbol was found, because the routine's code lives in the
  // library and needs it loaded. Otherwise the loader is destroyed on return and FModelProc stays
  // null.
  if (FModelProc != nullptr) FRegrLibHandle = std::move(loader);
}

TModelFitter::~TModelFitter() {
  // The pointer is cleared before the library handle goes, so it does not outlast the code it
  // points to.
  FModelProc = nullptr;
  FRegrLibHandle.reset();
}

void TModelFitter::SetFitModelRoutineForTesting(quenlib::TFitModelProc aRoutine) {
  TestRoutine() = aRoutine;
}

void TModelFitter::RunModelProc(
    std::int32_t& aNumObs, TYieldArray& aYieldArray, TYearArray& aCropYears,
    TIndicatorMatrix& aIndicatorData, std::int32_t& aLeadingDimObs, std::int32_t& aNumIndicators,
    std::int32_t& aTimeTrend, double& aResidualMeanSquare, std::int32_t& aUseOrthPol,
    double& aYearOffset, double& aMissingValCode, std::int32_t& aNumIncluded,
    TIndicatorArray& aIncluded, std::int32_t& aNumEstimates, std::int32_t& aLeadingDimCoef,
    std::int32_t& aLeadingDimVarCov, TStatisticsArray& aSummaryStats,
    TCoefficientsMatrix& aCoefficients, TVarCovMatrix& aVarCovMatrix, TCaseStatsMatrix& aCaseStats,
    TLimitsArray& aLimits, std::int32_t& aErrNum) {
  if (FModelProc == nullptr) return;
  FModelProc(&aNumObs, aYieldArray.data(), aCropYears.data(), aIndicatorData.data(),
             &aLeadingDimObs, &aNumIndicators, &aTimeTrend, &aResidualMeanSquare, &aUseOrthPol,
             &aYearOffset, &aMissingValCode, &aNumIncluded, aIncluded.data(), &aNumEstimates,
             &aLeadingDimCoef, &aLeadingDimVarCov, aSummaryStats.data(), aCoefficients.data(),
             aVarCovMatrix.data(), aCaseStats.data(), aLimits.data(), &aErrNum);
  // Runs before CacheResults, so the getters see the missing-value code too and not remains of an
  // earlier fit.
  if (quenlib::IsRejected(aErrNum)) {
    // Rejected input: nothing was computed, whatever the output arrays still hold.
    aSummaryStats.Fill(aMissingValCode);
    aCoefficients.Fill(aMissingValCode);
    aVarCovMatrix.Fill(aMissingValCode);
    aCaseStats.Fill(aMissingValCode);
    aLimits.Fill(aMissingValCode);
  }
  CacheResults(aNumObs, aSummaryStats, aCoefficients, aCaseStats);
}

// Copies the values, so the caller's arrays may be freed after the fit. The count of observations
// is stored even when the input was rejected.
void TModelFitter::CacheResults(std::int32_t aNumObs, const TStatisticsArray& aSummaryStats,
                                const TCoefficientsMatrix& aCoefficients,
                                const TCaseStatsMatrix& aCaseStats) {
  FNumObs = aNumObs;
  FRsquared = aSummaryStats[quenlib::summary::kRSquared];
  FRsquaredAdj = aSummaryStats[quenlib::summary::kRSquaredAdj];
  FResStdDev = aSummaryStats[quenlib::summary::kResStdDev];
  FDegFreedom = RoundedDegreesOfFreedom(aSummaryStats[quenlib::summary::kResidualDf]);
  FRmsqErrPred = aSummaryStats[quenlib::summary::kRmsqErrPred];
  FPrediction = aSummaryStats[quenlib::summary::kPrediction];
  FStdErrPredMean = aSummaryStats[quenlib::summary::kStdErrPredMean];
  FStdErrPredNew = aSummaryStats[quenlib::summary::kStdErrPredNew];
  FSummaryStatistics = aSummaryStats;
  // Rows 1 to 3 hold the constant, linear and quadratic terms that GetConstCoeff, GetLinearCoeff
  // and GetQuadCoeff read.
  for (int i = 1; i <= 3; ++i) FCoefficients[i] = aCoefficients(i, quenlib::coef::kEstimate);
  FCoefficientsMatrix = aCoefficients;
  FCaseStatistics = aCaseStats;
}

// Works on a local copy of the selection, which it alters before the call. With fewer than 3
// observations the cache keeps the results of any earlier fit, so read PlainTimetrendStatus first.
// Status 0 also results when no routine is bound; RoutineBound tells the two apart.
void TModelFitter::CalculatePlainTimetrend(int aUsertrend, TTransformType aTransformType, int aOffset) {
  TSelectionData data = CurrentSelectionData();
  std::int32_t numObs = data.NumObservations;
  std::int32_t leadingDimObs = kMaxYears;
  std::int32_t numIndicators = kMaxIndicators;
  std::int32_t timeTrend = aUsertrend;
  double missingValCode = MissingValue;
  double residualMeanSquare = missingValCode;  // no full model
  std::int32_t useOrthPol = 0;
  std::int32_t numIncluded = 0;
  // One estimate for the constant plus one per trend order: a quadratic trend (2) needs 3.
  std::int32_t numEstimates = aUsertrend + 1;
  // Leading dimensions give the declared size of the matrices, not the part in use, since the
  // routine finds its columns by them.
  std::int32_t leadingDimCoef = kMaxCoefficients;
  std::int32_t leadingDimVarCov = kMaxCoefficients;
  std::int32_t errNum = 0;
  auto indicatorData = std::make_unique<TIndicatorMatrix>();
  TIndicatorArray included{};
  TStatisticsArray summaryStats{};
  TCoefficientsMatrix coefficients{};
  auto varCov = std::make_unique<TVarCovMatrix>();
  TCaseStatsMatrix caseStats{};
  TLimitsArray limits{};

  // Searches from the last slot down. The target year is compared before any logarithm is taken,
  // as a transformed year would no longer match.
  for (int slot = kMaxYears; slot >= 1; --slot) {
    if (data.CropYears[slot] != data.TargetYear) continue;
    data.Yields[slot] = missingValCode;
    if (aTransformType == tfLogarithmic)
      for (int k = slot; k >= 1; --k) data.CropYears[k] = std::log(data.CropYears[k] - aOffset);
    break;
  }
  // For the logarithmic trend the offset is already inside the logarithm, e.g. year 2000 with
  // offset 1990 became ln 10, about 2.303; passing it again would subtract it twice.
  double yearOffset = aTransformType == tfLogarithmic ? 0.0 : static_cast<double>(aOffset);

  if (numObs < 3) {
    errNum = quenlib::kStatusTooFewObservations;
  } else {
    RunModelProc(numObs, data.Yields, data.CropYears, *indicatorData, leadingDimObs, numIndicators,
                 timeTrend, residualMeanSquare, useOrthPol, yearOffset, missingValCode, numIncluded,
                 included, numEstimates, leadingDimCoef, leadingDimVarCov, summaryStats,
                 coefficients, *varCov, caseStats, limits, errNum);
  }
  FPlainTimetrendStatus = errNum;
  if (quenlib::IsRejected(errNum)) GetUserMessage().setText(GetErrorMessage(errNum), umtError);
  else if (quenlib::IsWarning(errNum)) GetUserMessage().setText(GetErrorMessage(errNum), umtInfo);
}

// The test is against the global MissingValue, so it works for fits that passed that same code to
// RunModelProc.
double TModelFitter::GetConstCoeff() const {
  return FCoefficients[1] == MissingValue ? 0 : FCoefficients[1];
}

double TModelFitter::GetLinearCoeff() const {
  return FCoefficients[2] == MissingValue ? 0 : FCoefficients[2];
}

double TModelFitter::GetQuadCoeff() const {
  return FCoefficients[3] == MissingValue ? 0 : FCoefficients[3];
}

// Positive codes describe rejected input and -3 a warning on a fit that was computed. Codes
// without a case, 0 among them, give "unknown error".
std::string TModelFitter::GetErrorMessage(int aStatus) {
  switch (aStatus) {
    case 1: return "Array dimensions (n, nmaxind, nmaxobs) not correctly specified";
    case 2: return "Number of observations must be at least 3";
    case 3: return "Timetrend and/or orthpol not correctly specified";
    case 4: return "s2full must be positive";
    case 5: return "ninclude must be in the interval [0,nmaxind]";
    case 6: return "include must be mutually exclusive and must be in the interval [1,nmaxind]";
    case 7: return "nesti must be at least (1 + timetrend + ninclude)";
    case 8: return "ldcoef must be at least nesti";
    case 9: return "ldvcov must be at least nesti";
    case 10: return "There are missing values in y or in year";
    case 11: return "There are missing values in the indicator matrix x";
    case 12: return "Year is not increasing";
    case 13: return "Not a variance-covariance matrix within the tolerance defined by tol.";
    case 14: return "Degrees of freedom for residual is zero";
    case 15: return "Perfect fit: error sums of squares equals zero";
    case -3:
      return "Near collinearity between predictors, some variance inflation factors are larger than 100";
    default: return "unknown error";
  }
}
