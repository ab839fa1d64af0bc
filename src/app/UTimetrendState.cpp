/*
 * Holds the trend page's values as plain data, recomputes the fit when they change and copies the
 * results to the shared settings. A handler first stores the new value; once Activate has run,
 * those that affect the fit go on to AdaptTimetrendInfo, which queries the yields, fits the trends
 * and fills the chart, the window table and the selected trend. Before that, handlers change only
 * this object. The year boxes and the excluded years feed the queries, the counts and the fit
 * alike, so they must be up to date before a recomputation. Settings and messages let the rest of
 * the program follow the change.
 */
#include "app/UTimetrendState.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "analysis/UGraphHelper.h"
#include "analysis/USignificance.h"
#include "framework/UFixedFormat.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "framework/USqlTimeStamp.h"
#include "framework/UUserMessage.h"

namespace {

// Used when no readable offset is given and whenever the transform is not logarithmic. With 1965
// the year 1975 is fitted and drawn at x = 10.
constexpr int kDefaultOffset = 1965;
constexpr const char* kTooFewYears = "The number of yield observations is insufficient";

int CurrentYear() {
  // A calendar date is built from whole days, so the time of day is cut off first.
  const auto day = std::chrono::floor<std::chrono::days>(Now());
  return static_cast<int>(std::chrono::year_month_day(day).year());
}

std::string Ini(const std::string& aKey) { return TIniObject::Instance().getValue(aKey); }

// On text that is no integer aValue stays untouched, so a caller can preload its default and
// ignore the result.
bool ReadInt(const std::string& aText, int& aValue) {
  long long v = 0;
  if (!TryStrToIntFixed(aText, v)) return false;
  aValue = static_cast<int>(v);
  return true;
}

TSettings& Current() { return TSettingsManager::Instance().Settings(); }

void Tell(const std::string& aText, TUserMessageType aType) { GetUserMessage().setText(aText, aType); }

TStringList CommaList(const std::string& aText) {
  TStringList list;
  list.SetDelimiter(',');
  list.SetQuoteChar(' ');
  list.SetStrictDelimiter(true);
  list.SetDelimitedText(aText);
  // Runs backwards because Delete shifts the later items; the indices still to be visited stay
  // valid. "1990,,1995" ends as two items.
  for (int i = list.Count() - 1; i >= 0; --i)
    if (list[i].empty()) list.Delete(i);
  return list;
}

}  // namespace

// --- database -------------------------------------------------------------------------------------

namespace {

// The parameters both queries share, as name=value lines. The first and last year are added by
// CropStatistics alone.
TStringList QueryParams(int aNutsCode, int aStatCropNo, const std::string& aExcludedYears) {
  TStringList params;
  params.Add("NutsCode=" + std::to_string(aNutsCode));
  params.Add("StatCropNo=" + std::to_string(aStatCropNo));
  params.Add("ExcludedYears=" + aExcludedYears);
  return params;
}

}  // namespace

std::vector<TTrendYieldRow> TDatabaseTimetrendSource::CropStatistics(int aNutsCode, int aStatCropNo, int aFirst,
                                                                     int aLast, const std::string& aExcludedYears) {
  TStringList params = QueryParams(aNutsCode, aStatCropNo, aExcludedYears);
  // Each insertion goes to the front, so the final order is StartYear, EndYear, NutsCode,
  // StatCropNo, ExcludedYears.
  params.Insert(0, "EndYear=" + std::to_string(aLast));
  params.Insert(0, "StartYear=" + std::to_string(aFirst));
  const auto rows =
      IniDatabaseBroker().GetObjects(TCropStatistic::ClassType(), ".\\Queries\\CropStatistics.sql", &params);
  std::vector<TTrendYieldRow> result;
  // The object list counts from 1, hence the inclusive upper bound.
  for (int i = 1; i <= rows->size(); ++i) {
    const auto* row = rows->getItemAs<TCropStatistic>(i);
    result.push_back({row->GetYear(), row->GetIncluded(), row->GetOfficialYield()});
  }
  return result;
}

std::optional<TCropStatsSpan> TDatabaseTimetrendSource::CropStatsAvailability(int aNutsCode, int aStatCropNo,
                                                                              const std::string& aExcludedYears) {
  const TStringList params = QueryParams(aNutsCode, aStatCropNo, aExcludedYears);
  const auto rows = IniDatabaseBroker().GetObjects(TCropStatsAvailability::ClassType(),
                                                   ".\\Queries\\CropStatsAvailability.sql", &params);
  // No row means no availability is known: AdaptComboBoxes raises on it, while GetNumIncludedYears
  // keeps the count it already had.
  if (rows->size() < 1) return std::nullopt;
  const auto* row = rows->getItemAs<TCropStatsAvailability>(1);
  return TCropStatsSpan{row->GetStartYear(), row->GetEndYear(), row->GetNumYears()};
}

// --- small parts ---------------------------------------------------------------------------------

int TYearBox::Selected(int aDefault) const {
  // Without a selection, or with an index outside the list, the default is returned instead of
  // reading past the years.
  return ItemIndex >= 0 && ItemIndex < Count() ? Years[ItemIndex] : aDefault;
}

int TYearBox::IndexOf(int aYear) const {
  const auto it = std::find(Years.begin(), Years.end(), aYear);
  return it == Years.end() ? -1 : static_cast<int>(it - Years.begin());
}

