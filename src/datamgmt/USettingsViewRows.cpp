/*
 * Builds the texts of a settings grid row and decides which sets a grid lists or looks for.
 * SettingsViewRow assembles a row from IndicatorSummary, DateSavedText and the set's own getters,
 * while ListDatabaseSets filters sets already loaded and FileSetsToTry lists the keys to look up.
 * The functions keep no state; today's date and the indicator numbering are handed in by the
 * caller.
 */
#include "datamgmt/USettingsViewRows.h"

#include <algorithm>

#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UTextUtilities.h"

namespace {

// Appends to aNumbers without clearing it, so a regression set's forced and free lists can be
// gathered in one vector and sorted together.
void AddNumbers(const TStringList& aCodes, const TIndicatorNumberOf& aNumberOf, std::vector<std::string>& aNumbers) {
  for (int i = 0; i < aCodes.Count(); ++i) {
    const std::string code = Trim(aCodes[i]);
    if (code.empty() || code == "0") continue;
    aNumbers.push_back(aNumberOf(code));
  }
}

char LetterOf(const TSettings& aSettings) {
  // A set without an analysis text counts as 'N', which also avoids reading the first character of
  // an empty string.
  return aSettings.GetANALYSIS().empty() ? 'N' : aSettings.GetANALYSIS()[0];
}

bool Matches(const TSettings& aSettings, int aDekad, TAnalysisType aAnalysis) {
  return aSettings.GetDECADE() == aDekad && LetterOf(aSettings) == TSettingsManager::AnalysisTypeToChar(aAnalysis);
}

}  // namespace

std::string IndicatorSummary(const TSettings& aSettings, const TIndicatorNumberOf& aNumberOf) {
  const std::string trend = aSettings.AsOrderOfTimetrend() > 0 ? "trend " : "";
  std::vector<std::string> numbers;
  // The indicator lists exist only in the derived classes. A set of any other type shows at most
  // its trend.
  if (const auto* regression = dynamic_cast<const TRegressionSettings*>(&aSettings)) {
    AddNumbers(regression->ForcedIndicatorList(), aNumberOf, numbers);
    AddNumbers(regression->FreeIndicatorList(), aNumberOf, numbers);
  } else if (const auto* scenario = dynamic_cast<const TScenarioSettings*>(&aSettings)) {
    AddNumbers(scenario->IncludedIndicatorList(), aNumberOf, numbers);
  }
  // The numbers are sorted as text, which equals numeric order as long as they have the same
  // width. Duplicates stay.
  std::sort(numbers.begin(), numbers.end());
  std::string joined;
  for (const std::string& number : numbers) joined += (joined.empty() ? "" : " + ") + number;
  // A trend with numbers 07 and 03 gives "trend + 03 + 07". Without numbers the result is "trend "
  // with its trailing blank.
  if (!trend.empty() && !joined.empty()) return trend + "+ " + joined;
  return trend + joined;
}

std::string DateSavedText(const std::string& aTimestamp, const std::string& aToday) {
  if (aTimestamp.size() < 14) return aToday;
  // The stamp starts with four digits of year, two of month and two of day: "20010203040506"
  // becomes "03/02/2001".
  const std::string year = aTimestamp.substr(0, 4), month = aTimestamp.substr(4, 2), day = aTimestamp.substr(6, 2);
  const auto digits = [](const std::string& aText) {
    return std::all_of(aText.begin(), aText.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(year) || !digits(month) || !digits(day)) return aToday;
  // The digit test must come first, since std::stoi throws on text without a number. The day is
  // checked against 31 whatever the month.
  const int m = std::stoi(month), d = std::stoi(day);
  if (m < 1 || m > 12 || d < 1 || d > 31) return aToday;
  return day + "/" + month + "/" + year;
}

TSettingsViewRow SettingsViewRow(const TSettings& aSettings, const TIndicatorNumberOf& aNumberOf,
                                 const std::string& aToday) {
  TSettingsViewRow row;
  row.Indicators = IndicatorSummary(aSettings, aNumberOf);
  row.Dekad = std::to_string(aSettings.GetDECADE());
  row.Analysis = TSettingsManager::AnalysisCharToStr(LetterOf(aSettings));
  row.DateSaved = DateSavedText(aSettings.GetTimestamp(), aToday);
  row.Author = aSettings.GetUsername();
  row.TargetYear = aSettings.GetTargetYear();
  row.Description = aSettings.GetDescription();
  row.RunId = std::to_string(aSettings.GetRUN_ID());
  return row;
}

TSettingsListing ListDatabaseSets(const std::vector<const TSettings*>& aSets, bool aDekadFilter,
                                  bool aAnalysisFilter, int aDekad, TAnalysisType aAnalysis) {
  TSettingsListing listing;
  const char letter = TSettingsManager::AnalysisTypeToChar(aAnalysis);
  for (const TSettings* set : aSets) {
    // Null entries and incomplete sets are skipped before any filter, so Rows holds only usable
    // pointers; they still belong to the caller.
    if (set == nullptr || !set->IsComplete) continue;
    if (aDekadFilter && set->GetDECADE() != aDekad) continue;
    if (aAnalysisFilter && LetterOf(*set) != letter) continue;
    listing.Rows.push_back(set);
    // The index is that of the row just added, and a later match overwrites it: matches in rows 0
    // and 2 propose row 2. Both keys are compared even when the filters are off.
    if (Matches(*set, aDekad, aAnalysis)) listing.Proposed = static_cast<int>(listing.Rows.size()) - 1;
  }
  return listing;
}

std::vector<std::pair<TAnalysisType, int>> FileSetsToTry(bool aDekadFilter, bool aAnalysisFilter, int aDekad,
                                                         TAnalysisType aAnalysis) {
  std::vector<TAnalysisType> kinds{aAnalysis};
  // Without the analysis filter aAnalysis is ignored and this fixed order applies.
  if (!aAnalysisFilter) kinds = {atRegression, atScenario, atMovingAverage, atNone};
  std::vector<std::pair<TAnalysisType, int>> tried;
  for (const TAnalysisType kind : kinds) {
    if (aDekadFilter) {
      tried.emplace_back(kind, aDekad);
    } else {
      // All dekads of one kind come before the next kind, so with both filters off the list holds
      // 4 * 36 = 144 pairs.
      for (int d = 1; d <= 36; ++d) tried.emplace_back(kind, d);
    }
  }
  return tried;
}
