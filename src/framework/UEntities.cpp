/*
 * Gives the entities their property tables, copying and text forms. Each ClassProperties binds
 * column names to typed getters and setters and extends the table of its base class. The plain
 * entities copy through CheckedCast, which demands the right class, while the savable family tests
 * with dynamic_cast and passes a foreign source to the base Assign. CheckTableName has to run
 * before a savable row is written, because it settles the table name and, for a run, renews the
 * stamp. Compares and GetParamList then serve to recognise a row and to find it again.
 */
#include "framework/UEntities.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "framework/UModelHelpers.h"
#include "framework/USettingsManagerBase.h"

bool IsValidIndicatorCode(std::string_view aCode) {
  // The empty test is needed because all_of is true for an empty range. The explicit ASCII ranges
  // keep the outcome independent of the locale: "AB_1-x" passes, while "A B", "A'B" and accented
  // letters fail.
  return !aCode.empty() && std::all_of(aCode.begin(), aCode.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

namespace {

// %n of the texts below: two decimals with '.', no thousands separator.
std::string N(double aValue) {
  char buf[64];
  // to_chars ignores the locale, so the decimal sign cannot turn into a comma: 3.14159 gives
  // "3.14" and 2 gives "2.00".
  const auto res = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::fixed, 2);
  // to_chars writes no terminating zero, so the string is built from the start of the buffer up to
  // the returned end pointer.
  return std::string(buf, res.ptr);
}

std::string D(int aValue) { return std::to_string(aValue); }

// Tells the savable rows whether their table name is only a placeholder to be replaced. The match
// is exact, so "dummy" counts as a real name.
bool IsDummyTableName(const std::string& aName) { return aName.empty() || aName == "DUMMY"; }

}  // namespace

// --- TNutsArea ---------------------------------------------------------------------------------

const TPropertyTable& TNutsArea::ClassProperties() {
  using T = TNutsArea;
  // Built once, on the first call, and shared by all objects of the class. Passing the base table
  // first puts inherited properties ahead of these, and the order of the calls is the column
  // order, so moving a line moves a column.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("NutsCode", &T::GetNutsCode, &T::SetNutsCode)
      .String("NutsName", &T::GetNutsName, &T::SetNutsName)
      .Integer("NutsLevel", &T::GetNutsLevel, &T::SetNutsLevel)
      .String("ParentCode", &T::GetParentCode, &T::SetParentCode)
      .String("RegCode", &T::GetRegCode, &T::SetRegCode)
      .Build();
  return table;
}

// The cast comes before the first write, so a source of the wrong class leaves this object
// unchanged. A field added to the class has to be added here too, or copies lose it silently.
void TNutsArea::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TNutsArea>(aSource);
  FNutsCode = s.FNutsCode;
  FNutsName = s.FNutsName;
  FNutsLevel = s.FNutsLevel;
  FParentCode = s.FParentCode;
  FRegCode = s.FRegCode;
}

std::string TNutsArea::ToString() const { return "NutsArea( NutsCode=" + D(FNutsCode) + " )"; }

// --- TStatCrop ---------------------------------------------------------------------------------

const TPropertyTable& TStatCrop::ClassProperties() {
  using T = TStatCrop;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("StatCropNo", &T::GetStatCropNo, &T::SetStatCropNo)
      .String("StatCropName", &T::GetStatCropName, &T::SetStatCropName)
      .Build();
  return table;
}

void TStatCrop::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TStatCrop>(aSource);
  FStatCropNo = s.FStatCropNo;
  FStatCropName = s.FStatCropName;
}

std::string TStatCrop::ToString() const { return "StatCrop( StatCropNo=" + D(FStatCropNo) + " )"; }

// --- TIndicator --------------------------------------------------------------------------------

const TPropertyTable& TIndicator::ClassProperties() {
  using T = TIndicator;
  // Rank and sign are registered as SmallInt to match their one-byte accessors, which hold -128 to
  // 127.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .String("IndicatorCode", &T::GetIndicatorCode, &T::SetIndicatorCode)
      .String("IndicatorName", &T::GetIndicatorName, &T::SetIndicatorName)
      .SmallInt("IndicatorRank", &T::GetIndicatorRank, &T::SetIndicatorRank)
      .SmallInt("DesiredSign", &T::GetDesiredSign, &T::SetDesiredSign)
      .Build();
  return table;
}