// A year that is not in the box leaves the selection as it was.
bool TYearBox::Select(int aYear) {
  const int index = IndexOf(aYear);
  if (index < 0) return false;
  ItemIndex = index;
  return true;
}

void TTimetrendChart::Clear() {
  // The assignment below resets every member, so the scale is set aside: it follows the chosen
  // transform and outlives a single fit.
  const bool logarithmic = Logarithmic;
  *this = {};
  Logarithmic = logarithmic;
  Points.clear();
  LinearLine.clear();
  QuadraticLine.clear();
}

// --- creation -------------------------------------------------------------------------------------

TTimetrendState::TTimetrendState(quenlib::TTimeTrendProc aProc, std::unique_ptr<TTimetrendDataSource> aSource)
    : FProc(aProc), FSource(aSource ? std::move(aSource) : std::make_unique<TDatabaseTimetrendSource>()) {
  FExcludedYears.SetDelimiter(',');
  FExcludedYears.SetQuoteChar(' ');
  // 1900 is the placeholder for "no year excluded". It keeps the list handed to the queries from
  // being empty, and the year counts disregard it.
  FExcludedYears.Add("1900");
  const std::string level = Ini("DefaultTimetrendSignificanceLevel");
  if (!TryStrToFloatFixed(level, FSignificanceLevel))
    throw EConvertError("'" + level + "' is not a valid floating point value");
  // The text is set together with the number, so ResetOptions, which reads the same INI value,
  // finds it unchanged and runs no change handling for the significance.
  FSignificanceText = FormatFixed(FSignificanceLevel, 1, 3);
  // An absent or unreadable size leaves the member's initial value in place.
  ReadInt(Ini("ShrinkingWindowMinimumSize"), FMinimumWindowSize);
  FYearOffsetText = std::to_string(kDefaultOffset);
  ResetOptions();
  FRedrawGrid = true;
  ShowEmptyYearAxis();
}

// Before the first fit the year axis runs from 1975 to this year, labelled by the last two
// digits of its years (75, 80, ... 00, 05, ...).
void TTimetrendState::ShowEmptyYearAxis() {
  TTimetrendChart& c = FChart;
  c.TickStart = 75;
  // Ticks are counted from 1900, so 2024 becomes 124.
  c.TickEnd = CurrentYear() - 1900;
  c.TickOffset = 0;
  c.TickText = TGraphHelper::GetTickText(c.TickStart, c.TickEnd, 0);
  c.XLower = c.TickStart;
  c.XUpper = c.TickEnd;
}

TTimetrendState::~TTimetrendState() = default;

void TTimetrendState::ResetOptions() {
  // The old values are kept because ResetOptionControls overwrites them; comparing them afterwards
  // avoids a refit when the INI's options were already in use.
  const int model = FModelIndex, transform = FTransformIndex, offset = GetYearOffset();
  const double level = FSignificanceLevel;
  ResetOptionControls();
  if (!FActive) return;
  // The settings and the fit take the options the page shows now.
  WriteOptions();
  const bool changed = model != FModelIndex || transform != FTransformIndex || offset != GetYearOffset() ||
                       level != FSignificanceLevel;
  // Without a region there is nothing to fit. Reset relies on this by setting the code to 0 first.
  if (changed && FNutsCode != 0) AdaptTimetrendInfo(FNutsCode, FStatCropNo);
}

// Takes the options from the INI. ShowSignificance and ShowYearOffset run their change handlers
// when the text differs, so on an active page this method can itself cause a refit.
void TTimetrendState::ResetOptionControls() {
  FModelIndex = TGeneralModelHelper::StrToTrendModelType(Ini("TrendModelType"));
  double level = 0;
  const std::string text = Ini("DefaultTimetrendSignificanceLevel");
  if (!TryStrToFloatFixed(text, level)) throw EConvertError("'" + text + "' is not a valid floating point value");
  FSignificanceLevel = level;
  ShowSignificance(level);
  // The comparison relies on the order of the model types: the automatic ones start at
  // tmAutoUpToLinear.
  const bool automatic = FModelIndex >= tmAutoUpToLinear;
  FSignificanceVisible = automatic;
  FSignificanceEnabled = automatic;
  FTransformIndex = TGeneralModelHelper::StrToTransformType(Ini("TransformYear"));
  FOffsetEnabled = FTransformIndex == tfLogarithmic;
  FChart.Logarithmic = FTransformIndex == tfLogarithmic;
  int offset = kDefaultOffset;
  if (!ReadInt(Ini("YearOffset"), offset)) offset = kDefaultOffset;
  ShowYearOffset(std::to_string(offset));
}

void TTimetrendState::Activate() {
  // The options are written before the page becomes active, so the settings already match the page
  // when the first handler acts on them.
  WriteOptions();
  FActive = true;
}

// Stores the parsed values, not the raw edit texts: an offset typed as "19x5" is written as 1965.
void TTimetrendState::WriteOptions() {
  TSettings& s = Current();
  s.SetTrendModelType(TGeneralModelHelper::TrendModelTypeToStr(GetTrendModelType()));
  s.SetTransformType(TGeneralModelHelper::TransformTypeToStr(GetTransformType()));
  s.SetTimetrendSignificanceLevel(FloatToStrGeneral(FSignificanceLevel));
  s.SetYearOffset(std::to_string(GetYearOffset()));
}

