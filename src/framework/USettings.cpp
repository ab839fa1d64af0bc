/*
 * Holds model settings as typed fields but exchanges them as text: the property tables bind each
 * name to a getter that formats and a setter that parses. Setters mostly answer unusable text with
 * a warning and a default, some of them read from the ini store, while a few let EConvertError
 * escape. TSettings carries the shared fields and helpers, and the regression, scenario and
 * moving-average classes extend its table and set their own analysis letter. Years and excluded
 * years must be set before the number of included years, whose fallback is computed from them.
 * TSettingsComparison orders settings by their time stamps.
 */
#include "framework/USettings.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManagerBase.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"

namespace {

// The character at index i stands for rank i: '9' is 9, 'A' is 10 and 'T' is 29. That makes 30
// ranks, and a prefix of this text is the identity ranking.
constexpr const char* kRankPositions = "0123456789ABCDEFGHIJKLMNOPQRST";

std::string IniValue(const std::string& aKey) { return TIniObject::Instance().getValue(aKey); }

// Shortens silently, and the limit counts bytes. It suits free text; lists go through
// LimitedCommaText instead.
std::string Cut(const std::string& aText) {
  return aText.size() > kMaxShortText ? aText.substr(0, kMaxShortText) : aText;
}

// A sorted list also drops duplicates, so adding the same year twice keeps one entry. An unsorted
// list keeps the given order and any repeats.
std::unique_ptr<TStringList> NewList(bool aSorted) {
  auto list = std::make_unique<TStringList>();
  if (aSorted) {
    list->SetSorted(true);
    list->SetDuplicates(dupIgnore);
  }
  return list;
}

// Throws instead of cutting, because a cut list would lose items or end in a mutilated name. The
// length includes the commas and any quotes of the comma text.
std::string LimitedCommaText(const TStringList& aList, const char* aError) {
  std::string text = aList.CommaText();
  if (text.size() > kMaxShortText) throw std::runtime_error(aError);
  return text;
}

std::string IntText(int aValue) { return std::to_string(aValue); }

// A whole number of 64 bits at most; EConvertError for any other text.
long long RequireWhole(const std::string& aText) {
  long long v = 0;
  if (!TryStrToIntFixed(aText, v)) throw EConvertError("'" + aText + "' is not a valid integer value");
  return v;
}

// A 32-bit integer: a wider one is no value of the setting, never cut to one.
int RequireInteger(const std::string& aText) {
  // The range is tested on the 64-bit value before the cast, so "3000000000" raises the error
  // instead of turning into some other int.
  const long long v = RequireWhole(aText);
  if (v < INT32_MIN || v > INT32_MAX) throw EConvertError("'" + aText + "' is not a valid integer value");
  return static_cast<int>(v);
}

double RequireNumber(const std::string& aText) {
  double v = 0;
  if (!TryStrToFloatFixed(aText, v)) throw EConvertError("'" + aText + "' is not a valid floating point value");
  return v;
}

}  // namespace

// --- TSettings -------------------------------------------------------------------------------

const TPropertyTable& TSettings::ClassProperties() {
  using T = TSettings;
  // Built once, on first use, on top of the inherited properties. Every entry is a String
  // property, so numbers and enumerations also pass through the text setters and their checks.
  // NumInclYears stands after the years and ExcludedYears, so filling in table order has its
  // fallback's inputs ready.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TResult::ClassProperties())
      .String("TargetYear", &T::GetTargetYear, &T::SetTargetYear)
      .String("StartYear", &T::GetStartYear, &T::SetStartYear)
      .String("EndYear", &T::GetEndYear, &T::SetEndYear)
      .String("ExcludedYears", &T::GetExcludedYears, &T::SetExcludedYears)
      .String("TrendModelType", &T::GetTrendModelType, &T::SetTrendModelType)
      .String("TimetrendSignificanceLevel", &T::GetTimetrendSignificanceLevel,
              &T::SetTimetrendSignificanceLevel)
      .String("TransformType", &T::GetTransformType, &T::SetTransformType)
      .String("YearOffset", &T::GetYearOffset, &T::SetYearOffset)
      .String("OrderOfTimetrend", &T::GetOrderOfTimetrend, &T::SetOrderOfTimetrend)
      .String("NumInclYears", &T::GetNumInclYears, &T::SetNumInclYears)
      .String("Username", &T::GetUsername, &T::SetUsername)
      .String("Description", &T::GetDescription, &T::SetDescription)
      .String("Timestamp", &T::GetTimestamp, &T::SetTimestamp)
      .Build();
  return table;
}