void TIndicator::assignIndicatorName(const TStringList* aIndicatorNames) {
  // The code is set first as the fallback, so each early way out still leaves a name. With code
  // "TW" and a line "TW=Total weight" the name becomes "Total weight"; without such a line it
  // stays "TW". A name set earlier is overwritten in either case.
  FIndicatorName = FIndicatorCode;
  if (aIndicatorNames == nullptr || aIndicatorNames->Empty()) return;
  // A negative index means that no line carries this name, so ValueFromIndex is asked only for a
  // line that was found.
  const int line = aIndicatorNames->IndexOfName(FIndicatorCode);
  if (line >= 0) FIndicatorName = aIndicatorNames->ValueFromIndex(line);
}

std::string TIndicator::ToString() const {
  return "IndicatorValue( IndicatorCode=" + FIndicatorCode + ", IndicatorName=" + FIndicatorName + " )";
}

// --- TIndicatorValue ---------------------------------------------------------------------------

const TPropertyTable& TIndicatorValue::ClassProperties() {
  using T = TIndicatorValue;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("NutsCode", &T::GetNutsCode, &T::SetNutsCode)
      .Integer("StatCropNo", &T::GetStatCropNo, &T::SetStatCropNo)
      .String("IndicatorCode", &T::GetIndicatorCode, &T::SetIndicatorCode)
      .Integer("Decade", &T::GetDecade, &T::SetDecade)
      .Integer("Included", &T::GetIncluded, &T::SetIncluded)
      .Integer("Year", &T::GetYear, &T::SetYear)
      .Float("IndicatorValue", &T::GetIndicatorValue, &T::SetIndicatorValue)
      .Build();
  return table;
}

// Included is copied along with the value and its keys, although the text form below leaves it
// out.
void TIndicatorValue::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TIndicatorValue>(aSource);
  FNutsCode = s.FNutsCode;
  FStatCropNo = s.FStatCropNo;
  FIndicatorCode = s.FIndicatorCode;
  FDecade = s.FDecade;
  FIncluded = s.FIncluded;
  FYear = s.FYear;
  FIndicatorValue = s.FIndicatorValue;
}

std::string TIndicatorValue::ToString() const {
  // Decade is printed under the label DekadInYear, and the value is rounded to two decimals, so
  // 0.004 shows as 0.00 and small differences cannot be seen in this text.
  return "IndicatorValue( NutsCode=" + D(FNutsCode) + ", StatCropNo=" + D(FStatCropNo) +
         ", IndicatorCode=" + FIndicatorCode + ", DekadInYear=" + D(FDecade) + ", Year=" + D(FYear) +
         ", IndicatorValue=" + N(FIndicatorValue) + " )";
}

// --- TCropStatistic ----------------------------------------------------------------------------

TCropStatistic::TCropStatistic() : FOfficialYield(MissingValue) {}

// NutsCode is registered as text here, whereas the region and indicator value entities hold it as
// an integer. The registered kind has to agree with the types of the accessors.
const TPropertyTable& TCropStatistic::ClassProperties() {
  using T = TCropStatistic;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("StatCropNo", &T::GetStatCropNo, &T::SetStatCropNo)
      .String("NutsCode", &T::GetNutsCode, &T::SetNutsCode)
      .Integer("Included", &T::GetIncluded, &T::SetIncluded)
      .Integer("Year", &T::GetYear, &T::SetYear)
      .Float("CultivatedArea", &T::GetCultivatedArea, &T::SetCultivatedArea)
      .Float("OfficialYield", &T::GetOfficialYield, &T::SetOfficialYield)
      .Build();
  return table;
}

// The yield is copied as it stands, so a missing value in the source stays missing in the copy.
void TCropStatistic::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TCropStatistic>(aSource);
  FStatCropNo = s.FStatCropNo;
  FNutsCode = s.FNutsCode;
  FIncluded = s.FIncluded;
  FYear = s.FYear;
  FCultivatedArea = s.FCultivatedArea;
  FOfficialYield = s.FOfficialYield;
}

std::string TCropStatistic::ToString() const {
  // A missing yield gets no special wording: the marker value itself is formatted like any other
  // number.
  return "CropStatistic( StatCropNo=" + D(FStatCropNo) + ", NutsCode=" + FNutsCode + ", Year=" + D(FYear) +
         ", CultivatedArea=" + N(FCultivatedArea) + ", OfficialYield=" + N(FOfficialYield) + " )";
}

