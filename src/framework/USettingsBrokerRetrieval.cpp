// Settings objects from rows: the sets of the memory table, validated against the known
// statistics and indicators, and the settings saved with runs in the database.

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>

#include "framework/UEntities.h"
#include "framework/UInMemoryDataset.h"
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/USettingsBroker.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"
#include "framework/UTextUtilities.h"
#include "framework/UModelHelpers.h"

namespace fs = std::filesystem;

namespace {

// Builds settings objects from rows that each hold one setting. Rows come either from the memory
// table or from the database; a change of key or run starts a new object, and ApplySetting writes
// each value into it by name. Objects from the memory table then pass through ValidateSettings,
// which compares them with two reference lists that are filled on first use and shared by the
// brokers. Objects from the database skip that validation. The memory table has one cursor and one
// filter, so the retrievals move the cursor and leave the table unfiltered.
constexpr const char* kAllIndicators = "WriteProtected='TRUE', 'T', 'Y', 'FALSE', 'F', 'N'";
constexpr const char* kDefaultStatsToDisplay = "RSQ,RES_STD_DEV,RMSQ_ERR_PRED,PRED,STD_ERR_PRED_NEW";
// One symbol for each of thirty rank positions: position 9 is '9', position 10 is 'A' and position
// 29 is 'T'.
constexpr const char* kRankPositions = "0123456789ABCDEFGHIJKLMNOPQRST";

// The reference lists, shared by every broker.
TStringList gStatisticNames;
// An empty list means "not loaded yet", for this list and the one above; there is no separate
// flag.
TStringList gIndicatorNames;

std::string Ini(const std::string& aKey) { return TIniObject::Instance().getValue(aKey); }

std::string D(int aValue) { return std::to_string(aValue); }

std::string AreaCropDekad(int aNutsCode, int aStatCropNo, int aDecade) {
  return "area " + D(aNutsCode) + ", crop " + D(aStatCropNo) + ", dekad " + D(aDecade);
}

std::string AreaCropDekad(const TSettings& s) {
  return AreaCropDekad(s.GetNUTS_CODE(), s.GetSTAT_CROP_NO(), s.GetDECADE());
}

// A dekad is a third of a month, so a year has 36 of them and 0 is not a valid one.
bool IsDekad(int aDecade) { return aDecade >= 1 && aDecade <= 36; }

std::string SavedOutsideTheYear(int aRunId, int aDecade) {
  return "Run " + D(aRunId) + " is saved for dekad " + D(aDecade) + ", which lies outside 1 to 36";
}

// A new settings object of the class of an analysis number (0 to 2); nullptr for 3.
std::unique_ptr<TSettings> NewSettings(int aAnalysisNo) {
  // The numbers follow the order of the letters in "RSMN" and of the names in KindName; a change
  // to one must be made in all of them.
  switch (aAnalysisNo) {
    case 0: return std::make_unique<TRegressionSettings>();
    case 1: return std::make_unique<TScenarioSettings>();
    case 2: return std::make_unique<TMovingAvgSettings>();
    default: return nullptr;
  }
}

// The comparison is exact, so "r" or an empty letter gives nullptr, and callers must test for that
// before they apply rows.
std::unique_ptr<TSettings> NewSettingsOfLetter(const std::string& aLetter) {
  if (aLetter == "R") return NewSettings(0);
  if (aLetter == "S") return NewSettings(1);
  if (aLetter == "M") return NewSettings(2);
  return nullptr;
}

// The index is not checked here; the caller must already have limited it to 0 to 3, as RetrieveAll
// does.
const char* KindName(int aAnalysisNo) {
  static const char* const kNames[] = {"regression", "scenario", "moving average", ""};
  return kNames[aAnalysisNo];
}

// Compares with the part before "=" in each reference entry, ignoring case and the blanks around
// aName. The reference names themselves are not trimmed here.
bool IsKnown(const TStringList& aReference, const std::string& aName) {
  for (int i = 0; i < aReference.Count(); ++i)
    if (SameText(aReference.Names(i), Trim(aName))) return true;
  return false;
}

// Removes the later entries of a code that stands in aList before (codes compare as the known
// ones do), each with a warning naming aSetting; the library takes an indicator once per model.
bool RemoveRepeats(TStringList& aList, const std::string& aSetting, const std::string& aWhere) {
  bool removed = false;
  // Runs from the end so that a deletion does not shift entries still to be visited, and so that
  // the first occurrence is the one kept. With A, B, a, b the last b goes first, then a, which
  // leaves A, B.
  for (int i = aList.Count() - 1; i > 0; --i) {
    for (int j = 0; j < i; ++j) {
      if (!SameText(Trim(aList[j]), Trim(aList[i]))) continue;
      // The text must be built before the deletion, because it reads the entry that is about to
      // go.
      GetUserMessage().setText("Indicator " + Trim(aList[i]) + " is listed more than once in " + aSetting + aWhere +
                                   " - repeat removed!",
                               umtWarning);
      aList.Delete(i);
      removed = true;
      // Entry i is gone, so comparing it further would test a different entry or run past the end.
      break;
    }
  }
  return removed;
}

// Switches the table's filter off when the scope ends, also after a failure.
class TFilterOff {
 public:
  // Keeps only a reference, so the table must outlive this object.
  explicit TFilterOff(TInMemoryDataset& aTable) : FTable(aTable) {}
  ~TFilterOff() {
    FTable.SetFiltered(false);
    FTable.SetFilter("");
  }
  TFilterOff(const TFilterOff&) = delete;
  TFilterOff& operator=(const TFilterOff&) = delete;