// The excluded years start as an empty list; the "1900" placeholder appears only once
// SetExcludedYears has run. Construction itself fails with EConvertError when the ini default for
// the significance level is no number.
TSettings::TSettings() : FExcludedYears(NewList(true)) {
  FTableName = "MODEL_SETTINGS";
  FAnalysis = "N";
  FUsername = Cut(platform::UserName());
  FTimetrendSignificanceLevel = IniNumber("DefaultTimetrendSignificanceLevel");
}

TSettings::~TSettings() = default;

int TSettings::CurrentYear() {
  // year_month_day converts only from a time point in whole days, hence the floor before the year
  // is taken.
  const auto day = std::chrono::floor<std::chrono::days>(Now());
  return static_cast<int>(std::chrono::year_month_day(day).year());
}

bool TSettings::ReadNumber(const std::string& aText, double& aValue) {
  return TryStrToFloatFixed(aText, aValue);
}

// Writes aValue only on success, so a failed read leaves the caller's variable or field as it was.
// Text that is a number but wider than 32 bits counts as a failure, not as a value to truncate.
bool TSettings::ReadInteger(const std::string& aText, int& aValue) {
  long long v = 0;
  if (!TryStrToIntFixed(aText, v) || v < INT32_MIN || v > INT32_MAX) return false;
  aValue = static_cast<int>(v);
  return true;
}

// Both limits are inclusive. Keeping stored years within them also keeps the subtraction in
// SetNumInclYears small.
bool TSettings::ReadYear(const std::string& aText, int& aValue) {
  int year = 0;
  if (!ReadInteger(aText, year) || year < kFirstSaneYear || year > kLastSaneYear) return false;
  aValue = year;
  return true;
}

// Unreadable text and a number outside the inclusive range end the same way: one warning, then
// aDefault. MinObs given "-1" with a lower bound of 0 therefore becomes 10. The default is
// returned without being tested against the range.
int TSettings::CheckedInteger(const std::string& aText, const std::string& aName, int aLowest, int aHighest,
                              int aDefault) const {
  int v = 0;
  if (ReadInteger(aText, v) && v >= aLowest && v <= aHighest) return v;
  FormatUserMessage(aName);
  return aDefault;
}

// Raises EConvertError when the ini text is no number, so a setter that falls back to this value
// can still fail, leaving its field unchanged.
double TSettings::IniNumber(const std::string& aKey) { return RequireNumber(IniValue(aKey)); }

std::string TSettings::NumberText(double aValue) { return FloatToStrGeneral(aValue); }

// The warning identifies the settings by area, crop and dekad, so those fields have to be filled
// before the text setters run, or the message names the wrong record.
void TSettings::FormatUserMessage(const std::string& aSettingName) const {
  GetUserMessage().setText("Invalid value detected for " + aSettingName + " for area " +
                               IntText(FNutsCode) + ", crop " + IntText(FStatCropNo) + ", dekad " +
                               IntText(FDecade) + " - default assumed.",
                           umtWarning);
}

// The identifying fields are copied first because the setters below may warn and put them in the
// message. Most other values travel as text through getter and setter and are thus validated
// again.
void TSettings::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TSettings>(aSource);
  FRunId = s.FRunId;
  FNutsCode = s.FNutsCode;
  FStatCropNo = s.FStatCropNo;
  FDecade = s.FDecade;
  FTargetYear = s.FTargetYear;
  SetANALYSIS(s.FAnalysis);
  // A year the source has not been given yet stays unset: it is no bad value to warn about.
  if (s.FStartYear == 0) FStartYear = 0;
  else SetStartYear(s.GetStartYear());
  if (s.FEndYear == 0) FEndYear = 0;
  else SetEndYear(s.GetEndYear());
  SetExcludedYears(s.GetExcludedYears());
  SetTrendModelType(s.GetTrendModelType());
  // Passing through text limits the copied level to 15 significant digits.
  SetTimetrendSignificanceLevel(s.GetTimetrendSignificanceLevel());
  SetTransformType(s.GetTransformType());
  SetYearOffset(s.GetYearOffset());
  SetOrderOfTimetrend(s.GetOrderOfTimetrend());
  FTimeStamp = s.FTimeStamp;
  FDescription = s.FDescription;
  FUsername = s.FUsername;
  // Comes after the years and the excluded years because an unusable count is recomputed from this
  // object's own copies of them.
  SetNumInclYears(s.GetNumInclYears());
}