// --- TIndicatorDataAvailability ----------------------------------------------------------------

const TPropertyTable& TIndicatorDataAvailability::ClassProperties() {
  using T = TIndicatorDataAvailability;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .String("NutsCode", &T::GetNutsCode, &T::SetNutsCode)
      .Integer("StatCropNo", &T::GetStatCropNo, &T::SetStatCropNo)
      .String("IndicatorCode", &T::GetIndicatorCode, &T::SetIndicatorCode)
      .String("IndicatorName", &T::GetIndicatorName, &T::SetIndicatorName)
      .Integer("DekadInYear", &T::GetDekadInYear, &T::SetDekadInYear)
      .Integer("StartYear", &T::GetStartYear, &T::SetStartYear)
      .Integer("EndYear", &T::GetEndYear, &T::SetEndYear)
      .Integer("NumYears", &T::GetNumYears, &T::SetNumYears)
      .Build();
  return table;
}

// IndicatorName is copied as stored and not looked up again from the code, so a name assigned
// earlier survives the copy.
void TIndicatorDataAvailability::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TIndicatorDataAvailability>(aSource);
  FNutsCode = s.FNutsCode;
  FStatCropNo = s.FStatCropNo;
  FIndicatorCode = s.FIndicatorCode;
  FIndicatorName = s.FIndicatorName;
  FDekadInYear = s.FDekadInYear;
  FStartYear = s.FStartYear;
  FEndYear = s.FEndYear;
  FNumYears = s.FNumYears;
}

std::string TIndicatorDataAvailability::ToString() const {
  return "IndicatorDataAvailability( NutsCode=" + FNutsCode + ", StatCropNo=" + D(FStatCropNo) +
         ", IndicatorCode=" + FIndicatorCode + ", DekadInYear=" + D(FDekadInYear) + ", StartYear=" +
         D(FStartYear) + ", EndYear=" + D(FEndYear) + ", NumYears=" + D(FNumYears) + " )";
}

// --- TCropStatsAvailability --------------------------------------------------------------------

const TPropertyTable& TCropStatsAvailability::ClassProperties() {
  using T = TCropStatsAvailability;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .String("NutsCode", &T::GetNutsCode, &T::SetNutsCode)
      .Integer("StatCropNo", &T::GetStatCropNo, &T::SetStatCropNo)
      .Integer("StartYear", &T::GetStartYear, &T::SetStartYear)
      .Integer("EndYear", &T::GetEndYear, &T::SetEndYear)
      .Integer("NumYears", &T::GetNumYears, &T::SetNumYears)
      .Build();
  return table;
}

// NumYears is taken over rather than worked out from the two years, as the range may have gaps:
// 2000 to 2010 with 9 years of data stays 9, not 11.
void TCropStatsAvailability::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TCropStatsAvailability>(aSource);
  FNutsCode = s.FNutsCode;
  FStatCropNo = s.FStatCropNo;
  FStartYear = s.FStartYear;
  FEndYear = s.FEndYear;
  FNumYears = s.FNumYears;
}

std::string TCropStatsAvailability::ToString() const {
  return "CropStatsAvailability( NutsCode=" + FNutsCode + ", StatCropNo=" + D(FStatCropNo) +
         ", StartYear=" + D(FStartYear) + ", EndYear=" + D(FEndYear) + ", NumYears=" + D(FNumYears) + " )";
}

// --- TCropCalendar -----------------------------------------------------------------------------

const TPropertyTable& TCropCalendar::ClassProperties() {
  using T = TCropCalendar;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("StatCropNo", &T::GetStatCropNo, &T::SetStatCropNo)
      .String("NutsCode", &T::GetNutsCode, &T::SetNutsCode)
      .Integer("Sowing", &T::GetSowing, &T::SetSowing)
      .Integer("Flowering", &T::GetFlowering, &T::SetFlowering)
      .Integer("Maturity", &T::GetMaturity, &T::SetMaturity)
      .Build();
  return table;
}

// The three dekads are copied without any check of their order, so a calendar with sowing after
// maturity passes through unchanged.
void TCropCalendar::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TCropCalendar>(aSource);
  FStatCropNo = s.FStatCropNo;
  FNutsCode = s.FNutsCode;
  FSowing = s.FSowing;
  FFlowering = s.FFlowering;
  FMaturity = s.FMaturity;
}