 private:
  TInMemoryDataset& FTable;
};

// Runs aBody; an error comes back as a plain error with aSuffix added to its message.
template <class F>
auto Rethrown(const std::string& aSuffix, F aBody) {
  try {
    return aBody();
  } catch (const std::exception& e) {
    // The original exception type is lost, so callers can tell errors apart only by their text.
    // With an empty suffix just the type changes. Anything not derived from std::exception passes
    // through untouched.
    throw std::runtime_error(e.what() + aSuffix);
  }
}

}  // namespace

// --- reference lists --------------------------------------------------------------------------

void TSettingsBroker::LoadStatisticNames() {
  const fs::path file = platform::ProgramFolder() / "resources" / "statistics.txt";
  std::error_code ec;
  if (!fs::exists(file, ec)) throw std::runtime_error("File statistics.txt cannot be found");
  TStringList lines;
  lines.LoadFromFile(file);
  // The first line of the file is not an entry and is dropped; the test keeps an empty file from
  // causing a deletion.
  if (lines.Count() > 0) lines.Delete(0);
  // Assigned only after the load has succeeded, so a failure leaves the shared list as it was and
  // the next request tries again.
  gStatisticNames = lines;
}

void TSettingsBroker::LoadIndicatorNames() {
  TStringList params;
  params.Add(kAllIndicators);
  const auto indicators = IniDatabaseBroker().GetObjects(TIndicator::ClassType(), ".\\Queries\\Indicators.sql", &params);
  TStringList names;
  // Collections count from 1, while string lists count from 0.
  for (int i = 1; i <= indicators->size(); ++i) {
    const auto* indicator = indicators->getItemAs<TIndicator>(i);
    // Stored as code=name, so that Names(i) yields the code that IsKnown compares with.
    names.Add(Trim(indicator->GetIndicatorCode()) + "=" + Trim(indicator->GetIndicatorName()));
  }
  gIndicatorNames = names;
}

const TStringList& TSettingsBroker::StatisticNames() {
  if (gStatisticNames.Count() == 0) LoadStatisticNames();
  return gStatisticNames;
}

const TStringList& TSettingsBroker::IndicatorNames() {
  // A query that returns nothing leaves the list empty, so the next call asks the database again.
  if (gIndicatorNames.Count() == 0) LoadIndicatorNames();
  return gIndicatorNames;
}

// Affects all brokers, since the list is shared, and also empties the list behind references that
// IndicatorNames handed out earlier. The statistic names stay loaded.
void TSettingsBroker::Reset() { gIndicatorNames.Clear(); }

// --- rows of the memory table -------------------------------------------------------------------

std::string TSettingsBroker::RowPlace() const {
  const int line = FMemTable->SourceLine();
  const std::string file = SettingsFilePath();
  // A row without a positive source line is described by its file alone.
  return line > 0 ? "Line " + D(line) + " of file " + file : "A row of the settings of file " + file;
}