// Overwrites whatever name is held, including one set through SetUsername, with the current
// platform user's name.
void TSettings::CheckUserName() { FUsername = Cut(platform::UserName()); }

// The base value is 4, or the number of forced indicators plus 3 for a regression, and a readable
// ini entry overrides either. Two forced indicators give 5, but an ini value of "10" makes it 10.
// The analysis letter can be changed by assignment, so the cast confirms the object's class before
// the indicator list is used.
int TSettings::GetNumOfRequiredObs() const {
  int result = 4;
  if (FAnalysis == "R")
    if (const auto* r = dynamic_cast<const TRegressionSettings*>(this))
      result = r->ForcedIndicatorList().Count() + 3;
  int fromIni = 0;
  // An ini text that is no 32-bit integer is ignored without a warning, and the computed value
  // stands.
  if (ReadInteger(IniValue("MinNumAvailYears"), fromIni)) result = fromIni;
  return result;
}

std::string TSettings::GetTargetYear() const { return IntText(FTargetYear); }

void TSettings::SetTargetYear(const std::string& aValue) {
  if (!ReadYear(aValue, FTargetYear)) {
    FormatUserMessage("TargetYear");
    FTargetYear = CurrentYear();
  }
}

std::string TSettings::GetStartYear() const { return IntText(FStartYear); }

// The fallbacks of start and end year together span 15 years: in 2024 they are 2009 and 2023, and
// 2023 - 2009 + 1 = 15. The two setters do not compare the years with each other.
void TSettings::SetStartYear(const std::string& aValue) {
  if (!ReadYear(aValue, FStartYear)) {
    FormatUserMessage("StartYear");
    FStartYear = CurrentYear() - 15;
  }
}

std::string TSettings::GetEndYear() const { return IntText(FEndYear); }

void TSettings::SetEndYear(const std::string& aValue) {
  if (!ReadYear(aValue, FEndYear)) {
    FormatUserMessage("EndYear");
    FEndYear = CurrentYear() - 1;
  }
}

// Once SetExcludedYears has run, "no excluded years" reads as "1900", not as empty text. A list
// too long for the limit throws.
std::string TSettings::GetExcludedYears() const {
  return LimitedCommaText(*FExcludedYears, "Too many excluded years!");
}

// Replaces the whole list. Empty items are skipped silently, bad ones are dropped with a single
// warning however many there are, and the good years are kept. "1995,abc,1990" warns once and
// leaves 1990,1995.
void TSettings::SetExcludedYears(const std::string& aValue) {
  TStringList items;
  items.SetCommaText(aValue);
  FExcludedYears->Clear();
  bool rejected = false;
  for (int i = 0; i < items.Count(); ++i) {
    int year = 0;
    if (items[i].empty()) continue;
    if (ReadYear(items[i], year))
      FExcludedYears->Add(IntText(year));
    else
      rejected = true;
  }
  if (rejected) FormatUserMessage("ExcludedYears");
  // "1900" is the placeholder for no exclusions and may not stand beside real years: "1900,1995"
  // ends as 1995 alone. An empty list gets the placeholder back below.
  const int none = FExcludedYears->IndexOf("1900");
  if (none >= 0 && FExcludedYears->Count() > 1) FExcludedYears->Delete(none);
  if (FExcludedYears->Count() == 0) FExcludedYears->Add("1900");
}

std::string TSettings::GetTrendModelType() const {
  return TGeneralModelHelper::TrendModelTypeToStr(FTrendModelType);
}

// The default comes from the ini store and is converted inside the handler, so an ini text that
// does not convert either lets the exception leave the setter, with the field unchanged.
void TSettings::SetTrendModelType(const std::string& aValue) {
  try {
    FTrendModelType = TGeneralModelHelper::StrToTrendModelType(aValue);
  } catch (const std::exception&) {
    FormatUserMessage("TrendModelType");
    FTrendModelType = TGeneralModelHelper::StrToTrendModelType(IniValue("TrendModelType"));
  }
}