// --- TStatRegionExclusion ----------------------------------------------------------------------

const TPropertyTable& TStatRegionExclusion::ClassProperties() {
  using T = TStatRegionExclusion;
  // This class defines no Assign of its own, so the table describes its columns but gives it no
  // field-by-field copy.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("NutsCode", &T::GetNutsCode, &T::SetNutsCode)
      .Integer("StatCropNo", &T::GetStatCropNo, &T::SetStatCropNo)
      .Integer("Year", &T::GetYear, &T::SetYear)
      .String("Reason", &T::GetReason, &T::SetReason)
      .Build();
  return table;
}

// --- TSavable ----------------------------------------------------------------------------------

const TPropertyTable& TSavable::ClassProperties() {
  using T = TSavable;
  // Only the run identifier is a property. The table name is kept out, so it never appears among
  // the columns of a derived row.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("RUN_ID", &T::GetRUN_ID, &T::SetRUN_ID)
      .Build();
  return table;
}

// The empty bodies let a derived row override just the steps it needs, and callers can run each
// step on any savable row without testing its class.
void TSavable::CopyProps(const TSavable&) {}

void TSavable::CheckTableName() {}

bool TSavable::Compares(const TSavable&) const { return true; }

// Used by rows that are found by their run alone, such as the forecasted yield, which does not
// override it. The number travels as text next to the name of its type.
std::unique_ptr<TAggregationList> TSavable::GetParamList() const {
  auto list = std::make_unique<TAggregationList>();
  list->add(new TSqlParameter("RunId", D(FRunId), "Integer"));
  return list;
}

// --- TResult -----------------------------------------------------------------------------------

const TPropertyTable& TResult::ClassProperties() {
  using T = TResult;
  // Starting from the table of TSavable puts RUN_ID ahead of these five columns.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TSavable::ClassProperties())
      .Integer("NUTS_CODE", &T::GetNUTS_CODE, &T::SetNUTS_CODE)
      .Integer("STAT_CROP_NO", &T::GetSTAT_CROP_NO, &T::SetSTAT_CROP_NO)
      .Integer("DECADE", &T::GetDECADE, &T::SetDECADE)
      .String("ANALYSIS", &T::GetANALYSIS, &T::SetANALYSIS)
      .Integer("TARGET_YEAR", &T::GetTARGET_YEAR, &T::SetTARGET_YEAR)
      .Build();
  return table;
}

void TResult::SetANALYSIS(const std::string& aValue) {
  // "N" is dropped silently: after "R", writing "N" leaves "R", and on a new object it leaves the
  // empty string. Any other text is stored unchecked, an empty one included.
  if (aValue != "N") FAnalysis = aValue;
}

void TResult::CopyProps(const TSavable& aSource) {
  // The run identifier is taken before the class is tested, so a savable row of another family
  // still passes on its run. The table name is not copied at all.
  FRunId = aSource.GetRUN_ID();
  if (const auto* s = dynamic_cast<const TResult*>(&aSource)) {
    FNutsCode = s->FNutsCode;
    FStatCropNo = s->FStatCropNo;
    FTargetYear = s->FTargetYear;
    FDecade = s->FDecade;
    // Goes through the writer so that the rule for "N" also holds when copying.
    SetANALYSIS(s->FAnalysis);
  }
}

// Replaces the inherited list instead of extending it, so RunId is absent and a result is found by
// what it describes, whichever run saved it. The target year goes under the name "Year", which the
// query text has to use.
std::unique_ptr<TAggregationList> TResult::GetParamList() const {
  auto list = std::make_unique<TAggregationList>();
  list->add(new TSqlParameter("NutsCode", D(FNutsCode), "Integer"));
  list->add(new TSqlParameter("StatCropNo", D(FStatCropNo), "Integer"));
  list->add(new TSqlParameter("Year", D(FTargetYear), "Integer"));
  list->add(new TSqlParameter("Decade", D(FDecade), "Integer"));
  list->add(new TSqlParameter("Analysis", FAnalysis, "String"));
  return list;
}

// --- TForecastRun ------------------------------------------------------------------------------

TForecastRun::TForecastRun() { FTableName = "RUN"; }

// Chained through TResult, the columns run from RUN_ID over the five result columns to RUN_CODE
// last.
const TPropertyTable& TForecastRun::ClassProperties() {
  using T = TForecastRun;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TResult::ClassProperties())
      .Record("RUN_CODE", "TSQLTimeStamp", &T::GetRUN_CODE, &T::SetRUN_CODE)
      .Build();
  return table;
}