void TSettingsBroker::ApplyMemTableRow(TSettings& aSettings) const {
  // Read outside the try block so that the handler can still name the setting.
  const std::string name = FMemTable->FieldByName("SETTING_NAME").AsString();
  try {
    ApplySetting(aSettings, name, FMemTable->FieldByName("Value").AsString());
  } catch (const std::exception& e) {
    throw std::runtime_error(RowPlace() + ", setting " + name + ": " + e.what());
  }
}

// Uses the cursor through RowPlace, so it must be called while the offending row is still the
// current one.
std::string TSettingsBroker::BadDekadText(int aNutsCode, int aStatCropNo, int aDecade) const {
  return RowPlace() + ": dekad " + D(aDecade) + " lies outside 1 to 36; the settings of area " + D(aNutsCode) +
         ", crop " + D(aStatCropNo) + " and that dekad are passed over";
}

void TSettingsBroker::CheckLineCount(const TSettings* aSettings, int aRowCount, int aNumProps) const {
  // The first six properties are not settings and have no rows of their own. An object with 40
  // properties therefore needs at least 34 rows; 33 give the message. The object is kept either
  // way.
  if (aSettings != nullptr && aRowCount < aNumProps - 6)
    GetUserMessage().setText("Not enough lines found in settings for area " + D(aSettings->GetNUTS_CODE()) +
                                 ", crop " + D(aSettings->GetSTAT_CROP_NO()) + ", decade " +
                                 D(aSettings->GetDECADE()),
                             umtError);
}

// Walks the table once and cuts it into sets wherever area, crop or dekad changes. A set is
// completed when the next one begins or the table ends. Kind 3 has no settings class, so its
// result is an empty list.
std::unique_ptr<TAggregationList> TSettingsBroker::RetrieveAll(int aAnalysisNo) {
  if (aAnalysisNo > 3 || aAnalysisNo < 0) throw std::runtime_error("Settings requested for an unknown analysis type");
  if (!FMemTable) throw std::runtime_error("MemTable not initialised; request for settings aborted.");
  return Rethrown("", [&] {
    GetUserMessage().setText(std::string("About to process retrieved ") + KindName(aAnalysisNo) +
                                 " settings. Some messages may follow concerning these settings.",
                             umtInfo);
    GetUserMessage().setText("If an inconsistency is found, an attempt is made to correct for it in most cases.", umtInfo);
    auto result = std::make_unique<TAggregationList>();
    const std::string letter(1, "RSMN"[aAnalysisNo]);
    FRefusedSets = 0;
    // The set being read; a set with a dekad outside the year or a value that cannot be read is
    // refused (said once, with its line) and never reaches the collection.
    std::unique_ptr<TSettings> current;
    int count = 0;
    int numProps = 0;
    bool first = true;
    int nuts = 0, crop = 0, dekad = 0;
    auto finish = [&] {
      if (!current) return;
      // This uses the row count and property count of the set just ended, so finish must run
      // before either is changed for the next set.
      CheckLineCount(current.get(), count, numProps);
      ValidateSettings(current.get());
      result->add(current.release());
    };
    auto refuse = [&](const std::string& aText) {
      GetUserMessage().setText(aText, umtError);
      ++FRefusedSets;
      // With current empty, the remaining rows of this set are skipped and finish adds nothing.
      // The keys stay remembered, so those rows do not start the set again.
      current.reset();
    };
    // Every row is visited and the kind is chosen by its letter below, so a filter left on would
    // hide sets.
    FMemTable->SetFiltered(false);
    for (FMemTable->First(); !FMemTable->Eof(); FMemTable->Next()) {
      int n = 0, c = 0, d = 0;
      std::string a;
      GetKeyValues(n, c, d, a);
      // Rows of other kinds are skipped before the key comparison, so they do not end a set when
      // they stand between its rows.
      if (a != letter) continue;
      // Only neighbouring keys are compared: rows of one set that stand apart, with another set of
      // the same kind between them, become two objects. The flag is needed because a first row
      // with keys 0, 0, 0 would equal the starting values and open no set.
      if (first || n != nuts || c != crop || d != dekad) {
        finish();
        first = false;
        nuts = n;
        crop = c;
        dekad = d;
        count = 0;
        current = NewSettings(aAnalysisNo);
        if (current) {
          current->SetNUTS_CODE(n);
          current->SetSTAT_CROP_NO(c);
          current->SetDECADE(d);
          numProps = current->Properties().Count();
          // Tested once per set, after the object exists, so that refuse can discard it before any
          // value is applied.
          if (!IsDekad(d)) refuse(BadDekadText(n, c, d));
        }
      }
      if (!current) continue;
      try {
        ApplyMemTableRow(*current);
      } catch (const std::exception& e) {
        // One unreadable value discards the entire set, including the values already applied; the
        // walk then goes on to the other sets.
        refuse(e.what() + std::string("; the settings of ") + AreaCropDekad(n, c, d) + " are passed over");
        continue;
      }
      // More rows than properties means that some setting must be repeated. The extra rows are
      // still applied, so the last value written for a setting stands.
      if (++count > numProps)
        GetUserMessage().setText("Duplicate key values in settings file detected for area " + D(n) + ", crop " +
                                     D(c) + ", dekad " + D(d),
                                 umtError);
    }
    // No key change follows the last set, so it has to be completed here.
    finish();
    return result;
  });
}