std::string TSettings::GetTimetrendSignificanceLevel() const {
  return NumberText(FTimetrendSignificanceLevel);
}

// Accepts 0 and 0.25 themselves, unlike SetTermSignificanceLevel. The ini default is not held to
// this range.
void TSettings::SetTimetrendSignificanceLevel(const std::string& aValue) {
  double v = 0;
  if (ReadNumber(aValue, v) && v >= 0 && v <= 0.25) {
    FTimetrendSignificanceLevel = v;
    return;
  }
  FormatUserMessage("TimetrendSignificanceLevel");
  FTimetrendSignificanceLevel = IniNumber("DefaultTimetrendSignificanceLevel");
}

std::string TSettings::GetTransformType() const {
  return TGeneralModelHelper::TransformTypeToStr(FTransformType);
}

void TSettings::SetTransformType(const std::string& aValue) {
  try {
    FTransformType = TGeneralModelHelper::StrToTransformType(aValue);
  } catch (const std::exception&) {
    FormatUserMessage("TransformType");
    FTransformType = tfNone;
  }
}

std::string TSettings::GetYearOffset() const { return IntText(FYearOffset); }

// The lower bound is 0 rather than kFirstSaneYear, so an offset of zero is accepted; 1965 is used
// for anything unreadable or out of range.
void TSettings::SetYearOffset(const std::string& aValue) {
  FYearOffset = CheckedInteger(aValue, "YearOffset", 0, kLastSaneYear, 1965);
}

std::string TSettings::GetOrderOfTimetrend() const { return IntText(FOrderOfTimetrend); }

// Any 32-bit integer is accepted, negative ones included; only unreadable text leads to the
// warning and 0.
void TSettings::SetOrderOfTimetrend(const std::string& aValue) {
  if (!ReadInteger(aValue, FOrderOfTimetrend)) {
    FormatUserMessage("OrderOfTimetrend");
    FOrderOfTimetrend = 0;
  }
}

std::string TSettings::GetNumInclYears() const { return IntText(FNumInclYears); }

// A usable count is stored as given, without comparing it with the years. Otherwise the count is
// the length of the period less the excluded years: 2000 to 2010 with 2003 and 2005 excluded gives
// 11 - 2 = 9.
void TSettings::SetNumInclYears(const std::string& aValue) {
  int count = 0;
  if (ReadInteger(aValue, count) && count >= 0 && count <= kMostSaneYears) {
    FNumInclYears = count;
    return;
  }
  FormatUserMessage("NumInclYears");
  // The years are sane or still 0 (their writers see to it), so this cannot overflow; a year not
  // yet set can make the period longer than any of sane years.
  count = FEndYear - FStartYear + 1;
  // The "1900" entry means nothing is excluded, so it must not be subtracted as if it were a year.
  if (FExcludedYears->IndexOf("1900") < 0) count -= FExcludedYears->Count();
  // The lower clamp covers an end year before the start year, such as an end still 0 with start
  // 2010, where the difference is -2009 and the result becomes 0.
  FNumInclYears = std::clamp(count, 0, kMostSaneYears);
}

void TSettings::SetUsername(const std::string& aValue) { FUsername = Cut(aValue); }

// Kept as text and not checked here; it is converted to a time only when settings are compared.
void TSettings::SetTimestamp(const std::string& aValue) { FTimeStamp = Cut(aValue); }

// --- TRegressionSettings ---------------------------------------------------------------------

