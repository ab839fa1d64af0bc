#pragma once
// The domain entities: the objects into which the database broker turns result rows and from
// which it takes the parameters of writing statements. Their properties, in the order given,
// are their columns, the base class's first. Accessors are named Get<Property>/Set<Property>.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/UCollection.h"
#include "framework/UPersistentObject.h"
#include "framework/USqlTimeStamp.h"
#include "framework/UStringList.h"

// A region (NUTS area).
class TNutsArea : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TNutsArea)
 public:
  void Assign(const TPersistentObject& aSource) override;
  std::string ToString() const override;

  int GetNutsCode() const { return FNutsCode; }
  void SetNutsCode(int aValue) { FNutsCode = aValue; }
  const std::string& GetNutsName() const { return FNutsName; }
  void SetNutsName(const std::string& aValue) { FNutsName = aValue; }
  int GetNutsLevel() const { return FNutsLevel; }
  void SetNutsLevel(int aValue) { FNutsLevel = aValue; }
  const std::string& GetParentCode() const { return FParentCode; }
  void SetParentCode(const std::string& aValue) { FParentCode = aValue; }
  const std::string& GetRegCode() const { return FRegCode; }
  void SetRegCode(const std::string& aValue) { FRegCode = aValue; }

 private:
  int FNutsCode = 0;
  std::string FNutsName;
  int FNutsLevel = 0;
  std::string FParentCode;
  std::string FRegCode;
};

// A statistical crop.
class TStatCrop : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TStatCrop)
 public:
  void Assign(const TPersistentObject& aSource) override;
  std::string ToString() const override;

  int GetStatCropNo() const { return FStatCropNo; }
  void SetStatCropNo(int aValue) { FStatCropNo = aValue; }
  const std::string& GetStatCropName() const { return FStatCropName; }
  void SetStatCropName(const std::string& aValue) { FStatCropName = aValue; }

 private:
  int FStatCropNo = 0;
  std::string FStatCropName;
};

// Whether aCode is an indicator code as the program makes them: letters, digits, '_' and '-'
// only, not empty. Codes stand in query text within quotes, so nothing else may pass.
bool IsValidIndicatorCode(std::string_view aCode);

// A crop indicator. It has no Assign of its own and so cannot be copied.
class TIndicator : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TIndicator)
 public:
  std::string ToString() const override;
  // IndicatorName becomes IndicatorCode, or the value of the line named like the code (without
  // regard to case) when aIndicatorNames is given and has one.
  void assignIndicatorName(const TStringList* aIndicatorNames);

  const std::string& GetIndicatorCode() const { return FIndicatorCode; }
  void SetIndicatorCode(const std::string& aValue) { FIndicatorCode = aValue; }
  const std::string& GetIndicatorName() const { return FIndicatorName; }
  void SetIndicatorName(const std::string& aValue) { FIndicatorName = aValue; }
  std::int8_t GetIndicatorRank() const { return FIndicatorRank; }
  void SetIndicatorRank(std::int8_t aValue) { FIndicatorRank = aValue; }
  std::int8_t GetDesiredSign() const { return FDesiredSign; }
  void SetDesiredSign(std::int8_t aValue) { FDesiredSign = aValue; }

 private:
  std::string FIndicatorCode;
  std::string FIndicatorName;
  std::int8_t FIndicatorRank = 0;
  std::int8_t FDesiredSign = 0;
};

// One value of an indicator (Decade: the dekad in the year, 1 to 36).
class TIndicatorValue : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TIndicatorValue)
 public:
  void Assign(const TPersistentObject& aSource) override;
  std::string ToString() const override;

  int GetNutsCode() const { return FNutsCode; }
  void SetNutsCode(int aValue) { FNutsCode = aValue; }
  int GetStatCropNo() const { return FStatCropNo; }
  void SetStatCropNo(int aValue) { FStatCropNo = aValue; }
  const std::string& GetIndicatorCode() const { return FIndicatorCode; }
  void SetIndicatorCode(const std::string& aValue) { FIndicatorCode = aValue; }
  int GetDecade() const { return FDecade; }
  void SetDecade(int aValue) { FDecade = aValue; }
  int GetIncluded() const { return FIncluded; }
  void SetIncluded(int aValue) { FIncluded = aValue; }
  int GetYear() const { return FYear; }
  void SetYear(int aValue) { FYear = aValue; }
  double GetIndicatorValue() const { return FIndicatorValue; }
  void SetIndicatorValue(double aValue) { FIndicatorValue = aValue; }

 private:
  int FNutsCode = 0;
  int FStatCropNo = 0;
  std::string FIndicatorCode;
  int FDecade = 0;
  int FIncluded = 0;
  int FYear = 0;
  double FIndicatorValue = 0;
};

