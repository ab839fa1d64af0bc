// Typed table of the routines of the numerical library libquenlib.so, as the program binds them.
//
// Argument conventions (by reference, 32-bit integers and doubles, column-major arrays counted
// from 1, status in the last status argument) are documented with each routine in numlib/Quenlib.h;
// the library checks at compile time that its definitions have exactly these types.
#pragma once

#include <cstdint>

namespace quenlib {

using std::int32_t;

// File name of the library in the program folder.
inline constexpr const char* kLibraryFileName = "libquenlib.so";

// Capacities of the arrays the callers hand to the library.
inline constexpr int kMaxObs = 45;          // observations (years)
inline constexpr int kMaxIndicators = 30;   // indicator columns
inline constexpr int kMaxCoef = 33;         // coefficients: constant, two trend terms, 30 indicators
inline constexpr int kMaxModelRows = 1201;  // model rows of SINGLE and BESTSUBSET
inline constexpr int kNumSummaryStats = 30; // TStatisticsArray
inline constexpr int kNumCoefColumns = 5;   // estimate, standard error, t, p, VIF
inline constexpr int kNumCaseColumns = 10;  // TCaseStatsMatrix columns
inline constexpr int kNumLimits = 10;       // TLimitsArray
inline constexpr int kNumStatsColumns = 15; // TStatisticsMatrix columns, TModelArray entries

// Statuses of every routine: 0 success, positive the input was rejected and nothing computed,
// negative a warning with results.
inline constexpr int32_t kStatusOk = 0;
constexpr bool IsRejected(int32_t aStatus) { return aStatus > 0; }
constexpr bool IsWarning(int32_t aStatus) { return aStatus < 0; }
// TIMETREND: aUserTrend asking for the automatic choice up to linear. For three fitting years off
// a line the parabola is exact (status -3) and aTestTrend is quadratic even then; the caller takes
// the linear trend, which the routine has fitted as well.
inline constexpr int32_t kTrendAutoUpToLinear = 3;
constexpr int32_t TakenTrend(int32_t aUserTrend, int32_t aTestTrend) {
  return aUserTrend == kTrendAutoUpToLinear && aTestTrend > 1 ? 1 : aTestTrend;
}
// FITMODEL: fewer than 3 observations.
inline constexpr int32_t kStatusTooFewObservations = 2;
// FITMODEL: the cross-products are no variance-covariance matrix within the tolerance.
inline constexpr int32_t kStatusNoVarCovMatrix = 13;
// SINGLE and BESTSUBSET: perfect fit when fitting an indicator; the indicators ranked below it
// were left out (the batch runner also uses it for a subset search that cannot be made).
inline constexpr int32_t kStatusIndicatorsDropped = -4;

// Slots of FITMODEL's summary statistics (TStatisticsArray), counted from 1; 21 to 30 are missing.
namespace summary {
inline constexpr int kRegressionDf = 1;
inline constexpr int kResidualDfOfFit = 2;
inline constexpr int kTotalDf = 3;
inline constexpr int kRegressionSS = 4;
inline constexpr int kResidualSS = 5;
inline constexpr int kTotalSS = 6;
inline constexpr int kRegressionMS = 7;
inline constexpr int kResidualMS = 8;
inline constexpr int kF = 9;
inline constexpr int kPValueF = 10;
inline constexpr int kRSquared = 11;      // percent
inline constexpr int kRSquaredAdj = 12;   // percent
inline constexpr int kMallowsCp = 13;
inline constexpr int kResStdDev = 14;
inline constexpr int kResidualDf = 15;
inline constexpr int kRmsqErrPred = 16;
inline constexpr int kPrediction = 17;    // for the target year
inline constexpr int kStdErrPredMean = 18;
inline constexpr int kStdErrPredNew = 19;
inline constexpr int kMaxVif = 20;
}  // namespace summary

// Columns of FITMODEL's coefficient table (TCoefficientsMatrix), counted from 1.
namespace coef {
inline constexpr int kEstimate = 1;
inline constexpr int kStdError = 2;
inline constexpr int kTValue = 3;
inline constexpr int kPValue = 4;
inline constexpr int kVif = 5;
}  // namespace coef

// Columns of FITMODEL's case statistics (TCaseStatsMatrix), counted from 1.
namespace casestat {
inline constexpr int kFitted = 1;
inline constexpr int kResidual = 2;
inline constexpr int kLeverage = 3;
inline constexpr int kStandardisedResidual = 4;
inline constexpr int kStudentisedResidual = 5;
inline constexpr int kPredictionChange = 6;
inline constexpr int kNormalScore = 7;
inline constexpr int kDeletedResidualMS = 8;
inline constexpr int kSortedStandardisedResidual = 9;
}  // namespace casestat

// Columns of the statistics matrix of SINGLE and BESTSUBSET (TStatisticsMatrix), one row per
// model, counted from 1; columns 3 to 12 are FITMODEL's summary statistics 11 to 20.
namespace modelrow {
inline constexpr int kStatus = 1;
// SINGLE: the number of the model's free indicator; BESTSUBSET: its count of free indicators.
inline constexpr int kIndicators = 2;
inline constexpr int kRSquared = 3;
inline constexpr int kRSquaredAdj = 4;
inline constexpr int kMallowsCp = 5;
inline constexpr int kResStdDev = 6;
inline constexpr int kResidualDf = 7;
inline constexpr int kRmsqErrPred = 8;
inline constexpr int kPrediction = 9;
inline constexpr int kStdErrPredMean = 10;
inline constexpr int kStdErrPredNew = 11;
inline constexpr int kMaxVif = 12;
inline constexpr int kRankInSize = 13;  // place among the models of the same size
// The summary statistic that column aColumn (3 to 12) copies.
constexpr int SummarySlot(int aColumn) { return aColumn + summary::kRSquared - kRSquared; }
}  // namespace modelrow

// Slots of the options of SINGLE and BESTSUBSET (TOptionsArray), counted from 1; SINGLE reads 1
// to 4.
namespace option {
inline constexpr int kModelOrdering = 1;        // statistics column the rows are ordered by; 0 none
inline constexpr int kDoHighlightWrongSign = 2;
inline constexpr int kDoHighlightNonSignif = 3;
inline constexpr int kSignificance = 4;
inline constexpr int kLimitByVif = 5;
inline constexpr int kMaxVif = 6;
inline constexpr int kMaxNumFree = 7;
inline constexpr int kNumModelsInSubset = 8;
}  // namespace option

extern "C" {
using TTimeTrendProc = void (*)(const int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const int32_t* aMinWindowSize, int32_t* aNumWindows,
    double* aStartYears, double* aEndYears, double* aPValLinear, double* aPValQuadratic,
    double* aFittedLinear, double* aFittedQuadratic, const int32_t* aUserTrend,
    const double* aUserSignificance, int32_t* aTestTrend, const double* aMissingValCode,
    int32_t* aErrNums);

using TCorrelationProc = void (*)(const int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const int32_t* aMaxYears,
    const int32_t* aNumIndicators, const int32_t* aUseOrthPol, const double* aYearOffset,
    const double* aMissingValCode, const int32_t* aCorrectForTrend, const int32_t* aNumIncluded,
    const int32_t* aIncluded, double* aCorrMatrix, const int32_t* aMatrixSize,
    const int32_t* aLeadingDim, int32_t* aErrNum);

using TFitModelProc = void (*)(const int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const int32_t* aLeadingDimObs,
    const int32_t* aNumIndicators, const int32_t* aTimeTrend, const double* aResidualMeanSquare,
    const int32_t* aUseOrthPol, const double* aYearOffset, const double* aMissingValCode,
    const int32_t* aNumIncluded, const int32_t* aIncluded, const int32_t* aNumEstimates,
    const int32_t* aLeadingDimCoef, const int32_t* aLeadingDimVarCov, double* aSummaryStats,
    double* aCoefficients, double* aVarCovMatrix, double* aCaseStats, double* aLimits,
    int32_t* aErrNum);

using TSingleProc = void (*)(const int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const int32_t* aLeadingDimObs,
    const int32_t* aNumIndicators, const int32_t* aTimeTrend, const double* aResidualMeanSquare,
    const int32_t* aUseOrthPol, const double* aYearOffset, const double* aMissingValCode,
    const double* aOptions, const int32_t* aIndicatorOrder, const int32_t* aCoeffSigns,
    const int32_t* aNumForced, const int32_t* aNumFree, const int32_t* aForcedIndicators,
    const int32_t* aFreeIndicators, const int32_t* aLeadingDimStats,
    const int32_t* aNumColumnsStats, double* aSummaryStats, double* aTValues, int32_t* aTCodes,
    int32_t* aErrNum, int32_t* aBestModel);

using TBestSubsetProc = void (*)(const int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const int32_t* aLeadingDimObs,
    const int32_t* aNumIndicators, const int32_t* aTimeTrend, double* aResidualMeanSquare,
    const int32_t* aUseOrthPol, const double* aYearOffset, const double* aMissingValCode,
    const double* aOptions, const int32_t* aIndicatorOrder, const int32_t* aCoeffSigns,
    const int32_t* aNumForced, const int32_t* aNumFree, const int32_t* aForcedIndicators,
    const int32_t* aFreeIndicators, const int32_t* aLeadingDimStats,
    const int32_t* aNumColumnsStats, double* aSummaryStats, double* aTValues, int32_t* aTCodes,
    int32_t* aErrNum, int32_t* aNumBestModels, int32_t* aNumTValues,
    int32_t* aIncludedIndicators, int32_t* aExcludedIndicators, int32_t* aBestModel);
}

// The five routines, bound by their plain names.
struct TQuenlibRoutines {
  TTimeTrendProc TIMETREND = nullptr;
  TCorrelationProc CORRELATION = nullptr;
  TFitModelProc FITMODEL = nullptr;
  TSingleProc SINGLE = nullptr;
  TBestSubsetProc BESTSUBSET = nullptr;
};

}  // namespace quenlib