std::unique_ptr<TSettings> TSettingsBroker::RetrieveFromFile(int aAnalysisNo, int aNutsCode, int aStatCropNo,
                                                             int aDecade) {
  if (aAnalysisNo > 3 || aAnalysisNo < 0) throw std::runtime_error("Settings requested for an unknown analysis type");
  std::unique_ptr<TSettings> settings = NewSettings(aAnalysisNo);
  // Kind 3 returns before the table is tested, so it gives nullptr even when no table exists.
  if (!settings) return nullptr;
  if (!FMemTable) throw std::runtime_error("MemTable not initialised; request for settings aborted.");
  return Rethrown("", [&] {
    const char letter = "RSMN"[aAnalysisNo];
    int nuts = aNutsCode, crop = aStatCropNo, dekad = aDecade;
    {
      // The filter is switched off before the validation asks the database.
      TFilterOff off(*FMemTable);
      FMemTable->SetFilterCaseInsensitive(true);
      FMemTable->SetFilter(SetFilter(aNutsCode, aStatCropNo, aDecade, letter));
      FMemTable->SetFiltered(true);
      FMemTable->First();
      // When no row matches, the caller gets a new object with its default values, neither
      // validated nor marked complete here, and not nullptr. The explicit move is needed because
      // settings belongs to the enclosing method, not to this lambda.
      if (FMemTable->Eof()) return std::move(settings);
      const TPropertyTable& props = settings->Properties();
      // Guards the fixed order of the key properties, since the settings are recognised by their
      // position after them.
      if (props.Count() < 6 || props[1].Name != "NUTS_CODE" || props[2].Name != "STAT_CROP_NO" ||
          props[3].Name != "DECADE" || props[4].Name != "ANALYSIS")
        throw std::logic_error("The key properties of " + settings->ClassName() + " are out of order");
      std::string a;
      int n = 0, c = 0, d = 0;
      GetKeyValues(n, c, d, a);
      // A zero key is filled from the first matching row: a request for area 0, crop 3, dekad 12
      // whose first row is for area 41 gives an object for 41, 3, 12.
      if (nuts == 0) nuts = n;
      if (crop == 0) crop = c;
      if (dekad == 0) dekad = d;
      // Unlike RetrieveAll, which reports a bad set and goes on, this gives up, as only one set
      // was asked for. The filter is still switched off on the way out.
      if (!IsDekad(dekad)) throw std::runtime_error(BadDekadText(nuts, crop, dekad));
      settings->SetNUTS_CODE(nuts);
      settings->SetSTAT_CROP_NO(crop);
      settings->SetDECADE(dekad);
      const int numProps = props.Count();
      int count = 0;
      for (; !FMemTable->Eof(); FMemTable->Next()) {
        ApplyMemTableRow(*settings);
        if (++count > numProps)
          GetUserMessage().setText("Duplicate key values in settings file detected for area " + D(nuts) +
                                       ", crop " + D(crop) + ", dekad " + D(dekad),
                                   umtWarning);
      }
      CheckLineCount(settings.get(), count, numProps);
    }
    ValidateSettings(settings.get());
    settings->IsComplete = true;
    return std::move(settings);
  });
}

// --- validation -------------------------------------------------------------------------------

