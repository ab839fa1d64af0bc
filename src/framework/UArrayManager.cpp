/*
 * Holds the one array manager, which turns a selection of region, crop, dekad and years into
 * arrays of yields and indicator values. Setters only mark the selection dirty; the array getters
 * call LoadWhenDirty, which loads the yields first and then one matrix column per included
 * indicator, since the columns are laid out by the crop years just found. Rows stands between the
 * loads and the database and can keep query results for reuse. The indicator list is read once at
 * creation, and the two digits that begin a name decide its column, so numbering is checked before
 * the instance is published.
 */
#include "framework/UArrayManager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "framework/UCalendar.h"
#include "framework/UDbmsKinds.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/UApplication.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"
#include "framework/UTextUtilities.h"

namespace {

// Names the true and the false spellings together, so that the query is asked for indicators of
// either kind.
constexpr const char* kAllIndicators = "WriteProtected='TRUE', 'T', 'Y', 'FALSE', 'F', 'N'";

TArrayManager* gInstance = nullptr;
// The indicator list of the manager that exists, for the class functions.
const TStringList* gIndicatorList = nullptr;

bool ReadInteger(const std::string& aText, long long& aValue) { return TryStrToIntFixed(aText, aValue); }

std::string Line(const std::string& aName, long long aValue) { return aName + "=" + std::to_string(aValue); }

// The objects of a result list as their class.
template <class T>
std::vector<T*> Items(const TAggregationList& aList) {
  // TAggregationList counts its items from 1.
  std::vector<T*> items;
  for (int i = 1; i <= aList.size(); ++i) items.push_back(aList.getItemAs<T>(i));
  return items;
}

void Warn(const std::string& aText) { GetUserMessage().setText(aText, umtWarning); }

}  // namespace

// The globals are set only after reading and checking succeed: if either raises, the new object is
// freed and the next call starts afresh. Until then CodeToName has no list to work on.
TArrayManager& TArrayManager::Instance() {
  if (gInstance == nullptr) {
    auto created = std::unique_ptr<TArrayManager>(new TArrayManager());
    created->ReadIndicators();
    created->CheckIndicatorNumbers();
    gInstance = created.release();
    gIndicatorList = gInstance->FIndicatorList.get();
  }
  // A caller that wants the layout by consecutive years must set the flag after its last call of
  // Instance and before fetching the matrix, for another call clears it and makes the data reload.
  gInstance->SetIncludeDataWhenYieldMissing(false);
  return *gInstance;
}

// The destructor clears both globals, so a repeated call deletes a null pointer and does nothing.
// References obtained from Instance are dead afterwards.
void TArrayManager::FreeInstance() { delete gInstance; }

TArrayManager::TArrayManager() : FIndicatorList(std::make_unique<TStringList>()) {
  FExcludedYears.SetDelimiter(',');
  FExcludedYears.SetSorted(true);
  FExcludedYears.SetDuplicates(dupIgnore);
}

TArrayManager::~TArrayManager() {
  // An object whose creation failed was never published and must leave the globals alone.
  if (gInstance == this) {
    gInstance = nullptr;
    gIndicatorList = nullptr;
  }
}

// The common path of the selection setters: an unchanged value costs no reload.
void TArrayManager::Store(int& aField, int aValue) {
  if (aField == aValue) return;
  aField = aValue;
  FDirty = true;
}

// A change of layout reloads: arrays of the other layout must not be handed out.
void TArrayManager::SetIncludeDataWhenYieldMissing(bool aValue) {
  if (FIncludeDataWhenYieldMissing == aValue) return;
  FIncludeDataWhenYieldMissing = aValue;
  FDirty = true;
}

// The order of the rows matters, because a position in the list is the number that the name must
// carry.
void TArrayManager::ReadIndicators() {
  TDatabaseBroker& broker = IniDatabaseBroker();
  TStringList params;
  params.Add(kAllIndicators);
  const auto indicators = broker.GetObjects(TIndicator::ClassType(), ".\\Queries\\Indicators.sql", &params);
  for (const auto* indicator : Items<TIndicator>(*indicators))
    FIndicatorList->Add(Trim(indicator->GetIndicatorCode()) + "=" + Trim(indicator->GetIndicatorName()));
}