// The official statistics of a crop in a region and year. OfficialYield starts at the missing
// value, so a null yield in the database stays missing.
class TCropStatistic : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TCropStatistic)
 public:
  TCropStatistic();
  void Assign(const TPersistentObject& aSource) override;
  std::string ToString() const override;

  int GetStatCropNo() const { return FStatCropNo; }
  void SetStatCropNo(int aValue) { FStatCropNo = aValue; }
  const std::string& GetNutsCode() const { return FNutsCode; }
  void SetNutsCode(const std::string& aValue) { FNutsCode = aValue; }
  int GetIncluded() const { return FIncluded; }
  void SetIncluded(int aValue) { FIncluded = aValue; }
  int GetYear() const { return FYear; }
  void SetYear(int aValue) { FYear = aValue; }
  double GetCultivatedArea() const { return FCultivatedArea; }
  void SetCultivatedArea(double aValue) { FCultivatedArea = aValue; }
  double GetOfficialYield() const { return FOfficialYield; }
  void SetOfficialYield(double aValue) { FOfficialYield = aValue; }

 private:
  int FStatCropNo = 0;
  std::string FNutsCode;
  int FIncluded = 0;
  int FYear = 0;
  double FCultivatedArea = 0;
  double FOfficialYield;
};

// The years with data of an indicator.
class TIndicatorDataAvailability : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TIndicatorDataAvailability)
 public:
  void Assign(const TPersistentObject& aSource) override;
  std::string ToString() const override;

  const std::string& GetNutsCode() const { return FNutsCode; }
  void SetNutsCode(const std::string& aValue) { FNutsCode = aValue; }
  int GetStatCropNo() const { return FStatCropNo; }
  void SetStatCropNo(int aValue) { FStatCropNo = aValue; }
  const std::string& GetIndicatorCode() const { return FIndicatorCode; }
  void SetIndicatorCode(const std::string& aValue) { FIndicatorCode = aValue; }
  const std::string& GetIndicatorName() const { return FIndicatorName; }
  void SetIndicatorName(const std::string& aValue) { FIndicatorName = aValue; }
  int GetDekadInYear() const { return FDekadInYear; }
  void SetDekadInYear(int aValue) { FDekadInYear = aValue; }
  int GetStartYear() const { return FStartYear; }
  void SetStartYear(int aValue) { FStartYear = aValue; }
  int GetEndYear() const { return FEndYear; }
  void SetEndYear(int aValue) { FEndYear = aValue; }
  int GetNumYears() const { return FNumYears; }
  void SetNumYears(int aValue) { FNumYears = aValue; }

 private:
  std::string FNutsCode;
  int FStatCropNo = 0;
  std::string FIndicatorCode;
  std::string FIndicatorName;
  int FDekadInYear = 0;
  int FStartYear = 0;
  int FEndYear = 0;
  int FNumYears = 0;
};

// The years with crop statistics.
class TCropStatsAvailability : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TCropStatsAvailability)
 public:
  void Assign(const TPersistentObject& aSource) override;
  std::string ToString() const override;

  const std::string& GetNutsCode() const { return FNutsCode; }
  void SetNutsCode(const std::string& aValue) { FNutsCode = aValue; }
  int GetStatCropNo() const { return FStatCropNo; }
  void SetStatCropNo(int aValue) { FStatCropNo = aValue; }
  int GetStartYear() const { return FStartYear; }
  void SetStartYear(int aValue) { FStartYear = aValue; }
  int GetEndYear() const { return FEndYear; }
  void SetEndYear(int aValue) { FEndYear = aValue; }
  int GetNumYears() const { return FNumYears; }
  void SetNumYears(int aValue) { FNumYears = aValue; }

 private:
  std::string FNutsCode;
  int FStatCropNo = 0;
  int FStartYear = 0;
  int FEndYear = 0;
  int FNumYears = 0;
};

// The sowing, flowering and maturity dekads of a crop in a region.
class TCropCalendar : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TCropCalendar)
 public:
  void Assign(const TPersistentObject& aSource) override;

  int GetStatCropNo() const { return FStatCropNo; }
  void SetStatCropNo(int aValue) { FStatCropNo = aValue; }
  const std::string& GetNutsCode() const { return FNutsCode; }
  void SetNutsCode(const std::string& aValue) { FNutsCode = aValue; }
  int GetSowing() const { return FSowing; }
  void SetSowing(int aValue) { FSowing = aValue; }
  int GetFlowering() const { return FFlowering; }
  void SetFlowering(int aValue) { FFlowering = aValue; }
  int GetMaturity() const { return FMaturity; }
  void SetMaturity(int aValue) { FMaturity = aValue; }

 private:
  int FStatCropNo = 0;
  std::string FNutsCode;
  int FSowing = 0;
  int FFlowering = 0;
  int FMaturity = 0;
};

