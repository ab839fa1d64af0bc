// The exported routines of libquenlib.so.
//
// Every argument is passed by reference (a pointer): 32-bit integers and doubles, arrays column by
// column with subscripts counted from 1 as documented per routine, each two-dimensional array with
// its leading dimension as a separate argument. The routines return nothing: each fills the
// caller's arrays and writes an integer status (0 success, positive invalid input and nothing
// computed, negative a warning with results). They are exported under their plain names only; the
// decorated stdcall names of other platforms do not exist in ELF.
//
// The routines keep their work memory in fixed storage of every calling thread, reached once per
// call and handed down (nothing is allocated per call), so threads may call them at the same
// time.
//
// The program binds these routines at run time through the typed table of platform/QuenlibApi.h;
// the library checks at compile time that both agree.
#pragma once

#include <cstdint>

#define QUENLIB_EXPORT extern "C" __attribute__((visibility("default")))

// Time trend of a yield series over windows of years (linear and quadratic fits, F-tests, choice).
QUENLIB_EXPORT void TIMETREND(const std::int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const std::int32_t* aMinWindowSize, std::int32_t* aNumWindows,
    double* aStartYears, double* aEndYears, double* aPValLinear, double* aPValQuadratic,
    double* aFittedLinear, double* aFittedQuadratic, const std::int32_t* aUserTrend,
    const double* aUserSignificance, std::int32_t* aTestTrend, const double* aMissingValCode,
    std::int32_t* aErrNums);

// Correlation (or partial-correlation) matrix of the yield, the included indicators and the trend.
QUENLIB_EXPORT void CORRELATION(const std::int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const std::int32_t* aMaxYears,
    const std::int32_t* aNumIndicators, const std::int32_t* aUseOrthPol, const double* aYearOffset,
    const double* aMissingValCode, const std::int32_t* aCorrectForTrend,
    const std::int32_t* aNumIncluded, const std::int32_t* aIncluded, double* aCorrMatrix,
    const std::int32_t* aMatrixSize, const std::int32_t* aLeadingDim, std::int32_t* aErrNum);

// One regression fit with coefficient table, covariance, summary and case statistics and limits.
QUENLIB_EXPORT void FITMODEL(const std::int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const std::int32_t* aLeadingDimObs,
    const std::int32_t* aNumIndicators, const std::int32_t* aTimeTrend,
    const double* aResidualMeanSquare, const std::int32_t* aUseOrthPol, const double* aYearOffset,
    const double* aMissingValCode, const std::int32_t* aNumIncluded, const std::int32_t* aIncluded,
    const std::int32_t* aNumEstimates, const std::int32_t* aLeadingDimCoef,
    const std::int32_t* aLeadingDimVarCov, double* aSummaryStats, double* aCoefficients,
    double* aVarCovMatrix, double* aCaseStats, double* aLimits, std::int32_t* aErrNum);

// The forced model and the forced model plus each free indicator singly.
QUENLIB_EXPORT void SINGLE(const std::int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const std::int32_t* aLeadingDimObs,
    const std::int32_t* aNumIndicators, const std::int32_t* aTimeTrend,
    const double* aResidualMeanSquare, const std::int32_t* aUseOrthPol, const double* aYearOffset,
    const double* aMissingValCode, const double* aOptions, const std::int32_t* aIndicatorOrder,
    const std::int32_t* aCoeffSigns, const std::int32_t* aNumForced, const std::int32_t* aNumFree,
    const std::int32_t* aForcedIndicators, const std::int32_t* aFreeIndicators,
    const std::int32_t* aLeadingDimStats, const std::int32_t* aNumColumnsStats,
    double* aSummaryStats, double* aTValues, std::int32_t* aTCodes, std::int32_t* aErrNum,
    std::int32_t* aBestModel);

// Best subsets of the free indicators beside the forced ones (aResidualMeanSquare is in and out).
QUENLIB_EXPORT void BESTSUBSET(const std::int32_t* aNumObs, const double* aYieldArray,
    const double* aCropYears, const double* aIndicatorData, const std::int32_t* aLeadingDimObs,
    const std::int32_t* aNumIndicators, const std::int32_t* aTimeTrend,
    double* aResidualMeanSquare, const std::int32_t* aUseOrthPol, const double* aYearOffset,
    const double* aMissingValCode, const double* aOptions, const std::int32_t* aIndicatorOrder,
    const std::int32_t* aCoeffSigns, const std::int32_t* aNumForced, const std::int32_t* aNumFree,
    const std::int32_t* aForcedIndicators, const std::int32_t* aFreeIndicators,
    const std::int32_t* aLeadingDimStats, const std::int32_t* aNumColumnsStats,
    double* aSummaryStats, double* aTValues, std::int32_t* aTCodes, std::int32_t* aErrNum,
    std::int32_t* aNumBestModels, std::int32_t* aNumTValues, std::int32_t* aIncludedIndicators,
    std::int32_t* aExcludedIndicators, std::int32_t* aBestModel);