void TSettingsBroker::ValidateSettings(TSettings* aSettings) {
  // A null pointer or an object of another kind gives a null result here and is left alone.
  auto* r = dynamic_cast<TRegressionSettings*>(aSettings);
  if (r == nullptr) return;
  // Both lists are fetched before any check, so a missing statistics file or a failed query stops
  // the validation with nothing corrected.
  const TStringList& statistics = StatisticNames();
  const TStringList& indicators = IndicatorNames();
  const std::string where = " for " + AreaCropDekad(*r);
  auto warn = [&](const std::string& aText) { GetUserMessage().setText(aText, umtWarning); };

  // Trend orders are 0, 1 and 2; a negative one is no order.
  if (r->AsOrderOfTimetrend() < 0) {
    r->FormatUserMessage("OrderOfTimetrend");
    r->SetOrderOfTimetrend("0");
  }
  if (r->GetModelOrdering() != r->GetBestModelSelection())
    warn("ModelOrdering and BestModelSelection are not the same" + where);
  const double timetrendLevel = r->AsTimetrendSignificanceLevel();
  // Accepts 1e-8 up to and including 1; so 0, or a percentage such as 5, is replaced by the
  // configured default.
  if (timetrendLevel < 1e-8 || timetrendLevel > 1) {
    r->FormatUserMessage("TimetrendSignificanceLevel");
    r->SetTimetrendSignificanceLevel(Ini("DefaultTimetrendSignificanceLevel"));
  }
  const double termLevel = r->AsTermSignificanceLevel();
  if (termLevel < 1e-8 || termLevel > 1) {
    r->FormatUserMessage("TermSignificanceLevel");
    r->SetTermSignificanceLevel(Ini("DefaultTermSignificanceLevel"));
  }
  const TStringList& stats = r->StatsToDisplayList();
  for (int i = 0; i < stats.Count(); ++i) {
    if (IsKnown(statistics, stats[i])) continue;
    // One unknown name replaces the whole list, not just that entry, so there is no need to look
    // at the rest.
    r->FormatUserMessage("StatsToDisplay");
    r->SetStatsToDisplay(kDefaultStatsToDisplay);
    break;
  }

  // Works on a copy; the object changes only when the shortened list is written back below.
  TStringList free = r->FreeIndicatorList();
  bool removed = false;
  for (int i = free.Count() - 1; i >= 0; --i) {
    if (IsKnown(indicators, free[i])) continue;
    warn("Unknown name " + free[i] + " detected among free indicators" + where + " - removed!");
    free.Delete(i);
    removed = true;
  }
  if (RemoveRepeats(free, "FreeIndicators", where)) removed = true;
  if (removed) r->SetFreeIndicators(free.CommaText());
  TStringList forcedOnce = r->ForcedIndicatorList();
  if (RemoveRepeats(forcedOnce, "ForcedIndicators", where)) r->SetForcedIndicators(forcedOnce.CommaText());
  // Counted after the removals, and used again for the ranks and signs below. Five free indicators
  // with one unknown and one repeat leave n = 3, so a maximum of 4 is lowered to 3.
  const int n = r->FreeIndicatorList().Count();
  if (r->AsMaxNumFreeIndicators() > n) {
    r->FormatUserMessage("MaxNumFreeIndicators");
    r->SetMaxNumFreeIndicators(D(n));
  }
  const TStringList& forced = r->ForcedIndicatorList();
  for (int i = 0; i < forced.Count(); ++i) {
    if (IsKnown(indicators, forced[i])) continue;
    // Unlike a free indicator, an unknown forced one stays in the settings. Only the first is
    // named.
    warn("Unknown name " + forced[i] + " detected among forced indicators" + where);
    break;
  }

  // The order of the years is only reported; these two checks change nothing.
  if (r->AsStartYear() >= r->AsEndYear()) warn("StartYear is greater or equal to EndYear" + where);
  if (r->AsEndYear() >= r->AsTargetYear()) warn("TargetYear is lower or equal to EndYear" + where);
  if (r->AsStartYear() <= r->AsYearOffset()) {
    r->FormatUserMessage("YearOffset");
    r->SetYearOffset(Ini("YearOffset"));
  }
  const TStringList& excluded = r->ExcludedYearsList();
  for (int i = 0; i < excluded.Count(); ++i) {
    long long year = 0;
    if (!TryStrToIntFixed(excluded[i], year)) {
      r->FormatUserMessage("ExcludedYears");
      continue;
    }
    if ((year < r->AsStartYear() && excluded[i] != "1900") || year > r->AsEndYear() + 5)
      warn("Excluded year " + D(static_cast<int>(year)) + " is outside of the period StartYear-EndYear" + where);
    break;
  }
  int included = 0;
  // Both end years count. From 2001 to 2010 with 2003 and 2005 excluded, 8 years are included, and
  // any other stored number is replaced by 8. Years are compared as text.
  for (int y = r->AsStartYear(); y <= r->AsEndYear(); ++y)
    if (excluded.IndexOf(D(y)) < 0) ++included;
  if (included != r->AsNumInclYears()) {  // the warning says "default assumed": so it is
    r->FormatUserMessage("NumInclYears");
    r->SetNumInclYears(D(included));
  }

  std::string ranks = r->GetRanksOfIndicators();
  // A leading '#' is a mark, not a rank, and must go before the length is compared with n.
  if (!ranks.empty() && ranks[0] == '#') r->SetRanksOfIndicators(ranks.substr(1));
  ranks = r->GetRanksOfIndicators();
  // One character is expected for each free indicator; a lone "0" is accepted for any number of
  // them. With n = 12 and a shorter text, the ranks become "0123456789AB".
  if (n > static_cast<int>(ranks.size()) && ranks != "0") {
    r->FormatUserMessage("RanksOfIndicators");
    r->SetRanksOfIndicators(std::string(kRankPositions).substr(0, std::min(n, 30)));
  }
  std::string signs = r->GetSignsOfIndicators();
  // The leading 'S' is likewise no sign. With n = 4, "S01" becomes "01", which is too short and is
  // replaced by "0000".
  if (!signs.empty() && signs[0] == 'S') r->SetSignsOfIndicators(signs.substr(1));
  signs = r->GetSignsOfIndicators();
  if (n > static_cast<int>(signs.size()) && signs != "0") {
    r->FormatUserMessage("SignsOfIndicators");
    r->SetSignsOfIndicators(std::string(static_cast<std::size_t>(n), '0'));
  }
}

