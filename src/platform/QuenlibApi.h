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
