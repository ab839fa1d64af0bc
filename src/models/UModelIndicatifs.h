#pragma once
// Saved-model records: one row of the model table of an analysis kind (regression, scenario,
// moving average) with, in memory, the lists from which the run's detail rows are written
// (excluded years, included indicators with their t- and p-values, similar years with their
// distances), and the three detail rows themselves. A record read from the database fetches its
// detail lists on first use.

#include <memory>
#include <string>

#include "framework/UCollection.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UEntities.h"
#include "framework/UModelHelpers.h"
#include "framework/UPersistentObject.h"
#include "framework/UStringList.h"

class TModelIndicatifs : public TSavable {
  KORVANA_PERSISTENT_CLASS(TModelIndicatifs)
 public:
  TModelIndicatifs();
  ~TModelIndicatifs() override;
  TModelIndicatifs(const TModelIndicatifs&) = delete;
  TModelIndicatifs& operator=(const TModelIndicatifs&) = delete;

  // From a TSavable: its RUN_ID; from a model record also CopyProps.
  void Assign(const TPersistentObject& aSource) override;
  // From a model record: the period, transform, offset, trend order, RSQ, RES_STD_DEV, RES_DF.
  void CopyProps(const TSavable& aSource) override;
  // aSavable must be a model record (else EInvalidCast).
  bool Compares(const TSavable& aSavable) const override;
  std::string ToString() const override;

  // The query file that reads one record of the class, and the class itself.
  virtual std::string GetRefToQryDefIndicatifs() const = 0;
  virtual const TPersistentObjectClass& PersistentClassType() const = 0;

  // The record's own lists (never freed by callers). The getters fetch the details first when
  // the record is dirty; the excluded years never show the placeholder year 1900.
  TStringList& GetExcludedYears();
  // Comma list; duplicates are ignored and 1900 is dropped beside another year.
  void SetExcludedYears(const std::string& aSource);
  void GetIncludedIndicators(TStringList*& IncludedIndicators);
  // TValues and PValues are set for a regression record only; left as they are otherwise.
  void GetIncludedIndicators(TStringList*& IncludedIndicators, TStringList*& TValues,
                             TStringList*& PValues);
  int GetNumInclIndicators();
  void SetIncludedIndicators(const std::string& aSource);
  void SetDirty(bool Value) { FDirty = Value; }
  bool GetDirty() const { return FDirty; }
  // Fetches the detail lists of the record's run and clears the dirty flag.
  virtual void RetrieveDetails();

  // Appends the INDICATOR_CODE of each saved indicator of run aRunId to List, in row order.
  static void RetrieveUsedIndicators(TDatabaseBroker& DatabaseBroker, int aRunId, TStringList* List);
  // A number with '.' as decimal separator, else in the user's regional format; raises
  // "<text> is not a valid floating point number!".
  static double StrToFloatEx(const std::string& aText);

  // --- properties -------------------------------------------------------------------------
  int GetSTART_YEAR() const { return FStartYear; }
  void SetSTART_YEAR(int aValue) { FStartYear = aValue; }
  int GetEND_YEAR() const { return FEndYear; }
  void SetEND_YEAR(int aValue) { FEndYear = aValue; }
  int GetNUMBER_OF_YEARS() const { return FNumberOfYears; }
  void SetNUMBER_OF_YEARS(int aValue) { FNumberOfYears = aValue; }
  // "None" or "Logarithmic"; another text raises EConvertError.
  std::string GetTRANSFORM_YEARS() const;
  void SetTRANSFORM_YEARS(const std::string& aValue);
  // Held as a double, read rounded to the nearest integer (halves to even).
  int GetYEAR_OFFSET() const;
  void SetYEAR_OFFSET(double aValue) { FYearOffset = aValue; }
  double YearOffsetValue() const { return FYearOffset; }
  int GetORDER_OF_TIMETREND() const { return FOrderOfTimetrend; }
  void SetORDER_OF_TIMETREND(int aValue) { FOrderOfTimetrend = aValue; }
  double GetRSQ() const { return FRsq; }
  void SetRSQ(double aValue) { FRsq = aValue; }
  double GetRES_STD_DEV() const { return FResStdDev; }
  void SetRES_STD_DEV(double aValue) { FResStdDev = aValue; }
  double GetCONST_COEF() const { return FConstCoef; }
  void SetCONST_COEF(double aValue) { FConstCoef = aValue; }
  double GetTIMETREND_LIN() const { return FTimetrendLin; }
  void SetTIMETREND_LIN(double aValue) { FTimetrendLin = aValue; }
  double GetTIMETREND_QUAD() const { return FTimetrendQuad; }
  void SetTIMETREND_QUAD(double aValue) { FTimetrendQuad = aValue; }
  double GetRES_DF() const { return FResDf; }
  void SetRES_DF(double aValue) { FResDf = aValue; }
  double GetRMSQ_ERR_PRED() const { return FRmsqErrPred; }
  void SetRMSQ_ERR_PRED(double aValue) { FRmsqErrPred = aValue; }
  double GetSTD_ERR_PRED_NEW() const { return FStdErrPredNew; }
  void SetSTD_ERR_PRED_NEW(double aValue) { FStdErrPredNew = aValue; }