// --- settings saved with runs ---------------------------------------------------------------------

std::unique_ptr<TAggregationList> TSettingsBroker::RetrieveFromDb(int aNutsCode, int aStatCropNo) {
  return Rethrown(" (method RetrieveFromDb)", [&] {
    auto result = std::make_unique<TAggregationList>();
    TDatabaseBroker& broker = IniDatabaseBroker();
    // One query for each kind, so the result lists all regression runs first, then scenario, then
    // moving average.
    for (const char* letter : {"R", "S", "M"}) {
      TAggregationList params;
      params.add(new TSqlParameter("NutsCode", D(aNutsCode), "Integer"));
      params.add(new TSqlParameter("StatCropNo", D(aStatCropNo), "Integer"));
      params.add(new TSqlParameter("Analysis", letter, "String"));
      const auto rows = broker.GetObjects(TSingleSetting::ClassType(), ".\\Queries\\ModelSettings.sql", &params);
      TSettings* current = nullptr;
      int runId = 0;
      for (int i = 1; i <= rows->size(); ++i) {
        const auto* row = rows->getItemAs<TSingleSetting>(i);
        // Rows of a run must follow one another, as a change of RUN_ID starts a new object. The
        // test for the first row covers a run numbered 0, the starting value of runId.
        if (i == 1 || row->GetRUN_ID() != runId) {
          runId = row->GetRUN_ID();
          // Cleared first, so that the later rows of a run that is passed over, or whose letter is
          // unknown, are skipped as well.
          current = nullptr;
          if (!IsDekad(row->GetDECADE())) {
            GetUserMessage().setText(SavedOutsideTheYear(runId, row->GetDECADE()) + "; its settings are passed over",
                                     umtWarning);
            continue;
          }
          auto created = NewSettingsOfLetter(row->GetANALYSIS());
          // This plain pointer stays usable after the release below, because the object lives on
          // in result.
          current = created.get();
          if (created) {
            created->SetRUN_ID(runId);
            created->SetDECADE(row->GetDECADE());
            created->SetNUTS_CODE(aNutsCode);
            created->SetSTAT_CROP_NO(aStatCropNo);
            result->add(created.release());
          }
        }
        // A value that cannot be read ends the whole retrieval with an error here; it does not
        // merely drop the run.
        if (current != nullptr) ApplySetting(*current, row->GetDESCRIPTION(), row->ValueText());
      }
      for (int i = 1; i <= result->size(); ++i) result->getItemAs<TSettings>(i)->IsComplete = true;
    }
    return result;
  });
}