const TPropertyTable& TRegressionSettings::ClassProperties() {
  using T = TRegressionSettings;
  // The two NumberOf... properties are derived from the list lengths. Their setters do nothing but
  // must exist: without one the property would not be writable, and setting it by name would raise
  // EPropertyError instead of being ignored.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TSettings::ClassProperties())
      .String("FreeIndicators", &T::GetFreeIndicators, &T::SetFreeIndicators)
      .String("ForcedIndicators", &T::GetForcedIndicators, &T::SetForcedIndicators)
      .String("ModelingMethod", &T::GetModelingMethod, &T::SetModelingMethod)
      .String("ModelOrdering", &T::GetModelOrdering, &T::SetModelOrdering)
      .String("BestModelSelection", &T::GetBestModelSelection, &T::SetBestModelSelection)
      .String("DisplayFilterSign", &T::GetDisplayFilterSign, &T::SetDisplayFilterSign)
      .String("DisplayFilterSignificance", &T::GetDisplayFilterSignificance,
              &T::SetDisplayFilterSignificance)
      .String("TermSignificanceLevel", &T::GetTermSignificanceLevel, &T::SetTermSignificanceLevel)
      .String("StatsToDisplay", &T::GetStatsToDisplay, &T::SetStatsToDisplay)
      .String("MaxVifMeasure", &T::GetMaxVifMeasure, &T::SetMaxVifMeasure)
      .String("MaxNumFreeIndicators", &T::GetMaxNumFreeIndicators, &T::SetMaxNumFreeIndicators)
      .String("MaxNumModelsInSubset", &T::GetMaxNumModelsInSubset, &T::SetMaxNumModelsInSubset)
      .String("SignsOfIndicators", &T::GetSignsOfIndicators, &T::SetSignsOfIndicators)
      .String("RanksOfIndicators", &T::GetRanksOfIndicators, &T::SetRanksOfIndicators)
      .String("NumberOfFreeIndicators", &T::GetNumberOfFreeIndicators,
              [](T&, const std::string&) {})
      .String("NumberOfForcedIndicators", &T::GetNumberOfForcedIndicators,
              [](T&, const std::string&) {})
      .String("CalibrationMode", &T::GetCalibrationMode, &T::SetCalibrationMode)
      .Build();
  return table;
}

// The base constructor has already set the letter "N", which is replaced here. The three lists are
// unsorted, so they keep the order in which their entries are given.
TRegressionSettings::TRegressionSettings()
    : FFreeIndicators(NewList(false)), FForcedIndicators(NewList(false)), FStatsToDisplay(NewList(false)) {
  FAnalysis = "R";
}

int TRegressionSettings::GetNumberOfIndicators() const {
  return FFreeIndicators->Count() + FForcedIndicators->Count();
}

std::string TRegressionSettings::GetFreeIndicators() const {
  return LimitedCommaText(*FFreeIndicators, "Too many free indicators with too long names!");
}

void TRegressionSettings::SetFreeIndicators(const std::string& aValue) { FFreeIndicators->SetCommaText(aValue); }

std::string TRegressionSettings::GetForcedIndicators() const {
  return LimitedCommaText(*FForcedIndicators, "Too many forced indicators with too long names!");
}

void TRegressionSettings::SetForcedIndicators(const std::string& aValue) {
  FForcedIndicators->SetCommaText(aValue);
}

std::string TRegressionSettings::GetModelingMethod() const {
  return TRegrModelHelper::RegressionMethodToStr(FModelingMethod);
}

void TRegressionSettings::SetModelingMethod(const std::string& aValue) {
  try {
    FModelingMethod = TRegrModelHelper::StrToRegressionMethod(aValue);
  } catch (const std::exception&) {
    FormatUserMessage("ModelingMethod");
    FModelingMethod = rmSingleFree;
  }
}

// The refused values are -4 to -7, -9, -11 and -12, along with text that is no integer; every
// other integer passes. So "-8" stays -8, while "-9" warns and becomes 3.
int TRegressionSettings::OrderingFromText(const std::string& aValue, const std::string& aName) const {
  int v = 0;
  const bool namesNoOrdering = !ReadInteger(aValue, v) || (v >= -7 && v <= -4) || v == -9 || v == -11 || v == -12;
  if (!namesNoOrdering) return v;
  FormatUserMessage(aName);
  return 3;
}

std::string TRegressionSettings::GetModelOrdering() const { return IntText(FModelOrdering); }

void TRegressionSettings::SetModelOrdering(const std::string& aValue) {
  FModelOrdering = OrderingFromText(aValue, "ModelOrdering");
}

std::string TRegressionSettings::GetBestModelSelection() const { return IntText(FBestModelSelection); }

void TRegressionSettings::SetBestModelSelection(const std::string& aValue) {
  // The warning says "ModelSelection", not the property's name, which matters when tracing a
  // message back to its setting.
  FBestModelSelection = OrderingFromText(aValue, "ModelSelection");
}