void TForecastRun::Assign(const TPersistentObject& aSource) {
  // The test is for TResult, not for TForecastRun, so a plain result can also fill a run; the
  // stamp of this object then stays as it was.
  const auto* result = dynamic_cast<const TResult*>(&aSource);
  if (result == nullptr) {
    TPersistentObject::Assign(aSource);
    return;
  }
  CopyProps(*result);
  if (const auto* run = dynamic_cast<const TForecastRun*>(result)) FRunCode = run->FRunCode;
}

void TForecastRun::CheckTableName() {
  if (IsDummyTableName(FTableName)) FTableName = "RUN";
  // Outside the condition on purpose of effect: a table name set by the caller is kept, but the
  // stamp is replaced even then, so a RUN_CODE copied or set earlier does not outlast this call.
  FRunCode = TSettingsManagerBase::GetRunCode();
}

// A row of another class gives false instead of raising an error, so mixed lists can be searched.
// Two runs for the same crop, region, year and dekad match even when their RUN_ID differs.
bool TForecastRun::Compares(const TSavable& aSavable) const {
  const auto* other = dynamic_cast<const TForecastRun*>(&aSavable);
  return other != nullptr && other->FStatCropNo == FStatCropNo && other->FNutsCode == FNutsCode &&
         other->FTargetYear == FTargetYear && other->FDecade == FDecade;
}

std::string TForecastRun::ToString() const {
  // The region code appears under the label FRegMapId. The analysis letter and the stamp are not
  // part of the text.
  return "ForecastRun( FRegMapId=" + D(FNutsCode) + ", FStatCropNo=" + D(FStatCropNo) + ", FTargetYear=" +
         D(FTargetYear) + ", FDecade=" + D(FDecade) + ", FRunId=" + D(FRunId) + " )";
}

// --- TForecastedNutsYield ----------------------------------------------------------------------

TForecastedNutsYield::TForecastedNutsYield() : FForecastedYield(MissingValue) {
  // This name is neither empty nor "DUMMY", so CheckTableName leaves it alone; the fallback there
  // applies only after the name has been cleared or set to the placeholder.
  FTableName = "FOREYIELD_HIS_REGION";
}

// Extends TSavable directly, so a row consists of RUN_ID and the yield, and region, crop and year
// are reached only through the run.
const TPropertyTable& TForecastedNutsYield::ClassProperties() {
  using T = TForecastedNutsYield;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TSavable::ClassProperties())
      .Float("FORECASTED_YIELD", &T::GetFORECASTED_YIELD, &T::SetFORECASTED_YIELD)
      .Build();
  return table;
}

void TForecastedNutsYield::Assign(const TPersistentObject& aSource) {
  // Unlike CopyProps, this also takes over the run identifier, so the copy belongs to the same run
  // as its source.
  const auto* s = dynamic_cast<const TForecastedNutsYield*>(&aSource);
  if (s == nullptr) {
    TPersistentObject::Assign(aSource);
    return;
  }
  FRunId = s->FRunId;
  FForecastedYield = s->FForecastedYield;
}

void TForecastedNutsYield::CheckTableName() {
  if (IsDummyTableName(FTableName)) FTableName = "FORECASTED_NUTS_YIELD";
}

void TForecastedNutsYield::CopyProps(const TSavable& aSource) {
  // The run identifier of the target is kept, so a new yield can be put into a row that already
  // belongs to a run. A source of another class changes nothing.
  if (const auto* s = dynamic_cast<const TForecastedNutsYield*>(&aSource)) FForecastedYield = s->FForecastedYield;
}

bool TForecastedNutsYield::Compares(const TSavable& aSavable) const {
  const auto& other = CheckedCast<const TForecastedNutsYield>(aSavable);
  // A tolerance is used because yields may differ slightly after storage: 5.2500 and 5.2504 match,
  // 5.250 and 5.252 do not. The run identifiers play no part, so equal yields of different runs
  // match too.
  return std::fabs(other.FForecastedYield - FForecastedYield) < 0.001;
}

std::string TForecastedNutsYield::ToString() const {
  return "ForecastedNutsYield( FRunId=" + D(FRunId) + ", FForecastedYield=" + N(FForecastedYield) + " )";
}