std::unique_ptr<TSettings> TSettingsBroker::RetrieveFromDb(int aRunId) {
  return Rethrown(" (method RetrieveFromDb)", [&] {
    TAggregationList params;
    params.add(new TSqlParameter("RunId", D(aRunId), "Integer"));
    const auto rows = IniDatabaseBroker().GetObjects(TSingleSetting::ClassType(), ".\\Queries\\ModelSetting.sql", &params);
    std::unique_ptr<TSettings> settings;
    for (int i = 1; i <= rows->size(); ++i) {
      const auto* row = rows->getItemAs<TSingleSetting>(i);
      if (i == 1) {
        if (!IsDekad(row->GetDECADE())) throw std::runtime_error(SavedOutsideTheYear(aRunId, row->GetDECADE()));
        settings = NewSettingsOfLetter(row->GetANALYSIS());
        // An unknown letter ends the loop with no object, so the caller gets nullptr, just as for
        // a run without rows.
        if (!settings) break;
        settings->SetRUN_ID(row->GetRUN_ID());
        // The keys come from the first row alone; the area is the row's REG_MAP_ID, as the caller
        // gave only a run number.
        settings->SetNUTS_CODE(row->GetREG_MAP_ID());
        settings->SetSTAT_CROP_NO(row->GetSTAT_CROP_NO());
        settings->SetDECADE(row->GetDECADE());
      }
      ApplySetting(*settings, row->GetDESCRIPTION(), row->ValueText());
    }
    if (settings) settings->IsComplete = true;
    return settings;
  });
}

// --- TSingleSetting ---------------------------------------------------------------------------

const TPropertyTable& TSingleSetting::ClassProperties() {
  using T = TSingleSetting;
  // Built on the first call and shared by all objects of the class. FTargetYear has no entry, so
  // it cannot be reached by property name.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("RUN_ID", &T::GetRUN_ID, &T::SetRUN_ID)
      .Integer("REG_MAP_ID", &T::GetREG_MAP_ID, &T::SetREG_MAP_ID)
      .Integer("STAT_CROP_NO", &T::GetSTAT_CROP_NO, &T::SetSTAT_CROP_NO)
      .Integer("DECADE", &T::GetDECADE, &T::SetDECADE)
      .String("ANALYSIS", &T::GetANALYSIS, &T::SetANALYSIS)
      .String("DESCRIPTION", &T::GetDESCRIPTION, &T::SetDESCRIPTION)
      .String("STRVALUE", &T::GetSTRVALUE, &T::SetSTRVALUE)
      .Float("NUMVALUE", &T::GetNUMVALUE, &T::SetNUMVALUE)
      .Build();
  return table;
}

// Sets "N" directly, because SetANALYSIS would ignore it. A row whose number was never set holds
// MissingValue.
TSingleSetting::TSingleSetting() : FAnalysis("N"), FNumValue(static_cast<float>(MissingValue)) {}

// Copies every member, including FTargetYear, and bypasses SetANALYSIS, so here an "N" in the
// source does replace the former letter.
void TSingleSetting::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TSingleSetting>(aSource);
  *this = s;
}

void TSingleSetting::SetANALYSIS(const std::string& aValue) {
  if (aValue != "N") FAnalysis = aValue;
}

// The shortest decimal that gives the single-precision value back is the one that was written
// (0.1, not 0.100000001490116).
std::string TSingleSetting::ValueText() const {
  if (!FStrValue.empty()) return FStrValue;
  // Long enough for the shortest form of any float, so the conversion cannot run out of room.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, FNumValue);
  double value = static_cast<double>(FNumValue);
  // Reads the short text back as a double, so that the formatting below starts from 0.1 and not
  // from the widened float. Infinity and NaN keep the directly converted value.
  if (std::isfinite(FNumValue)) std::from_chars(text, written.ptr, value);
  return FloatToStrGeneral(value);
}
