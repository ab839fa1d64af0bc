#pragma once
// TModelFitter wraps the library routine FITMODEL for the callers that need one plain fit of the
// yields on the time trend: it loads the numerical library when created, passes FITMODEL's 22
// arguments through, keeps a copy of the results of the last fit and offers them through getters.
// CalculatePlainTimetrend builds every argument itself from the current selection.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/UModelHelpers.h"
#include "framework/UObject.h"
#include "platform/LibraryLoader.h"

class TModelFitter : public TObject {
 public:
  // Loads the library from the program folder and binds FITMODEL; a failure is not reported and
  // leaves the routine unbound. aOwner is not kept: every caller frees the fitter itself.
  explicit TModelFitter(TObject* aOwner = nullptr);
  ~TModelFitter() override;
  TModelFitter(const TModelFitter&) = delete;
  TModelFitter& operator=(const TModelFitter&) = delete;

  // Test seam: fitters created afterwards call aRoutine in place of the library's FITMODEL
  // (nullptr restores the library).
  static void SetFitModelRoutineForTesting(quenlib::TFitModelProc aRoutine);

  // FITMODEL with its arguments in order; then the cached results are refreshed from the outputs.
  // After a positive status (input rejected) every output counts as missing, in the caller's
  // arrays and in the cache. An unbound routine returns at once and touches nothing.
  void RunModelProc(std::int32_t& aNumObs, TYieldArray& aYieldArray, TYearArray& aCropYears,
                    TIndicatorMatrix& aIndicatorData, std::int32_t& aLeadingDimObs,
                    std::int32_t& aNumIndicators, std::int32_t& aTimeTrend,
                    double& aResidualMeanSquare, std::int32_t& aUseOrthPol, double& aYearOffset,
                    double& aMissingValCode, std::int32_t& aNumIncluded, TIndicatorArray& aIncluded,
                    std::int32_t& aNumEstimates, std::int32_t& aLeadingDimCoef,
                    std::int32_t& aLeadingDimVarCov, TStatisticsArray& aSummaryStats,
                    TCoefficientsMatrix& aCoefficients, TVarCovMatrix& aVarCovMatrix,
                    TCaseStatsMatrix& aCaseStats, TLimitsArray& aLimits, std::int32_t& aErrNum);

  // One trend-only fit of the current selection (the target year's yield is never fitted).
  // Fewer than 3 observations: status 2 without a call. A positive status is reported as an
  // error message, a negative one as an information message.
  void CalculatePlainTimetrend(int aUsertrend, TTransformType aTransformType, int aOffset);
  // The status of the last CalculatePlainTimetrend (0 before any).
  int PlainTimetrendStatus() const { return FPlainTimetrendStatus; }

  TStatisticsArray GetStatistics() const { return FSummaryStatistics; }
  TCaseStatsMatrix GetCaseStatistics() const { return FCaseStatistics; }
  TCoefficientsArray GetCoefficients() const { return FCoefficients; }
  TCoefficientsMatrix GetCoefficientMatrix() const { return FCoefficientsMatrix; }
  // The cached coefficient, or 0 when it equals the missing-value code.
  double GetConstCoeff() const;
  double GetLinearCoeff() const;
  double GetQuadCoeff() const;

  static std::string GetErrorMessage(int aStatus);

  bool RoutineBound() const { return FModelProc != nullptr; }
  int NUM_OBS() const { return FNumObs; }
  int DF() const { return FDegFreedom; }
  double RSQ() const { return FRsquared; }
  double RSQ_ADJ() const { return FRsquaredAdj; }
  double RES_STD_DEV() const { return FResStdDev; }
  double RMSQ_ERR_PRED() const { return FRmsqErrPred; }
  double PRED() const { return FPrediction; }
  double STD_ERR_PRED_MEAN() const { return FStdErrPredMean; }
  double STD_ERR_PRED_NEW() const { return FStdErrPredNew; }
  double COEFF_CONST() const { return GetConstCoeff(); }
  double COEFF_LINEAR() const { return GetLinearCoeff(); }
  double COEFF_QUAD() const { return GetQuadCoeff(); }

 private:
  void CacheResults(std::int32_t aNumObs, const TStatisticsArray& aSummaryStats,
                    const TCoefficientsMatrix& aCoefficients, const TCaseStatsMatrix& aCaseStats);

  std::unique_ptr<platform::LibraryLoader> FRegrLibHandle;
  quenlib::TFitModelProc FModelProc = nullptr;
  int FNumObs = 0;
  int FDegFreedom = 0;
  int FPlainTimetrendStatus = 0;
  double FRsquared = 0;
  double FRsquaredAdj = 0;
  double FResStdDev = 0;
  double FRmsqErrPred = 0;
  double FPrediction = 0;
  double FStdErrPredMean = 0;
  double FStdErrPredNew = 0;
  TStatisticsArray FSummaryStatistics{};
  TCoefficientsArray FCoefficients{};
  TCoefficientsMatrix FCoefficientsMatrix{};
  TCaseStatsMatrix FCaseStatistics{};
};