// Shared by both display filters. The caller supplies the label for the warning, and these labels
// differ from the property names, for example "IndicatorsWithWrongSign" for DisplayFilterSign.
TDisplayFilterType TRegressionSettings::FilterFromText(const std::string& aValue,
                                                       const std::string& aName) const {
  try {
    return TGeneralModelHelper::StrToDisplayFilterType(aValue);
  } catch (const std::exception&) {
    FormatUserMessage(aName);
    return dfHighlight;
  }
}

std::string TRegressionSettings::GetDisplayFilterSign() const {
  return TGeneralModelHelper::DisplayFilterTypeToStr(FDisplayFilterSign);
}

void TRegressionSettings::SetDisplayFilterSign(const std::string& aValue) {
  FDisplayFilterSign = FilterFromText(aValue, "IndicatorsWithWrongSign");
}

std::string TRegressionSettings::GetDisplayFilterSignificance() const {
  return TGeneralModelHelper::DisplayFilterTypeToStr(FDisplayFilterSignificance);
}

void TRegressionSettings::SetDisplayFilterSignificance(const std::string& aValue) {
  FDisplayFilterSignificance = FilterFromText(aValue, "TermsWithNoSignificance");
}

std::string TRegressionSettings::GetTermSignificanceLevel() const {
  return NumberText(FHighlightSignificanceLevel);
}

// Both ends are excluded: 0 and 0.25 are refused and replaced by the ini default.
void TRegressionSettings::SetTermSignificanceLevel(const std::string& aValue) {
  double v = 0;
  if (ReadNumber(aValue, v) && v > 0 && v < 0.25) {
    FHighlightSignificanceLevel = v;
    return;
  }
  FormatUserMessage("TermSignificanceLevel");
  FHighlightSignificanceLevel = IniNumber("DefaultTermSignificanceLevel");
}

// Not bound by kMaxShortText, so unlike the indicator getters it does not throw for a long list.
std::string TRegressionSettings::GetStatsToDisplay() const { return FStatsToDisplay->CommaText(); }

void TRegressionSettings::SetStatsToDisplay(const std::string& aValue) { FStatsToDisplay->SetCommaText(aValue); }

std::string TRegressionSettings::GetMaxVifMeasure() const { return NumberText(FMaxVifMeasure); }

// There is no upper limit; only negative or unreadable values fall back to the ini value.
void TRegressionSettings::SetMaxVifMeasure(const std::string& aValue) {
  double v = 0;
  if (ReadNumber(aValue, v) && v >= 0) {
    FMaxVifMeasure = v;
    return;
  }
  FormatUserMessage("MaxVifMeasure");
  FMaxVifMeasure = IniNumber("MaxVifMeasure");
}

std::string TRegressionSettings::GetMaxNumFreeIndicators() const { return IntText(FMaxNumFreeIndicators); }

void TRegressionSettings::SetMaxNumFreeIndicators(const std::string& aValue) {
  FMaxNumFreeIndicators = CheckedInteger(aValue, "MaxNumFreeIndicators", 0, kMostIndicators, 4);
}

std::string TRegressionSettings::GetMaxNumModelsInSubset() const { return IntText(FMaxNumModelsInSubset); }

void TRegressionSettings::SetMaxNumModelsInSubset(const std::string& aValue) {
  FMaxNumModelsInSubset = CheckedInteger(aValue, "MaxNumModelsInSubset", 0, kMostModelsPerSize, 5);
}

// The stored form is 'S' followed by '+', '-' or '0' characters. The 'S' is optional on input, so
// a stored text can be set again without doubling it. "+-0" becomes "S+-0", and empty text becomes
// "S".
void TRegressionSettings::SetSignsOfIndicators(const std::string& aValue) {
  const std::string signs = (!aValue.empty() && aValue[0] == 'S') ? aValue.substr(1) : aValue;
  if (signs.find_first_not_of("+-0") != std::string::npos) {
    FormatUserMessage("SignsOfIndicators");
    // The replacement keeps the number of positions: "S+x" has two characters after the 'S' and
    // becomes "S00".
    FSignsOfIndicators = Cut("S" + std::string(signs.size(), '0'));
    return;
  }
  FSignsOfIndicators = Cut("S" + signs);
}