void TTimetrendState::Adapt(int aNutsCode, int aStatCropNo) {
  FNutsCode = aNutsCode;
  FStatCropNo = aStatCropNo;
  // The boxes go first because the fit takes its first, last and target year from them.
  AdaptComboBoxes(aNutsCode, aStatCropNo);
  AdaptTimetrendInfo(aNutsCode, aStatCropNo);
}

// The page no longer shows a region: the next selection adapts it, also to the region it showed.
void TTimetrendState::Reset() {
  // The codes are zeroed before ClearPage, because ResetOptions at its end refits for any region
  // code other than 0.
  FNutsCode = 0;
  FStatCropNo = 0;
  ClearPage();
}

void TTimetrendState::ClearPage() {
  // The boxes are emptied before the options are reset, so the INI's offset is not limited by the
  // first year of the region shown before.
  FStartYearBox.Clear();
  FEndYearBox.Clear();
  FTargetYearBox.Clear();
  FNumYears = FNumYearsWithYields = FNumExcludedYears = 0;
  ResetTimetrendInfo();
  ResetExcludedYears();
  ResetOptions();
}

void TTimetrendState::ResetTimetrendInfo() {
  FWindowRows.clear();
  FSelection = {};
  FChart.Clear();
  // Clear keeps the scale, so it has to be set back to linear here. ClearPage then sets it from
  // the INI through ResetOptions.
  FChart.Logarithmic = false;
  FTestTrendText.clear();
}

// --- excluded years ---------------------------------------------------------------------------

std::string TTimetrendState::GetExcludedYears() {
  // Drops the placeholder once real years stand beside it: "1900,1990" becomes "1990", while a
  // lone "1900" stays. This changes the list itself, not only the returned text.
  while (FExcludedYears.Count() > 1 && FExcludedYears.IndexOf("1900") >= 0)
    FExcludedYears.Delete(FExcludedYears.IndexOf("1900"));
  if (FExcludedYears.Empty()) FExcludedYears.Add("1900");
  return FExcludedYears.DelimitedText();
}

std::string TTimetrendState::ExcludedYearsText() const {
  // Works on a copy, so reading the text leaves the list as it is.
  TStringList list = FExcludedYears;
  while (list.Count() > 1 && list.IndexOf("1900") >= 0) list.Delete(list.IndexOf("1900"));
  if (list.Empty()) list.Add("1900");
  return list.DelimitedText();
}

void TTimetrendState::ApplyTrendOptions(const TSettings& aSettings) {
  FModelIndex = aSettings.AsTrendModelType();
  const bool automatic = FModelIndex >= tmAutoUpToLinear;
  FSignificanceVisible = automatic;
  FSignificanceEnabled = automatic;
  SetSignificance(aSettings.AsTimetrendSignificanceLevel());
  SetTransformType(aSettings.AsTransformType());
  FChart.Logarithmic = aSettings.AsTransformType() == tfLogarithmic;
  // The offset comes last because SetYearOffset always runs its change handler; the refit this
  // causes on an active page then sees the other options as well.
  SetYearOffset(aSettings.AsYearOffset());
}

// An empty text leaves an empty list; ExcludedYearsForQueries or GetExcludedYears puts the
// placeholder back when the list is next needed as text.
void TTimetrendState::SetExcludedYears(const std::string& aSource) {
  FExcludedYears = CommaList(aSource);
  FExcludedYears.SetDelimiter(',');
  FExcludedYears.SetQuoteChar(' ');
  if (FExcludedYears.Count() > 1 && FExcludedYears.IndexOf("1900") >= 0)
    FExcludedYears.Delete(FExcludedYears.IndexOf("1900"));
}

void TTimetrendState::ResetExcludedYears() { SetExcludedYears("1900"); }

void TTimetrendState::DataViewAccepted(const std::string& aExcludedYears, int aNutsCode, int aStatCropNo) {
  // The list is taken over even on an inactive page, so later queries use it; only the settings,
  // the message and the refit wait for activation.
  SetExcludedYears(aExcludedYears);
  if (!FActive) return;
  TSettings& s = Current();
  s.SetExcludedYears(GetExcludedYears());
  // The count depends on the excluded years, so it is written after the list has been replaced.
  WriteNumInclYears();
  Send(UM_DataChanged);
  AdaptTimetrendInfo(aNutsCode, aStatCropNo);
  FNumExcludedYears = CalculateNumExcludedYears();
}

// Only guards against an empty list. Unlike GetExcludedYears it leaves a 1900 that stands beside
// other years.
std::string TTimetrendState::ExcludedYearsForQueries() {
  if (FExcludedYears.Empty()) FExcludedYears.Add("1900");
  return FExcludedYears.DelimitedText();
}

// Splits at each bar. "a|b|" gives "a" and "b", as nothing follows the last bar; "a||b" gives an
// empty middle part, and an empty text gives no parts.
std::vector<std::string> TTimetrendState::ProcessMessages(const std::string& aMsgStr) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = aMsgStr.find('|', start);
    if (bar == std::string::npos) {
      if (start < aMsgStr.size()) parts.push_back(aMsgStr.substr(start));
      return parts;
    }
    parts.push_back(aMsgStr.substr(start, bar - start));
    start = bar + 1;
  }
}