void TArrayManager::CheckIndicatorNumbers() {
  for (int k = 1; k <= FIndicatorList->Count(); ++k) {
    const std::string name = FIndicatorList->ValueFromIndex(k - 1);
    // Position k counts from 1, so the third name must begin with "03". EnsureTwoDigits raises for
    // k = 100, which limits the list to 99 indicators.
    if (name.substr(0, 2) == EnsureTwoDigits(static_cast<float>(k))) continue;
    ShowMessageBox("Maintenance needed on table INDICATORS.\nAbout to renumber column INDICATOR_NAME,\n"
                   "to make sure that the numbers are consecutive.\nYou'll need to restart Korvana afterwards.",
                   umtWarning);
    // This corrects the whole list in memory, so the remaining positions pass the test and the
    // message appears once.
    Renumber();
    RequestProgramEnd();
  }
}

// Gives the names their positions as numbers, in memory first and then in the database within one
// transaction.
void TArrayManager::Renumber() {
  for (int k = 1; k <= FIndicatorList->Count(); ++k) {
    const std::string code = FIndicatorList->Names(k - 1);
    const std::string name = FIndicatorList->ValueFromIndex(k - 1);
    long long number = 0;
    const std::string number2 = EnsureTwoDigits(static_cast<float>(k));
    // An existing number is replaced, otherwise one is put in front: at position 3 both "07 Rain"
    // and "Rain" become "03 Rain". The min guards a one-character name, for which substr(2) would
    // raise.
    const std::string renamed = ReadInteger(name.substr(0, 2), number) ? number2 + name.substr(std::min<std::size_t>(2, name.size()))
                                                                       : number2 + " " + Trim(name);
    FIndicatorList->Put(k - 1, code + "=" + renamed);
  }
  TDatabaseBroker& broker = IniDatabaseBroker();
  TBrokerTransaction transaction(broker);
  for (int k = 0; k < FIndicatorList->Count(); ++k)
    broker.GetSQLConnection()->ExecuteDirect(
        "UPDATE INDICATORS SET INDICATOR_NAME=" + QuotedSqlString(FIndicatorList->ValueFromIndex(k)) +
        " WHERE INDICATOR_CODE=" + QuotedSqlString(FIndicatorList->Names(k)));
  transaction.Commit();
}

void TArrayManager::SetExcludedYears(const std::string& aSource) {
  // Compares texts, so the same years written in another order than the stored one count as a
  // change and cause a reload.
  if (aSource == FExcludedYears.CommaText()) return;
  FExcludedYears.SetCommaText(aSource);
  const int none = FExcludedYears.IndexOf("1900");
  // "1900,2003" is kept as "2003", while "1900" alone stays and, as a year like others, would
  // exclude only 1900.
  if (none >= 0 && FExcludedYears.Count() > 1) FExcludedYears.Delete(none);
  FDirty = true;
}