 protected:
  // Empties the lists that a fetch fills again.
  virtual void ClearDetailLists();
  // Equality of two lists: same entries in the same order (both empty counts as equal).
  static bool SameList(const TStringList& a, const TStringList& b);
  void FetchWhenDirty() {
    if (FDirty) RetrieveDetails();
  }

  int FStartYear = 0;
  int FEndYear = 0;
  int FNumberOfYears = 0;
  TTransformType FTransformYears = tfNone;
  double FYearOffset = 0;
  int FOrderOfTimetrend = 0;
  double FRsq = 0;
  double FResStdDev = 0;
  double FConstCoef = 0;
  double FTimetrendLin = 0;
  double FTimetrendQuad = 0;
  double FResDf = 0;
  double FRmsqErrPred = 0;
  double FStdErrPredNew = 0;

  std::unique_ptr<TStringList> FExcludedYears;
  std::unique_ptr<TStringList> FIncludedIndicators;
  bool FDirty = true;
};

class TRegressionIndicatifs : public TModelIndicatifs {
  KORVANA_PERSISTENT_CLASS(TRegressionIndicatifs)
 public:
  TRegressionIndicatifs();
  void Assign(const TPersistentObject& aSource) override;
  void CopyProps(const TSavable& aSource) override;
  // An empty or "DUMMY" table name becomes MODEL_REGR_INDICATIFS.
  void CheckTableName() override;
  std::string GetRefToQryDefIndicatifs() const override;
  const TPersistentObjectClass& PersistentClassType() const override { return ClassType(); }

  void SetIndicatorTValues(const std::string& aSource);
  void SetIndicatorPValues(const std::string& aSource);
  TStringList& IndicatorTValues() { return *FIndicatorTvalues; }
  TStringList& IndicatorPValues() { return *FIndicatorPvalues; }

  double GetRSQ_ADJ() const { return FRsqAdj; }
  void SetRSQ_ADJ(double aValue) { FRsqAdj = aValue; }
  double GetMALLOWS_CP() const { return FMallowsCp; }
  void SetMALLOWS_CP(double aValue) { FMallowsCp = aValue; }
  double GetMAX_VAR_INFL_FACT() const { return FMaxVarInflFact; }
  void SetMAX_VAR_INFL_FACT(double aValue) { FMaxVarInflFact = aValue; }
  double GetSTD_ERR_PRED_MEAN() const { return FStdErrPredMean; }
  void SetSTD_ERR_PRED_MEAN(double aValue) { FStdErrPredMean = aValue; }

 protected:
  void ClearDetailLists() override;

 private:
  double FRsqAdj = 0;
  double FMallowsCp = 0;
  double FMaxVarInflFact = 0;
  double FStdErrPredMean = 0;
  std::unique_ptr<TStringList> FIndicatorTvalues;
  std::unique_ptr<TStringList> FIndicatorPvalues;
};

class TScenarioIndicatifs : public TModelIndicatifs {
  KORVANA_PERSISTENT_CLASS(TScenarioIndicatifs)
 public:
  TScenarioIndicatifs();
  void Assign(const TPersistentObject& aSource) override;
  void CopyProps(const TSavable& aSource) override;
  // Also compares the similar years when aSavable is a scenario record.
  bool Compares(const TSavable& aSavable) const override;
  void CheckTableName() override;
  std::string GetRefToQryDefIndicatifs() const override;
  const TPersistentObjectClass& PersistentClassType() const override { return ClassType(); }
  void RetrieveDetails() override;

  // Like GetExcludedYears, on the similar years.
  TStringList& GetSimilarYears();
  void SetSimilarYears(const std::string& aSource);
  // The squared distances of the similar years, ';'-separated, in their order.
  void SetDistances(const std::string& aSource) { FDistances = aSource; }
  // A new list of the distances, owned by the caller.
  std::unique_ptr<TStringList> GetDistances() const;

  // The SCEN_MODEL_TYPE of run aRunId's scenario record; empty text when it has none.
  static std::string RetrieveUsedModelType(TDatabaseBroker& DatabaseBroker, int aRunId);

  int GetPCOMP_COUNT() const { return FPCompCount; }
  void SetPCOMP_COUNT(int aValue) { FPCompCount = aValue; }
  double GetPERC_EXPL_VARIANCE() const { return FPercExplVariance; }
  void SetPERC_EXPL_VARIANCE(double aValue) { FPercExplVariance = aValue; }
  double GetCUTOFFD() const { return FCutoffD; }
  void SetCUTOFFD(double aValue) { FCutoffD = aValue; }
  // At most 255 characters; a longer text is cut.
  const std::string& GetSCEN_MODEL_TYPE() const { return FScenModelType; }
  void SetSCEN_MODEL_TYPE(const std::string& aValue);

 protected:
  void ClearDetailLists() override;