// --- year boxes and counts -------------------------------------------------------------------

void TTimetrendState::AdaptComboBoxes(int aNutsCode, int aStatCropNo) {
  // Without a region, or before activation, the page is emptied and no query runs.
  if (aNutsCode == 0 || !FActive) {
    ClearPage();
    return;
  }
  const auto span = FSource->CropStatsAvailability(aNutsCode, aStatCropNo, ExcludedYearsForQueries());
  if (!span)
    throw std::runtime_error("Unable to retrieve the availability of data for the area " +
                             std::to_string(aNutsCode) + " and crop no." + std::to_string(aStatCropNo));
  FStartYearBox.Clear();
  for (int y = span->StartYear; y <= span->EndYear; ++y) FStartYearBox.Years.push_back(y);
  // Both boxes offer the same years; selecting the first in one and the last in the other starts
  // with the whole available span.
  FEndYearBox = FStartYearBox;
  FStartYearBox.ItemIndex = FStartYearBox.Empty() ? -1 : 0;
  FEndYearBox.ItemIndex = FEndYearBox.Count() - 1;
  // Targets reach five years past the last year with statistics, but no further than next year. In
  // 2024, data up to 2015 offer 2016 to 2020, and data up to 2023 offer 2024 and 2025.
  RefillTargetYears(span->EndYear, std::min(span->EndYear + 5, CurrentYear() + 1));
  FNumYears = span->EndYear - span->StartYear + 1;
  FNumYearsWithYields = span->NumYears;
  // The years of the span without a counted yield: 1980 to 2010 with 28 yields gives 2010 - 1980 -
  // 28 + 1 = 3.
  FNumExcludedYears = span->EndYear - span->StartYear - span->NumYears + 1;
}

// Offers the years after aLastYear up to aUpTo and selects the first. If aUpTo is not later than
// aLastYear the box stays empty, and GetTargetYear falls back to the current year.
void TTimetrendState::RefillTargetYears(int aLastYear, int aUpTo) {
  FTargetYearBox.Clear();
  for (int y = aLastYear + 1; y <= aUpTo; ++y) FTargetYearBox.Years.push_back(y);
  FTargetYearBox.ItemIndex = FTargetYearBox.Empty() ? -1 : 0;
}

int TTimetrendState::CalculateNumExcludedYears() const {
  const int f = FStartYearBox.Empty() ? 1975 : FStartYearBox.Years.front();
  const int l = FEndYearBox.Empty() ? CurrentYear() - 1 : FEndYearBox.Years.back();
  const int s = GetStartYear(), e = GetEndYear();
  int outside = 0, holds1900 = 0, targets = 0;
  for (const std::string& item : FExcludedYears.ToVector()) {
    int year = 0;
    if (!ReadInt(item, year)) continue;
    // A listed year that the chosen span already cuts off would count twice, so it is taken off
    // again. With 1980 to 2010 available, 1985 to 2010 chosen, and 1982 and 1990 listed, the
    // result is 5 + 0 + 2 - 1 = 6.
    if ((year >= f && year < s) || (year > e && year <= l)) ++outside;
    if (year == 1900) holds1900 = 1;
    if (FTargetYearBox.IndexOf(year) >= 0) ++targets;
  }
  return (s - f) + (l - e) + FExcludedYears.Count() - outside - holds1900 - targets;
}

// The stored count holds for the full span without exclusions. For a narrower span, listed years
// or a stored count of 0 the database is asked again.
int TTimetrendState::GetNumIncludedYears(int aNutsCode, int aStatCropNo) {
  const int value = FNumYearsWithYields;
  if (aNutsCode == 0 || aStatCropNo == 0 || !FActive || FStartYearBox.Empty()) return value;
  const int firstAvailable = FStartYearBox.Years.front(), lastAvailable = FStartYearBox.Years.back();
  const int first = GetStartYear(), last = GetEndYear();
  // Years the analyst excluded count too, also when the span covers every available year.
  const bool excludes = FExcludedYears.Count() > 1 || (FExcludedYears.Count() == 1 && FExcludedYears[0] != "1900");
  if (!(first > firstAvailable || last < lastAvailable || value == 0 || excludes)) return value;
  ExcludedYearsForQueries();
  std::vector<int> years;
  for (const std::string& item : FExcludedYears.ToVector()) {
    int year = 0;
    if (ReadInt(item, year)) years.push_back(year);
  }
  // The availability query takes no first or last year, so the years cut off at either end are
  // passed as excluded. With 1980 to 2010 available, 1985 to 2008 chosen and 1990 listed, the list
  // is 1980 to 1984, 1990, 2009 and 2010.
  for (int y = firstAvailable; y < first; ++y) years.push_back(y);
  for (int y = last + 1; y <= lastAvailable; ++y) years.push_back(y);
  // A listed year can also lie outside the chosen span; sorting brings such duplicates together,
  // which std::unique needs to drop them.
  std::sort(years.begin(), years.end());
  years.erase(std::unique(years.begin(), years.end()), years.end());
  std::string list;
  for (int y : years) list += (list.empty() ? "" : ",") + std::to_string(y);
  const auto span = FSource->CropStatsAvailability(aNutsCode, aStatCropNo, list);
  return span ? span->NumYears : value;
}