// The stored form is '#' followed by n different characters whose ranks all lie below n, that is,
// a permutation of 0 to n - 1. The '#' is optional on input, and empty text is stored as "#".
void TRegressionSettings::SetRanksOfIndicators(const std::string& aValue) {
  std::string ranks = (!aValue.empty() && aValue[0] == '#') ? aValue.substr(1) : aValue;
  std::size_t n = ranks.size();
  // Up to nine ranks without a '0' are taken as counted from 1, and a leading 0 completes the
  // permutation: "213" becomes "0213", stored as "#0213". Without it the highest rank would equal
  // n and fail the check below.
  if (n >= 1 && n <= 9 && ranks.find('0') == std::string::npos) {
    ranks = "0" + ranks;
    ++n;
  }
  bool valid = true;
  std::string seen;
  for (std::size_t i = 0; i < n && valid; ++i) {
    const char c = ranks[i];
    std::size_t position = 0;
    if (n <= 10) {
      // With at most ten ranks only digits can occur, so another character raises an error rather
      // than leading to the default ranking. The stored ranks are then unchanged.
      if (c < '0' || c > '9') throw EConvertError("'" + std::string(1, c) + "' is not a valid integer value");
      position = static_cast<std::size_t>(c - '0');
    } else {
      if (c >= '0' && c <= '9') {
        position = static_cast<std::size_t>(c - '0');
      } else {
        // Subtracting 55 continues the digits: 'A' is 65 and gives 10, 'T' is 84 and gives 29. A
        // negative result is mapped to n, which the range check refuses, since converting it to an
        // unsigned type would give a huge number.
        const int letter = static_cast<unsigned char>(c) - 55;
        position = letter < 0 ? n : static_cast<std::size_t>(letter);
      }
    }
    // With n characters, all below n and none repeated, every rank must occur exactly once, so no
    // further check is needed.
    if (position >= n || seen.find(c) != std::string::npos) valid = false;
    seen += c;
  }
  if (!valid) {
    FormatUserMessage("RanksOfIndicators");
    // The identity ranking uses n after any leading 0 was added: "115" is checked as "0115", fails
    // on the repeated 1 and becomes "#0123". Beyond 30 ranks only the 30 available characters are
    // written.
    FRanksOfIndicators = "#" + std::string(kRankPositions).substr(0, std::min<std::size_t>(n, 30));
    return;
  }
  FRanksOfIndicators = Cut("#" + ranks);
}

std::string TRegressionSettings::GetNumberOfFreeIndicators() const { return IntText(FFreeIndicators->Count()); }

std::string TRegressionSettings::GetNumberOfForcedIndicators() const {
  return IntText(FForcedIndicators->Count());
}

std::string TRegressionSettings::GetCalibrationMode() const { return IntText(FCalibrationMode); }

// There is no default and no warning: text that is no 32-bit integer raises EConvertError and the
// old mode stays.
void TRegressionSettings::SetCalibrationMode(const std::string& aValue) {
  FCalibrationMode = RequireInteger(aValue);
}

// --- TScenarioSettings -----------------------------------------------------------------------

const TPropertyTable& TScenarioSettings::ClassProperties() {
  using T = TScenarioSettings;
  // Starts from the TSettings table, not the regression one, so the common properties come first
  // and no indicator ranks or signs are among them.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TSettings::ClassProperties())
      .String("IncludedIndicators", &T::GetIncludedIndicators, &T::SetIncludedIndicators)
      .String("MinPCompCount", &T::GetMinPCompCount, &T::SetMinPCompCount)
      .String("MinExplVariance", &T::GetMinExplVariance, &T::SetMinExplVariance)
      .String("CutOffD1", &T::GetCutOffD1, &T::SetCutOffD1)
      .String("MinSimYears", &T::GetMinSimYears, &T::SetMinSimYears)
      .String("MinObs", &T::GetMinObs, &T::SetMinObs)
      .Build();
  return table;
}

TScenarioSettings::TScenarioSettings() : FIncludedIndicators(NewList(false)) { FAnalysis = "S"; }

std::string TScenarioSettings::GetIncludedIndicators() const { return FIncludedIndicators->CommaText(); }

void TScenarioSettings::SetIncludedIndicators(const std::string& aValue) {
  FIncludedIndicators->SetCommaText(aValue);
}

std::string TScenarioSettings::GetMinPCompCount() const { return IntText(FMinPCompCount); }