// Sorting by name is sorting by number, since names begin with two digits. An unknown code is kept
// under the name "00", which puts it first and makes LoadIndicators pass over it.
void TArrayManager::SetIncludedIndicators(const std::string& aSource) {
  if (aSource == FIncludedIndicators.CommaText()) return;
  TStringList entries;
  entries.SetCommaText(aSource);
  std::vector<std::pair<std::string, std::string>> codes;  // name, code
  for (int i = 0; i < entries.Count(); ++i) {
    const std::string& code = entries[i];
    if (code.empty()) continue;
    if (std::any_of(codes.begin(), codes.end(), [&](const auto& c) { return SameText(c.second, code); })) continue;
    codes.emplace_back(CodeToName(code), code);
  }
  // Only names are compared; the stable sort leaves codes with equal names in the order given.
  std::stable_sort(codes.begin(), codes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  FIncludedIndicators.Clear();
  for (const auto& c : codes) FIncludedIndicators.Add(c.second);
  FDirty = true;
}

TYearArray TArrayManager::GetCropYears() {
  LoadWhenDirty();
  return FCropYears;
}

TYieldArray TArrayManager::GetYields() {
  LoadWhenDirty();
  return FYieldArray;
}

TIndicatorMatrix TArrayManager::GetIndicatorData() {
  LoadWhenDirty();
  return FIndicatorData;
}

// Works on the published list, so Instance must have run before. Codes are tried before positions:
// "3" means the indicator with code 3 if there is one, else the third in the list.
std::string TArrayManager::CodeToName(const std::string& aCode) {
  if (gIndicatorList == nullptr || gIndicatorList->Count() == 0)
    throw std::runtime_error("List of indicator names is not available!");
  const std::string code = TrimRight(aCode);
  for (int i = 0; i < gIndicatorList->Count(); ++i)
    if (SameText(gIndicatorList->Names(i), code)) return gIndicatorList->ValueFromIndex(i);
  long long position = 0;
  if (ReadInteger(code, position) && position >= 1 && position <= gIndicatorList->Count())
    return gIndicatorList->ValueFromIndex(static_cast<int>(position) - 1);
  Warn("Indicator with code " + code + " not found!");
  return "00";
}

// A number within capacity but beyond the list gives its two digits alone. Too large a number
// gives a text here, whereas GetIndicatorCode raises.
std::string TArrayManager::GetIndicatorName(int aNumber) const {
  if (aNumber > kMaxIndicators) return std::to_string(kMaxIndicators) + " Unknown";
  if (aNumber <= 0) return "";
  if (aNumber <= FIndicatorList->Count()) return FIndicatorList->ValueFromIndex(aNumber - 1);
  return EnsureTwoDigits(static_cast<float>(aNumber));
}

std::string TArrayManager::GetIndicatorCode(int aNumber) const {
  if (aNumber > kMaxIndicators) throw std::runtime_error("No matching indicator found for supplied number.");
  if (aNumber <= 0) return "00";
  if (aNumber <= FIndicatorList->Count()) return FIndicatorList->Names(aNumber - 1);
  return EnsureTwoDigits(static_cast<float>(aNumber));
}

std::string TArrayManager::GetIndicatorNumber(const std::string& aName) const {
  for (int i = 0; i < FIndicatorList->Count(); ++i)
    if (SameText(FIndicatorList->Names(i), aName)) return FIndicatorList->ValueFromIndex(i).substr(0, 2);
  return "00";
}

std::string TArrayManager::EnsureTwoDigits(float aValue) {
  // In the default rounding mode 2.5 gives "02" and 3.5 gives "04"; 99.5 becomes 100 and raises.
  const double rounded = std::nearbyint(static_cast<double>(aValue));
  if (rounded > 99) throw std::runtime_error("Input value exceeds maximum");
  std::string text = std::to_string(static_cast<long long>(rounded));
  return text.size() == 1 ? "0" + text : text;
}

int TArrayManager::IndexOfYear(const TYearArray& aYearArray, double aYear) {
  // The arrays count from 1, and the comparison is exact, which suits whole years.
  for (int i = 1; i <= TYearArray::Size; ++i)
    if (aYearArray[i] == aYear) return i;
  return -1;
}

void TArrayManager::InitArray(TYieldArray& AArray, double AValue) { AArray.Fill(AValue); }

// Leaves FDirty as it is: after a call from outside with nothing dirty, the getters answer zeros
// until the selection changes.
void TArrayManager::ResetArrays() {
  FCropYears.Fill(0);
  FYieldArray.Fill(0);
  FIndicatorData.Fill(0);
}

void TArrayManager::SetReuseRows(bool aValue) {
  FReuseRows = aValue;
  FRows.clear();
}

const TAggregationList& TArrayManager::Rows(const TPersistentObjectClass& aClass,
                                            const std::string& aQuery, const TStringList& aParams,
                                            const std::function<void(TAggregationList&)>& aOnFresh) {
  // The text of all parameters is part of the key, so a query with another year, region or
  // indicator code has an entry of its own.
  const std::string key = aQuery + "\n" + aParams.Text();
  const auto found = FRows.find(key);
  if (found != FRows.end()) return *found->second;
  std::unique_ptr<TAggregationList> fresh = IniDatabaseBroker().GetObjects(aClass, aQuery, &aParams);
  // Applied once, before the rows are kept. Were it applied to kept rows as well, a shift of 1
  // would turn 2004 into 2005 on the first load and 2006 on the second.
  if (aOnFresh) aOnFresh(*fresh);
  if (!FReuseRows) {
    // Replacing FLastRows frees the rows of the call before, so a caller must be done with them by
    // then.
    FLastRows = std::move(fresh);
    return *FLastRows;
  }
  return *(FRows[key] = std::move(fresh));
}

void TArrayManager::LoadWhenDirty() {
  if (!FDirty) return;
  Load();
  // Cleared only after a full load; if Load raises, the next getter tries again.
  FDirty = false;
}

void TArrayManager::Load() {
  ResetArrays();
  FNumObservations = 0;
  // Must precede LoadIndicators, which takes its first year and its row count from the yields.
  LoadYields();
  LoadIndicators();
}

void TArrayManager::LoadYields() {
  TDatabaseBroker& broker = IniDatabaseBroker();
  if (!broker.GetConnected()) throw std::runtime_error("Connection to database was lost unexpectedly.");
  TStringList params;
  params.Add(Line("StartYear", FStartYear));
  params.Add(Line("EndYear", FEndYear));
  params.Add(Line("StatCropNo", FStatCropNo));
  params.Add(Line("NutsCode", FNutsCode));
  const TAggregationList& rows =
      Rows(TCropStatistic::ClassType(), ".\\Queries\\CropStatistics.sql", params, nullptr);
  int n = 0;
  bool warned = false;
  for (const auto* row : Items<TCropStatistic>(rows)) {
    // Rows marked as not included and excluded years take no position, so the years in the arrays
    // may have gaps.
    if (row->GetIncluded() == 0 || FExcludedYears.IndexOf(std::to_string(row->GetYear())) >= 0) continue;
    if (n == kMaxYears) {
      if (!warned) Warn("Cannot handle more than " + std::to_string(kMaxYears) + " years with observations!");
      warned = true;
      continue;
    }
    ++n;
    FCropYears[n] = row->GetYear();
    FYieldArray[n] = row->GetOfficialYield();
  }
  // The target year gets a row of its own with a missing yield: after 2001 to 2005, target 2006
  // becomes row 6. Testing n >= 1 first keeps FCropYears[n] from being read at 0.
  if (n >= 1 && FTargetYear > FCropYears[n] && n < kMaxYears) {
    ++n;
    FCropYears[n] = FTargetYear;
    FYieldArray[n] = MissingValue;
  }
  // Counts the added target year too. NumObservations answers this without loading, so it is up to
  // date only after one of the array getters has run.
  FNumObservations = n;
}

void TArrayManager::LoadIndicators() {
  // With nothing to load, the matrix keeps the zeros of ResetArrays.
  if (FIncludedIndicators.Count() == 0 || FNumObservations == 0) return;
  const int shift = CalendarYearShift(MonthNumberOf(GetAgriculturalYearStart()), FDecade);
  const int firstYear = static_cast<int>(FCropYears[1]);
  TStringList params;
  // The query works in calendar years: with a shift of 1 and 2001 as the first crop year, it
  // starts at 2000.
  params.Add(Line("StartYear", firstYear - shift));
  // The target year's values are read too, also when it lies after the end year: the library
  // predicts from them.
  params.Add(Line("EndYear", std::max(FEndYear, FTargetYear - shift)));
  params.Add(Line("StatCropNo", FStatCropNo));
  params.Add(Line("NutsCode", FNutsCode));
  // A placeholder that the loop fills for each indicator; the other parameters are the same for
  // all of them.
  params.Add("IndicatorCode=");
  params.Add(Line("DekadInYear", FDecade));
  TDatabaseBroker& broker = IniDatabaseBroker();
  for (int k = 0; k < FIncludedIndicators.Count(); ++k) {
    const std::string code = Trim(FIncludedIndicators[k]);
    const std::string name = CodeToName(code);
    long long d = 0;
    // The column comes from the name, not from k, so leaving indicators out does not move the
    // others. Names without a number, and the "00" of an unknown code, give 0 and are passed over.
    if (!ReadInteger(name.substr(0, 2), d)) d = 0;
    if (d > kMaxIndicators) {
      Warn("Cannot handle more than " + std::to_string(kMaxIndicators) + " indicators!");
      continue;
    }
    if (d < 1) continue;
    // A number that is no code names the indicator at that position: its column is loaded with
    // what the database holds for that number, missing values when nothing. The broker checks
    // that the text is a code before it goes into the statement.
    const int known = FIndicatorList->IndexOfName(code);
    params.SetValues("IndicatorCode", known >= 0 ? FIndicatorList->Names(known) : code);
    if (!broker.GetConnected()) throw std::runtime_error("Connection to database was lost unexpectedly.");
    // The rows keep the crop year of each value (the calendar year plus the shift).
    const TAggregationList& rows =
        Rows(TIndicatorValue::ClassType(), ".\\Queries\\IndicatorValues.sql", params,
             [shift](TAggregationList& aFresh) {
               for (auto* row : Items<TIndicatorValue>(aFresh)) row->SetYear(row->GetYear() + shift);
             });
    std::vector<const TIndicatorValue*> values;
    for (auto* row : Items<TIndicatorValue>(rows)) values.push_back(row);
    FillColumn(static_cast<int>(d), values);
  }
}

// Writes one column in either layout. The consecutive layout walks years and rows side by side and
// therefore needs the rows in ascending years; the other looks up each observation's year
// separately.
void TArrayManager::FillColumn(int d, const std::vector<const TIndicatorValue*>& aRows) {
  auto put = [&](int aRow, double aValue) {
    if (aRow >= 1 && aRow <= kMaxYears) FIndicatorData(aRow, d) = aValue;
  };
  int next = 1;  // the row after the last one reached
  if (!FIncludeDataWhenYieldMissing) {
    for (int i = 1; i <= FNumObservations; ++i) {
      // Takes the first row of the year without asking GetIncluded, unlike the branch below.
      const auto it = std::find_if(aRows.begin(), aRows.end(),
                                   [&](const auto* r) { return r->GetYear() == FCropYears[i]; });
      put(i, it == aRows.end() ? MissingValue : (*it)->GetIndicatorValue());
    }
    next = FNumObservations + 1;
  } else {
    const int y0 = static_cast<int>(FCropYears[1]);
    // Position i stands for year y0 + i - 1. From 2001 to an end year of 2005, n is 5; values for
    // 2001 and 2003 fill positions 1 and 3, and 2, 4 and 5 are set missing.
    const int n = std::min(FEndYear - y0 + 1, kMaxYears);
    std::size_t q = 0;
    int i = 1;
    while (i <= n) {
      while (q < aRows.size() && aRows[q]->GetIncluded() == 0) ++q;
      if (q == aRows.size()) {
        for (; i <= n; ++i) put(i, MissingValue);
        break;
      }
      const int year = y0 + i - 1;
      // Of several included rows for one year the first is used; the next is then older than the
      // year sought and is dropped.
      if (aRows[q]->GetYear() == year) {
        put(i++, aRows[q++]->GetIndicatorValue());
      } else if (aRows[q]->GetYear() > year) {
        put(i++, MissingValue);
      } else {
        ++q;  // a year before the first observation
      }
    }
    if (FTargetYear > FEndYear) {
      // Remaining included rows are added one position each, in turn and not by year: after 2001
      // to 2005, rows for 2006 and 2007 take positions 6 and 7 when the target is 2007.
      for (; q < aRows.size() && i <= kMaxYears; ++q) {
        if (aRows[q]->GetIncluded() == 0) continue;
        if (aRows[q]->GetYear() <= FTargetYear) put(i, aRows[q]->GetIndicatorValue());
        ++i;
      }
    }
    next = std::max(i, 1);
  }
  // Marks the three positions after the data as missing, such as 6, 7 and 8 when next is 6; those
  // beyond keep their 0 from ResetArrays.
  if (next + 3 <= kMaxYears)
    for (int r = next; r < next + 3; ++r) put(r, MissingValue);
}