 private:
  int FPCompCount = 0;
  double FPercExplVariance = 0;
  double FCutoffD = 0;
  std::string FScenModelType;
  std::unique_ptr<TStringList> FSimilarYears;
  std::string FDistances;
};

class TMovingAvgIndicatifs : public TModelIndicatifs {
  KORVANA_PERSISTENT_CLASS(TMovingAvgIndicatifs)
 public:
  TMovingAvgIndicatifs();
  void Assign(const TPersistentObject& aSource) override;
  void CopyProps(const TSavable& aSource) override;
  // A moving-average record compares equal to any record.
  bool Compares(const TSavable& aSavable) const override;
  void CheckTableName() override;
  std::string GetRefToQryDefIndicatifs() const override;
  const TPersistentObjectClass& PersistentClassType() const override { return ClassType(); }
  // Fetches only the excluded years.
  void RetrieveDetails() override;

  // "Simple moving average" when WINDOW_SIZE is not 0, else "None".
  std::string GetModelType() const;
  // The MAVG_MODEL_TYPE of run aRunId's moving-average record; empty text when it has none.
  static std::string RetrieveUsedModelType(TDatabaseBroker& DatabaseBroker, int aRunId);

  int GetWINDOW_SIZE() const { return FWindowSize; }
  void SetWINDOW_SIZE(int aValue) { FWindowSize = aValue; }
  int GetMIN_NUM_YRS_WITH_DATA() const { return FMinNumYrsWithData; }
  void SetMIN_NUM_YRS_WITH_DATA(int aValue) { FMinNumYrsWithData = aValue; }
  int GetMIN_NUM_WINDOWS() const { return FMinNumWindows; }
  void SetMIN_NUM_WINDOWS(int aValue) { FMinNumWindows = aValue; }
  double GetMODEL_EFF() const { return FModelEff; }
  void SetMODEL_EFF(double aValue) { FModelEff = aValue; }

 private:
  int FWindowSize = 0;
  int FMinNumYrsWithData = 0;
  int FMinNumWindows = 0;
  double FModelEff = 0;
};

// --- detail rows -----------------------------------------------------------------------------

class TExcludedYear : public TSavable {
  KORVANA_PERSISTENT_CLASS(TExcludedYear)
 public:
  TExcludedYear();
  void Assign(const TPersistentObject& aSource) override;
  void CopyProps(const TSavable& aSource) override;
  void CheckTableName() override;
  // Warns that it is not meant to be used, then compares EXCLUDED_YEAR.
  bool Compares(const TSavable& aSavable) const override;
  // "RunId" and "ExcludedYear".
  std::unique_ptr<TAggregationList> GetParamList() const override;
  std::string ToString() const override;

  int GetEXCLUDED_YEAR() const { return FExcludedYear; }
  void SetEXCLUDED_YEAR(int aValue) { FExcludedYear = aValue; }

 private:
  int FExcludedYear = 0;
};

class TIncludedIndicator : public TSavable {
  KORVANA_PERSISTENT_CLASS(TIncludedIndicator)
 public:
  TIncludedIndicator();
  void Assign(const TPersistentObject& aSource) override;
  void CopyProps(const TSavable& aSource) override;
  void CheckTableName() override;
  bool Compares(const TSavable& aSavable) const override;
  std::string ToString() const override;

  const std::string& GetINDICATOR_CODE() const { return FIndicatorCode; }
  void SetINDICATOR_CODE(const std::string& aValue) { FIndicatorCode = aValue; }
  double GetMODEL_COEF() const { return FModelCoef; }
  void SetMODEL_COEF(double aValue) { FModelCoef = aValue; }
  double GetCOEF_TVALUE() const { return FCoefTValue; }
  void SetCOEF_TVALUE(double aValue) { FCoefTValue = aValue; }
  double GetCOEF_PVALUE() const { return FCoefPValue; }
  void SetCOEF_PVALUE(double aValue) { FCoefPValue = aValue; }

 private:
  std::string FIndicatorCode;
  double FModelCoef = 0;
  double FCoefTValue = 0;
  double FCoefPValue = 0;
};

class TSimilarYear : public TSavable {
  KORVANA_PERSISTENT_CLASS(TSimilarYear)
 public:
  TSimilarYear();
  void Assign(const TPersistentObject& aSource) override;
  void CopyProps(const TSavable& aSource) override;
  void CheckTableName() override;
  bool Compares(const TSavable& aSavable) const override;
  // "RunId" and "SimilarYear".
  std::unique_ptr<TAggregationList> GetParamList() const override;
  std::string ToString() const override;

  int GetSIMILAR_YEAR() const { return FSimilarYear; }
  void SetSIMILAR_YEAR(int aValue) { FSimilarYear = aValue; }
  double GetEUCLID_DISTANCE() const { return FEuclidDistance; }
  void SetEUCLID_DISTANCE(double aValue) { FEuclidDistance = aValue; }

 private:
  int FSimilarYear = 0;
  double FEuclidDistance = 0;
};