// --- properties ------------------------------------------------------------------------------

void TTimetrendState::SetStartYear(int aYear) {
  // If the year is not offered, the old selection stays, but the handler still runs with it.
  FStartYearBox.Select(aYear);
  StartyearComboBoxChange(FStartYearBox.ItemIndex);
}

void TTimetrendState::SetEndYear(int aYear) {
  FEndYearBox.Select(aYear);
  EndyearComboBoxChange(FEndYearBox.ItemIndex);
}

int TTimetrendState::GetTargetYear() const { return FTargetYearBox.Selected(CurrentYear()); }

void TTimetrendState::SetSignificance(double aValue) {
  FSignificanceLevel = aValue;
  ShowSignificance(aValue);
}

// Changes only the index and the offset's enabled state. It does not refit and leaves the chart's
// scale to the caller, unlike TransformComboBoxChange.
void TTimetrendState::SetTransformType(TTransformType aValue) {
  FTransformIndex = aValue;
  FOffsetEnabled = aValue == tfLogarithmic;
}

int TTimetrendState::GetYearOffset() const {
  int offset = kDefaultOffset;
  return ReadInt(FYearOffsetText, offset) ? offset : kDefaultOffset;
}

// Calls the change handler directly, so the upper limit and the refit apply even when the text
// stays the same.
void TTimetrendState::SetYearOffset(double aValue) {
  AdvEdtYearOffsetChange(FormatFixed(aValue, 4, 0));
}

// An edit set from code runs its change handling when its text changes.
void TTimetrendState::ShowSignificance(double aValue) {
  const std::string text = FormatFixed(aValue, 1, 3);
  if (text != FSignificanceText) AdvEdtSignificanceChange(text);
}

void TTimetrendState::ShowYearOffset(const std::string& aText) {
  if (aText != FYearOffsetText) AdvEdtYearOffsetChange(aText);
}

// --- the recomputation -------------------------------------------------------------------------

TTimetrendOptions TTimetrendState::FitOptions() const {
  TTimetrendOptions o;
  o.FirstYear = GetStartYear();
  o.LastYear = GetEndYear();
  o.TargetYear = GetTargetYear();
  for (const std::string& item : FExcludedYears.ToVector()) {
    int year = 0;
    if (ReadInt(item, year)) o.ExcludedYears.push_back(year);
  }
  o.TrendModel = GetTrendModelType();
  o.Significance = FSignificanceLevel;
  o.Transform = GetTransformType();
  o.YearOffset = GetYearOffset();
  // This size is read from the INI for each fit, with 4 as fallback, while ValidSpan uses the one
  // read at construction.
  int minWindow = 4;
  o.MinWindowSize = ReadInt(Ini("ShrinkingWindowMinimumSize"), minWindow) ? minWindow : 4;
  return o;
}

// The full recomputation: query the yields, set up axes and points, fit, then publish lines,
// windows, selection and order. It does nothing without a region or before activation. If the
// query or the fit raises, the results of the earlier fit stay in the settings.
void TTimetrendState::AdaptTimetrendInfo(int aNutsCode, int aStatCropNo) {
  if (aNutsCode == 0 || !FActive) return;
  // Comes before FitOptions because it may add the placeholder to the list that FitOptions reads.
  const std::string excluded = ExcludedYearsForQueries();
  const TTimetrendOptions options = FitOptions();
  const std::vector<TTrendYieldRow> rows =
      FSource->CropStatistics(aNutsCode, aStatCropNo, options.FirstYear, options.LastYear, excluded);

  FChart.Clear();
  FChart.Logarithmic = options.Transform == tfLogarithmic;
  SetChartAxes(rows, options);
  // Points lie at the year minus the offset: 1990 with offset 1965 is at x = 25. Excluded years
  // that are part of the rows keep their point, marked as excluded.
  for (const TTrendYieldRow& row : rows)
    if (row.Included != 0)
      FChart.Points.push_back({static_cast<double>(row.Year - options.YearOffset), row.OfficialYield,
                               options.IsExcluded(row.Year)});

  const TTimetrendObservations obs = BuildTimetrendObservations(rows, options);
  // With fewer than three observations the points stay on the chart without trend lines, and the
  // window table is left as it was. The order "-1" records that there is no fit, and FTooFewYears
  // makes WriteOrderOfTimetrend repeat it.
  if (obs.NumObs < 3) {
    Current().SetOrderOfTimetrend("-1");
    FTooFewYears = true;
    Tell(kTooFewYears, umtWarning);
    return;
  }
  const TTimetrendResult result = TTimetrendFit(FProc).Fit(obs, options);
  for (const std::string& warning : result.Warnings) Tell(warning, umtInfo);

  // The lines leave out the last observation. The minimum of three thus still leaves two points,
  // enough for the linear trend.
  const int past = obs.NumObs - 1;
  // The years are counted from 0 but the fitted values from 1, hence i - 1 here and i for the
  // results.
  auto x = [&](int i) { return static_cast<double>(obs.Years[i - 1] - options.YearOffset); };
  FChart.LinearLine = {{x(1), result.FittedLinear[1]}, {x(past), result.FittedLinear[past]}};
  for (int i = 1; i <= past; ++i) FChart.QuadraticLine.push_back({x(i), result.FittedQuadratic[i]});

  // While the user picks a trend in the table this is off, so the rows and the pick survive the
  // refit. Otherwise the test decides: column 1 of the first row for linear, column 3 for
  // quadratic, no selection for neither.
  if (FRedrawGrid) {
    FWindowRows = result.Windows;
    FSelection = {};
    if (result.TestTrend == 1) FSelection = {1, 1};
    if (result.TestTrend == 2) FSelection = {1, 3};
    static const char* const kTexts[3] = {"No trend", "Resulting trend is linear", "Resulting trend is quadratic"};
    FTestTrendText = kTexts[std::clamp(result.TestTrend, 0, 2)];
  }
  // The order follows the selection rather than the test, so a trend picked by hand is the one
  // passed on to the settings.
  const int order = GetSelectedTimetrend();
  TSettingsManager::Instance().SetFittedTrend(TimetrendFittedTrend(result, order));
  FTooFewYears = false;
  Current().SetOrderOfTimetrend(std::to_string(order));
}