// An excluded year of a region and crop with its reason.
class TStatRegionExclusion : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TStatRegionExclusion)
 public:
  int GetNutsCode() const { return FNutsCode; }
  void SetNutsCode(int aValue) { FNutsCode = aValue; }
  int GetStatCropNo() const { return FStatCropNo; }
  void SetStatCropNo(int aValue) { FStatCropNo = aValue; }
  int GetYear() const { return FYear; }
  void SetYear(int aValue) { FYear = aValue; }
  const std::string& GetReason() const { return FReason; }
  void SetReason(const std::string& aValue) { FReason = aValue; }

 private:
  int FNutsCode = 0;
  int FStatCropNo = 0;
  int FYear = 0;
  std::string FReason;
};

// A row saved for a run: it knows its table and carries the run identifier RUN_ID.
class TSavable : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TSavable)
 public:
  // Copies the saved fields from a row of the same family; here nothing.
  virtual void CopyProps(const TSavable& aSource);
  // Settles the table name just before the row is written; here nothing changes.
  virtual void CheckTableName();
  // Whether two rows describe the same item; here always true.
  virtual bool Compares(const TSavable& aSavable) const;
  // The key parameters with which a query finds the rows of the record; here "RunId".
  virtual std::unique_ptr<TAggregationList> GetParamList() const;

  const std::string& GetTableName() const { return FTableName; }
  void SetTableName(const std::string& aTableName) { FTableName = aTableName; }
  int GetRUN_ID() const { return FRunId; }
  void SetRUN_ID(int aValue) { FRunId = aValue; }

 protected:
  std::string FTableName;
  int FRunId = 0;
};

// A saved analysis of a region, crop and dekad.
class TResult : public TSavable {
  KORVANA_PERSISTENT_CLASS(TResult)
 public:
  // RUN_ID; from a TResult also NUTS_CODE, STAT_CROP_NO, TARGET_YEAR, DECADE and ANALYSIS
  // (through its writer).
  void CopyProps(const TSavable& aSource) override;
  // "NutsCode", "StatCropNo", "Year" (the target year), "Decade", "Analysis".
  std::unique_ptr<TAggregationList> GetParamList() const override;

  int GetNUTS_CODE() const { return FNutsCode; }
  void SetNUTS_CODE(int aValue) { FNutsCode = aValue; }
  int GetSTAT_CROP_NO() const { return FStatCropNo; }
  void SetSTAT_CROP_NO(int aValue) { FStatCropNo = aValue; }
  int GetDECADE() const { return FDecade; }
  void SetDECADE(int aValue) { FDecade = aValue; }
  // The analysis letter R, S or M; writing "N" leaves the former letter in place.
  const std::string& GetANALYSIS() const { return FAnalysis; }
  void SetANALYSIS(const std::string& aValue);
  int GetTARGET_YEAR() const { return FTargetYear; }
  void SetTARGET_YEAR(int aValue) { FTargetYear = aValue; }

 protected:
  int FNutsCode = 0;
  int FStatCropNo = 0;
  int FDecade = 0;
  std::string FAnalysis;
  int FTargetYear = 0;
};

// The row of table RUN; RUN_CODE is the time stamp of the run.
class TForecastRun : public TResult {
  KORVANA_PERSISTENT_CLASS(TForecastRun)
 public:
  TForecastRun();
  // From a TResult: CopyProps, and from a TForecastRun also RUN_CODE; another class raises
  // the conversion error.
  void Assign(const TPersistentObject& aSource) override;
  // An empty or "DUMMY" table name becomes "RUN"; RUN_CODE is renewed in every case.
  void CheckTableName() override;
  // Same crop, region, target year and dekad (analysis, run identifier and stamp not compared).
  bool Compares(const TSavable& aSavable) const override;
  std::string ToString() const override;

  const TSQLTimeStamp& GetRUN_CODE() const { return FRunCode; }
  void SetRUN_CODE(const TSQLTimeStamp& aValue) { FRunCode = aValue; }

 private:
  TSQLTimeStamp FRunCode;
};

// The forecasted yield of a run.
class TForecastedNutsYield : public TSavable {
  KORVANA_PERSISTENT_CLASS(TForecastedNutsYield)
 public:
  TForecastedNutsYield();
  // From a TForecastedNutsYield: RUN_ID and FORECASTED_YIELD; another class raises the
  // conversion error.
  void Assign(const TPersistentObject& aSource) override;
  // An empty or "DUMMY" table name becomes "FORECASTED_NUTS_YIELD".
  void CheckTableName() override;
  // Copies FORECASTED_YIELD (not RUN_ID) from a TForecastedNutsYield.
  void CopyProps(const TSavable& aSource) override;
  // aSavable must be a TForecastedNutsYield (else EInvalidCast); true when the yields differ by
  // less than 0.001.
  bool Compares(const TSavable& aSavable) const override;
  std::string ToString() const override;

  double GetFORECASTED_YIELD() const { return FForecastedYield; }
  void SetFORECASTED_YIELD(double aValue) { FForecastedYield = aValue; }

 private:
  double FForecastedYield;
};