void TScenarioSettings::SetMinPCompCount(const std::string& aValue) {
  FMinPCompCount = CheckedInteger(aValue, "MinPCompCount", 0, kMostIndicators, 2);
}

std::string TScenarioSettings::GetMinExplVariance() const { return NumberText(FMinExplVariance); }

// As with SetCutOffD1, any number is accepted without a range check, and text that is no number
// raises EConvertError instead of giving a default.
void TScenarioSettings::SetMinExplVariance(const std::string& aValue) { FMinExplVariance = RequireNumber(aValue); }

std::string TScenarioSettings::GetCutOffD1() const { return NumberText(FCutoffD1); }

void TScenarioSettings::SetCutOffD1(const std::string& aValue) { FCutoffD1 = RequireNumber(aValue); }

std::string TScenarioSettings::GetMinSimYears() const { return IntText(FMinSimYears); }

void TScenarioSettings::SetMinSimYears(const std::string& aValue) {
  FMinSimYears = CheckedInteger(aValue, "MinSimYears", 0, kMostSaneYears, 2);
}

std::string TScenarioSettings::GetMinObs() const { return IntText(FMinObs); }

// Zero is a valid minimum and is kept; unreadable, negative or too large values become 10 with a
// warning.
void TScenarioSettings::SetMinObs(const std::string& aValue) {
  FMinObs = CheckedInteger(aValue, "MinObs", 0, kMostSaneYears, 10);
}

// --- TMovingAvgSettings ----------------------------------------------------------------------

const TPropertyTable& TMovingAvgSettings::ClassProperties() {
  using T = TMovingAvgSettings;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TSettings::ClassProperties())
      .String("WindowSize", &T::GetWindowSize, &T::SetWindowSize)
      .String("MinNumYearsWithData", &T::GetMinNumYearsWithData, &T::SetMinNumYearsWithData)
      .String("MinNumWindows", &T::GetMinNumWindows, &T::SetMinNumWindows)
      .Build();
  return table;
}

TMovingAvgSettings::TMovingAvgSettings() { FAnalysis = "M"; }

std::string TMovingAvgSettings::GetWindowSize() const { return IntText(FWindowSize); }

// A text that is no integer is an error here, not a default.
int TMovingAvgSettings::CountFromText(const std::string& aValue, const std::string& aName) const {
  // Called only for its exception; the value is parsed again below. It tests for 64 bits, so
  // "5000000000" passes here and ends as 3 with a warning, as "2" does, while "abc" raises
  // EConvertError.
  RequireWhole(aValue);
  return CheckedInteger(aValue, aName, 3, kMostSaneYears, 3);
}

void TMovingAvgSettings::SetWindowSize(const std::string& aValue) { FWindowSize = CountFromText(aValue, "WindowSize"); }

std::string TMovingAvgSettings::GetMinNumYearsWithData() const { return IntText(FMinNumYearsWithData); }

void TMovingAvgSettings::SetMinNumYearsWithData(const std::string& aValue) {
  FMinNumYearsWithData = CountFromText(aValue, "MinNumYearsWithData");
}

std::string TMovingAvgSettings::GetMinNumWindows() const { return IntText(FMinNumWindows); }

void TMovingAvgSettings::SetMinNumWindows(const std::string& aValue) {
  FMinNumWindows = CountFromText(aValue, "MinNumWindows");
}

// --- TSettingsComparison ---------------------------------------------------------------------

int TSettingsComparison::compare(TObject* aObject1, TObject* aObject2) const {
  const auto* s1 = dynamic_cast<const TSettings*>(aObject1);
  const auto* s2 = dynamic_cast<const TSettings*>(aObject2);
  // A null pointer or an object of another class makes the pair count as equal, so no time stamp
  // is read from it.
  if (s1 == nullptr || s2 == nullptr) return 0;
  // The stamps are compared as times because the order of their texts need not be the order in
  // time.
  const TDateTime t1 = TSettingsManagerBase::StrToDatetime(s1->GetTimestamp());
  const TDateTime t2 = TSettingsManagerBase::StrToDatetime(s2->GetTimestamp());
  // The earlier stamp gives -1, so an ascending sort puts the oldest settings first; equal stamps
  // give 0.
  return t1 < t2 ? -1 : (t1 > t2 ? 1 : 0);
}