void TTimetrendState::SetChartAxes(const std::vector<TTrendYieldRow>& aRows, const TTimetrendOptions& aOptions) {
  double largest = 0, smallest = 500;
  for (const TTrendYieldRow& row : aRows)
    if (row.Included != 0) {
      largest = std::max(largest, row.OfficialYield);
      smallest = std::min(smallest, row.OfficialYield);
    }
  TTimetrendChart& c = FChart;
  // Leaves a year free on both sides and makes the axis at least 10 wide. For 2008 to 2012 with
  // offset 1965 the upper end is 48, and the lower end is 38 instead of 42.
  c.XUpper = aOptions.LastYear + 1 - aOptions.YearOffset;
  c.XLower = std::min<double>(aOptions.FirstYear - 1 - aOptions.YearOffset, c.XUpper - 10);
  const TValueAxis yields = TGraphHelper::GetValueAxis(smallest, largest);
  c.YLower = yields.Low;
  c.YUpper = yields.High;
  c.YGridStep = yields.GridStep;
  c.MinTicksX = TGraphHelper::GetMinTicksX(c.XUpper - c.XLower);
  c.TickText.clear();
  // A short logarithmic axis close to its origin gets no labels: 1970 to 1974 with offset 1965
  // starts at 5 and spans 4, both below 7.
  const bool unlabelled = aOptions.Transform == tfLogarithmic && aOptions.FirstYear - aOptions.YearOffset < 7 &&
                          aOptions.LastYear - aOptions.FirstYear < 7;
  if (!unlabelled) {
    c.TickStart = static_cast<int>(std::lround(c.XLower));
    c.TickEnd = static_cast<int>(std::lround(c.XUpper));
    c.TickOffset = aOptions.YearOffset;
    c.TickText = TGraphHelper::GetTickText(c.TickStart, c.TickEnd, c.TickOffset);
  }
}

void TTimetrendState::StepSignificance(bool aUp) {
  double current = FSignificanceLevel;
  if (aUp && !TryStrToFloatFixed(FSignificanceText, current)) current = FSignificanceLevel;
  // Checked before anything is stored, so a level out of range leaves the page unchanged.
  if (current < 0.001 || current > 0.1) throw std::runtime_error("Significance level not within usual range");
  const double next =
      TSignificance::ToFloat(aUp ? TSignificance::GetNextLevel(current) : TSignificance::GetPrevLevel(current));
  FSignificanceLevel = next;
  // If the text changes, this runs the significance handler, which on an active page refits and
  // writes the setting.
  ShowSignificance(next);
  Send(UM_TimetrendChanged);
}

// Turns the table's selection into the order of the trend: column 1 gives 1 (linear), column 3
// gives 2 (quadratic). No selection, or a row the table no longer has, gives 0.
int TTimetrendState::GetSelectedTimetrend() const {
  if (FSelection.Row < 1 || FSelection.Row > static_cast<int>(FWindowRows.size())) return 0;
  return FSelection.Column == 1 ? 1 : FSelection.Column == 3 ? 2 : 0;
}

void TTimetrendState::RecomputeForSettings() {
  // The region and crop come from the settings, not from the codes that Adapt stored here.
  AdaptTimetrendInfo(Current().GetNUTS_CODE(), Current().GetSTAT_CROP_NO());
}

// Errors of the library come in "|"-separated parts and are shown one by one; any other error is
// shown as it is, so that a recomputation never fails unseen.
void TTimetrendState::RecomputeAndReport() {
  try {
    RecomputeForSettings();
  } catch (const std::exception& e) {
    const std::string text = e.what();
    if (text.find('|') != std::string::npos)
      for (const std::string& part : ProcessMessages(text)) Tell(part, umtInfo);
    else
      Tell(text, umtError);
  }
}

// Shows the cause to the user, then raises the fixed abort text. The steps after the failing one
// are skipped, so a body that writes its settings after the fit leaves them unwritten when the fit
// raises.
void TTimetrendState::Guard(const std::function<void()>& aBody) {
  try {
    aBody();
  } catch (const std::exception& e) {
    Tell(e.what(), umtError);
    throw std::runtime_error(kAbortedText);
  }
}

void TTimetrendState::Send(int aMessage) const {
  // Without a registered receiver the message is dropped.
  if (FSendMessage) FSendMessage(aMessage);
}

void TTimetrendState::WriteOrderOfTimetrend() {
  Current().SetOrderOfTimetrend(FTooFewYears ? "-1" : std::to_string(GetSelectedTimetrend()));
}

void TTimetrendState::WriteNumInclYears() {
  TSettings& s = Current();
  // Counts with the current boxes and excluded years, so callers must change those first.
  s.SetNumInclYears(std::to_string(GetNumIncludedYears(s.GetNUTS_CODE(), s.GetSTAT_CROP_NO())));
}

void TTimetrendState::CommitResult() {
  TSettings& s = Current();
  // Only the three years are written here; the model, transform, significance and offset are
  // written by their own handlers and WriteOptions.
  s.SetStartYear(std::to_string(GetStartYear()));
  s.SetEndYear(std::to_string(GetEndYear()));
  s.SetTARGET_YEAR(GetTargetYear());
}

// --- handlers ----------------------------------------------------------------------------------

bool TTimetrendState::ValidSpan(int aFirst, int aLast, int& aExcludedInSpan) const {
  // Both the span and what remains of it after the exclusions must reach the minimum size. With a
  // minimum of 4, 2000 to 2004 without 2001 and 2002 has five years but only three usable ones, so
  // it is refused.
  int excluded = 0;
  for (int y = aFirst; y <= aLast; ++y)
    if (FExcludedYears.IndexOf(std::to_string(y)) >= 0) ++excluded;
  const int span = aLast - aFirst + 1;
  // The exclusions are reported only for a span that is long enough in itself; the callers widen
  // their corrected span by this number.
  aExcludedInSpan = span >= FMinimumWindowSize ? excluded : 0;
  return span >= FMinimumWindowSize && span - excluded >= FMinimumWindowSize;
}

void TTimetrendState::StartyearComboBoxChange(int aIndex) {
  Guard([&] {
    FStartYearBox.ItemIndex = aIndex;
    const int first = GetStartYear(), last = GetEndYear();
    int k = 0;
    if (ValidSpan(first, last, k)) {
      FNumExcludedYears = CalculateNumExcludedYears();
      // Keeps the offset at least five years below the first year: a start in 1968 lowers 1965 to
      // 1963.
      if (GetYearOffset() > first - 5) ShowYearOffset(std::to_string(first - 5));
    } else {
      // Moves the start back from the chosen end. With 1980 to 2010 available, a minimum of 4, no
      // exclusions and the end at 2010, picking 2009 gives index 30 - 4 + 1 = 27, the year 2007.
      // The lower bound 0 keeps the index in the box.
      FStartYearBox.ItemIndex = std::max(0, FStartYearBox.IndexOf(last) - FMinimumWindowSize + 1 - k);
      Tell("Attempt to fit a model with less than 4 years of data was aborted", umtWarning);
    }
    if (!FActive) return;
    // Errors of the fit are shown here but not raised, so the settings below are written even when
    // it fails.
    RecomputeAndReport();
    TSettings& s = Current();
    s.SetStartYear(std::to_string(GetStartYear()));
    s.SetExcludedYears(GetExcludedYears());
    WriteNumInclYears();
    WriteOrderOfTimetrend();
    FNumExcludedYears = CalculateNumExcludedYears();
    Send(UM_DataChanged);
  });
}

void TTimetrendState::EndyearComboBoxChange(int aIndex) {
  Guard([&] {
    FEndYearBox.ItemIndex = aIndex;
    const int first = GetStartYear(), last = GetEndYear();
    int k = 0;
    if (ValidSpan(first, last, k)) {
      FNumExcludedYears = CalculateNumExcludedYears();
      // The targets must start after the new last year, and the fit below reads the selected one.
      // They run up to next year, without the five-year limit of AdaptComboBoxes.
      RefillTargetYears(last, CurrentYear() + 1);
    } else {
      // Moves the end forward from the chosen start, but not past the last year. With 1980 to 2010
      // available, a start in 1990 and no exclusions, picking 1991 gives index 10 + 4 - 1 = 13,
      // the year 1993.
      FEndYearBox.ItemIndex =
          std::min(FEndYearBox.Count() - 1, FEndYearBox.IndexOf(first) + FMinimumWindowSize - 1 + k);
      Tell("Attempt to fit a model with less than 4 years of data was aborted", umtWarning);
    }
    if (!FActive) return;
    // An error raised here goes to Guard, so the settings below are not written, unlike in the
    // handler of the start year.
    RecomputeForSettings();
    TSettings& s = Current();
    s.SetEndYear(std::to_string(GetEndYear()));
    s.SetTARGET_YEAR(GetTargetYear());
    WriteNumInclYears();
    WriteOrderOfTimetrend();
    Send(UM_DataChanged);
  });
}

// Stores and announces the target year without a refit of its own.
void TTimetrendState::TargetyearComboBoxChange(int aIndex) {
  FTargetYearBox.ItemIndex = aIndex;
  if (!FActive) return;
  TSettings& s = Current();
  s.SetEndYear(std::to_string(GetEndYear()));
  s.SetTARGET_YEAR(GetTargetYear());
  Send(UM_TargetYearChanged);
}

void TTimetrendState::ModelComboBoxChange(int aIndex) {
  Guard([&] {
    FModelIndex = std::clamp(aIndex, 0, 4);
    // The automatic models need the significance: its controls are shown and enabled with them.
    FSignificanceEnabled = std::string(kModelItems[FModelIndex]).find("Automatic") != std::string::npos;
    FSignificanceVisible = FSignificanceEnabled;
    if (!FActive) return;
    // The model is written to the settings only after the fit has succeeded.
    RecomputeForSettings();
    TSettings& s = Current();
    s.SetTrendModelType(TGeneralModelHelper::TrendModelTypeToStr(GetTrendModelType()));
    WriteOrderOfTimetrend();
    Send(UM_TimetrendChanged);
  });
}

void TTimetrendState::TransformComboBoxChange(int aIndex) {
  Guard([&] {
    FTransformIndex = std::clamp(aIndex, 0, 1);
    if (FTransformIndex == tfLogarithmic) {
      FChart.Logarithmic = true;
      FOffsetEnabled = true;
    } else {
      FChart.Logarithmic = false;
      // Without the logarithmic transform the offset goes back to 1965. The offset's handler still
      // lowers it when the first year is before 1970.
      ShowYearOffset(std::to_string(kDefaultOffset));
      FOffsetEnabled = false;
    }
    if (!FActive) return;
    // Without a region there is nothing to fit, and the transform is not written to the settings
    // either.
    if (Current().GetNUTS_CODE() != 0) {
      RecomputeForSettings();
      Current().SetTransformType(TGeneralModelHelper::TransformTypeToStr(GetTransformType()));
      WriteOrderOfTimetrend();
    }
    if (HasMainWindow()) Send(UM_TimetrendChanged);
  });
}

void TTimetrendState::AdvEdtSignificanceChange(const std::string& aText) {
  FSignificanceText = aText;
  double value = 0;
  // Unreadable text, such as a half-typed number, is kept in the edit while the last valid level
  // stays in force.
  if (TryStrToFloatFixed(aText, value)) FSignificanceLevel = value;
  // The index stays the same; the call serves for the handler's refit and its message, so the
  // level must be stored before it.
  TransformComboBoxChange(FTransformIndex);
  if (!FActive) return;
  RecomputeForSettings();
  Current().SetTimetrendSignificanceLevel(FloatToStrGeneral(FSignificanceLevel));
  WriteOrderOfTimetrend();
}

void TTimetrendState::AdvEdtYearOffsetChange(const std::string& aText) {
  Guard([&] {
    FYearOffsetText = aText;
    // Without years in the first-year box there is no first year to keep the offset below.
    if (!FStartYearBox.Empty()) {
      const int first = FStartYearBox.ItemIndex >= 0 ? GetStartYear() : FStartYearBox.Years.front();
      const int limit = first - 5;
      if (GetYearOffset() > limit) {
        if (FBeep) FBeep();
        // The limit passes the check in the inner call, so the recursion ends there, and that call
        // does the storing and refitting. With the first year 1980, an offset of 1978 becomes
        // 1975.
        AdvEdtYearOffsetChange(std::to_string(limit));
        Tell("Maximum offset exceeded", umtWarning);
        return;
      }
    }
    if (!FActive) return;
    TSettings& s = Current();
    s.SetYearOffset(std::to_string(GetYearOffset()));
    WriteOrderOfTimetrend();
    // Errors of this fit are shown but not raised, so typing an offset does not end in an abort.
    RecomputeAndReport();
  });
}

void TTimetrendState::StepOffset(int aDelta) {
  // The offset's handler applies the upper limit, so stepping up cannot pass it. From an
  // unreadable text the step starts at 1965.
  ShowYearOffset(std::to_string(GetYearOffset() + aDelta));
  if (!FActive) return;
  RecomputeForSettings();
  Send(UM_TimetrendChanged);
}

void TTimetrendState::TimetrendAdvGridRadioMouseUp(int aCol, int aRow) {
  if (FProcessingDestroy) return;
  // Only columns 1 and 3 offer a trend. Rows count from 1, hence aRow - 1 for the stored windows.
  if (aRow < 1 || aRow > static_cast<int>(FWindowRows.size()) || (aCol != 1 && aCol != 3)) return;
  Guard([&] {
    FSelection = {aRow, aCol};
    const std::string years = FWindowRows[aRow - 1].YearsText();
    // A hyphen after four digits, as in "1990-2010", marks a range of years. The start box then
    // moves to the window's first year without its handler, which would refit with the table being
    // redrawn.
    if (years.size() > 4 && years[4] == '-') {
      FStartYearBox.Select(FWindowRows[aRow - 1].FirstYear);
      FNumExcludedYears = CalculateNumExcludedYears();
      FTestTrendText = aCol == 1 ? "Selected trend is linear" : "Selected trend is quadratic";
    }
    if (!FActive) return;
    // Keeps the table and the clicked selection through the refit. Both the normal and the failing
    // path switch it on again, as later fits would otherwise leave the table out of date.
    SetRedrawGrid(false);
    try {
      RecomputeForSettings();
    } catch (...) {
      SetRedrawGrid(true);
      throw;
    }
    SetRedrawGrid(true);
    WriteOrderOfTimetrend();
    Send(UM_TimetrendChanged);
  });
}
