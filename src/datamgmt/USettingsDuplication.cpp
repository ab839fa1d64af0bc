/*
 * Repeats one model's settings set for a list of areas and dekads, and keeps the period selection
 * of the dekad grid. The constructor checks the header and loads the set into FSet; Write copies
 * it, applies the chosen line edits to the copy, expands that into an output table and puts it in
 * place through a temporary file. The line edits find their rows by setting name, moving the
 * table's cursor as they go. The grid class is independent of the set: two checked boxes define a
 * span that is recomputed after every change.
 */
#include "datamgmt/USettingsDuplication.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "framework/UCalendar.h"
#include "framework/UInMemoryDataset.h"
#include "framework/UIniObject.h"
#include "framework/UModelHelpers.h"
#include "framework/UStringList.h"
#include "framework/UTextUtilities.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMonthInitials = "JFMAMJJASOND";

// The row of a setting, by its name; nullptr-like false when the set has none.
bool FindSetting(TInMemoryDataset& aSet, const std::string& aName) {
  // The cursor is left on the first row with this name, and ValueOf and SetValue rely on that
  // position to reach the VALUE field. After a failed search it stands at the end.
  for (aSet.First(); !aSet.Eof(); aSet.Next())
    if (aSet.FieldByName("SETTING_NAME").AsString() == aName) return true;
  return false;
}

// Moves to the row of a setting the edit needs; its absence ends the write.
void RequireSetting(TInMemoryDataset& aSet, const std::string& aName) {
  if (!FindSetting(aSet, aName))
    throw ESettingsDuplicationError("The settings set has no line for " + aName + "; nothing was written.");
}

std::string ValueOf(TInMemoryDataset& aSet, const std::string& aName) {
  RequireSetting(aSet, aName);
  return aSet.FieldByName("VALUE").AsString();
}

void SetValue(TInMemoryDataset& aSet, const std::string& aName, const std::string& aValue) {
  // This both guards against a missing setting and puts the cursor on the row that Edit then
  // opens.
  RequireSetting(aSet, aName);
  aSet.Edit();
  aSet.FieldByName("VALUE").SetAsString(aValue);
  aSet.Post();
}

std::vector<std::string> SplitCommas(const std::string& aText) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // For "a, ,b" the starts are 0, 2 and 4: "a" is kept, the blank item is dropped and "b" ends at
  // the text's length 5. The next start, 6, ends the loop.
  while (start <= aText.size()) {
    // The minimum turns npos into the text's length, so the last item needs no comma after it, and
    // comma + 1 cannot wrap to 0 and loop forever.
    const std::size_t comma = std::min(aText.find(',', start), aText.size());
    const std::string item = Trim(aText.substr(start, comma - start));
    if (!item.empty()) items.push_back(item);
    start = comma + 1;
  }
  return items;
}

std::string Joined(const std::vector<std::string>& aItems, const std::string& aSeparator) {
  std::string text;
  for (const std::string& item : aItems) text += (text.empty() ? "" : aSeparator) + item;
  return text;
}

// An unlisted letter gives an empty text, which Write takes as the sign to leave the description
// as it was.
std::string ModelText(const std::string& aLetter) {
  if (aLetter == "R") return "Regression model";
  if (aLetter == "S") return "Scenario model";
  if (aLetter == "M") return "Moving average model";
  return "";
}

// A new table with the fields of aSource and a copy of its rows.
std::unique_ptr<TInMemoryDataset> CopyOf(const TInMemoryDataset& aSource) {
  auto copy = std::make_unique<TInMemoryDataset>();
  copy->SetFieldDefs(aSource.FieldDefs());
  copy->CreateTable();
  // Walking the rows needs a non-const table because it moves the cursor. The values stay
  // unchanged, but the source's cursor ends past the last row.
  auto& source = const_cast<TInMemoryDataset&>(aSource);
  for (source.First(); !source.Eof(); source.Next()) {
    copy->Append();
    // Fields are matched by position, which works because the copy was created from the source's
    // own field definitions.
    for (int i = 0; i < source.FieldCount(); ++i) copy->Fields(i).SetValue(source.Fields(i).Value());
    copy->Post();
  }
  return copy;
}

// A file of our own beside aTarget, created new (never through an existing name or link).
fs::path CreateTemporaryBeside(const fs::path& aTarget) {
  // The file sits in the target's own folder because a rename cannot cross file systems. mkstemp
  // overwrites the six X characters in place, so after the call pattern holds the real name.
  std::string pattern = (aTarget.parent_path() / ("." + aTarget.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
    throw ESettingsDuplicationError("Unable to create a file in " + aTarget.parent_path().string() + ": " +
                                    std::error_code(errno, std::generic_category()).message());
  // The file gets the permissions a newly created file would have.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return pattern;
}

}  // namespace

// --- the dekad grid ----------------------------------------------------------------------------

TDekadPeriodGrid::TDekadPeriodGrid(int aStartMonth) : FStartMonth(aStartMonth < 1 || aStartMonth > 12 ? 1 : aStartMonth) {}

// Grid dekads count from 1 and the arrays from 0. Box access by grid dekad goes through here, so a
// number outside the range throws before an array is touched.
std::size_t TDekadPeriodGrid::Index(int aGridDekad) {
  if (aGridDekad < 1 || aGridDekad > 36) throw std::out_of_range("Grid dekad " + std::to_string(aGridDekad) + " lies outside 1..36");
  return static_cast<std::size_t>(aGridDekad - 1);
}

char TDekadPeriodGrid::ColumnInitial(int aColumn) const {
  // Month k stands in column (k - m + 12) mod 12 + 1, so column j shows month (j + m - 2) mod 12 + 1.
  const int month = (aColumn + FStartMonth - 2) % 12 + 1;
  // With a start month of 10, column 4 gives (4 + 10 - 2) mod 12 + 1 = 1, so January's "J" is
  // shown.
  return kMonthInitials[month - 1];
}

// For a start of 28, grid dekad 9 gives 36 mod 36 = 0, read as 36, and grid dekad 10 gives 37 mod
// 36 = 1, the first dekad of the next calendar year.
int TDekadPeriodGrid::WrittenDekad(int aStart, int aGridDekad) {
  const int dekad = (aStart + aGridDekad - 1) % 36;
  return dekad == 0 ? 36 : dekad;
}

int TDekadPeriodGrid::CalendarStartOf(const std::string& aMonthAbbreviation) {
  const std::string month = Trim(aMonthAbbreviation);
  if (month == "JAN") return 1;
  const int number = MonthNumberOf(month);
  // A number above 12 is taken as an unknown month. A valid one maps to the month's first dekad:
  // month 10 gives 3 * 10 - 2 = 28.
  if (number > 12) throw ESettingsDuplicationError("Unknown month that starts the agricultural year: " + month);
  return 3 * number - 2;
}

bool TDekadPeriodGrid::Check(int aGridDekad) {
  const std::size_t i = Index(aGridDekad);
  // Checking a checked box succeeds without counting it again, even when two are checked; this
  // test must therefore precede the limit.
  if (FChecked[i]) return true;
  if (FCellsChecked >= 2) return false;
  FChecked[i] = true;
  ++FCellsChecked;
  Recompute();
  return true;
}

void TDekadPeriodGrid::Uncheck(int aGridDekad) {
  const std::size_t i = Index(aGridDekad);
  // An unchecked box must not lower the counter, which has to match the number of true entries in
  // FChecked because Check's limit and Painted depend on it.
  if (!FChecked[i]) return;
  FChecked[i] = false;
  FCellsChecked = std::max(0, FCellsChecked - 1);
  Recompute();
}

// Rebuilds the whole span from the checked boxes, so the order of clicking does not matter. Boxes
// 5 and 9 set indices 4 to 8, one box sets only its own, and none leaves the span empty.
void TDekadPeriodGrid::Recompute() {
  FCalendarModel.fill(false);
  int first = -1, last = -1;
  for (int i = 0; i < 36; ++i)
    if (FChecked[static_cast<std::size_t>(i)]) {
      if (first < 0) first = i;
      last = i;
    }
  if (first < 0) return;
  for (int i = first; i <= last; ++i) FCalendarModel[static_cast<std::size_t>(i)] = true;
}

// The result is ascending and counts from the start of the agricultural year; WrittenDekad turns
// each entry into a calendar dekad.
std::vector<int> TDekadPeriodGrid::PeriodGridDekads() const {
  std::vector<int> dekads;
  for (int g = 1; g <= 36; ++g)
    if (FCalendarModel[static_cast<std::size_t>(g - 1)]) dekads.push_back(g);
  return dekads;
}

// --- the settings set ----------------------------------------------------------------------------

TSettingsDuplication::TSettingsDuplication(const std::string& aInputFile)
    : FInputFile(aInputFile), FSet(std::make_unique<TInMemoryDataset>()) {
  TStringList lines;
  lines.LoadFromFile(aInputFile);
  std::string headerLine = lines.Count() > 0 ? lines[0] : std::string();
  // A UTF-8 byte order mark would otherwise stick to the first field name and make that field seem
  // missing.
  if (headerLine.rfind("\xEF\xBB\xBF", 0) == 0) headerLine.erase(0, 3);
  const std::vector<std::string> header = TInMemoryDataset::StrToStringArray(headerLine);
  // The required names come from the INI key and may stand in any order and letter case in the
  // header. An empty file has an empty header, so it fails on the first required name.
  for (const std::string& key : TInMemoryDataset::StrToStringArray(TIniObject::Instance().getValue("Fields"))) {
    const bool present =
        std::any_of(header.begin(), header.end(), [&](const std::string& aName) { return SameText(aName, key); });
    if (!present) throw ESettingsDuplicationError("The header of " + aInputFile + " has no field " + key + ".");
  }
  try {
    FSet->LoadFromCSVFile(aInputFile);
  } catch (const std::exception& e) {
    throw ESettingsDuplicationError(e.what());
  }
}

// Defined here because unique_ptr needs the complete TInMemoryDataset to delete it, and the header
// only declares that class.
TSettingsDuplication::~TSettingsDuplication() = default;

int TSettingsDuplication::LineCount() const { return FSet->RecordCount(); }

TDuplicatorInput TSettingsDuplication::CheckInputText(const std::string& aText, int aNutsCode, int aStatCropNo) {
  const auto lineFeeds = std::count(aText.begin(), aText.end(), '\n');
  if (lineFeeds == 1) return TDuplicatorInput::NoSettings;
  // 32 line feeds still pass and 33 are too many. A text without any line feed passes both count
  // tests and throws below, where the second line is sought.
  if (lineFeeds > 30 + 2) return TDuplicatorInput::MoreThanOneModel;
  const std::size_t first = aText.find('\n');
  if (first == std::string::npos || first + 1 >= aText.size()) throw std::runtime_error("Unable to parse the file!");
  const std::size_t second = aText.find('\n', first + 1);
  std::string line = aText.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  // In a file with CRLF line ends the cut at the line feed leaves the carriage return behind.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::vector<std::string> fields = TInMemoryDataset::StrToStringArray(line);
  if (fields.size() < 2) throw std::runtime_error("Unable to parse the file!");
  // The keys are compared as text after trimming, so "07" does not match the code 7.
  const bool same = Trim(fields[0]) == std::to_string(aNutsCode) && Trim(fields[1]) == std::to_string(aStatCropNo);
  return same ? TDuplicatorInput::Ok : TDuplicatorInput::OtherAreaOrCrop;
}

// --- the line edits ------------------------------------------------------------------------------

void TSettingsDuplication::NormaliseExcludedYears(TInMemoryDataset& aSet) {
  std::string value = ValueOf(aSet, "ExcludedYears");
  // The list as every other settings writer gives it: years and commas, no blanks.
  value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
  SetValue(aSet, "ExcludedYears", value);
}

void TSettingsDuplication::FixTrendType(TInMemoryDataset& aSet, int aTimetrend) {
  const TTrendModelType type = aTimetrend == 1 ? tmLinear : (aTimetrend == 2 ? tmQuadratic : tmNone);
  // Both rows are required before the first change, so a missing second one cannot leave the table
  // half edited.
  RequireSetting(aSet, "TrendModelType");
  RequireSetting(aSet, "OrderOfTimetrend");
  SetValue(aSet, "TrendModelType", TGeneralModelHelper::TrendModelTypeToStr(type));
  SetValue(aSet, "OrderOfTimetrend", std::to_string(aTimetrend));
}

void TSettingsDuplication::ForceModelIndicators(TInMemoryDataset& aSet, const std::vector<std::string>& aModelCodes) {
  // All five rows are checked up front for the same reason: the edit is applied whole or not at
  // all.
  for (const char* name : {"NumberOfFreeIndicators", "MaxNumFreeIndicators", "FreeIndicators",
                           "NumberOfForcedIndicators", "ForcedIndicators"})
    RequireSetting(aSet, name);
  const std::vector<std::string> free = SplitCommas(ValueOf(aSet, "FreeIndicators"));
  std::vector<std::string> forced = SplitCommas(ValueOf(aSet, "ForcedIndicators"));
  const auto listed = [](const std::vector<std::string>& aList, const std::string& aCode) {
    return std::any_of(aList.begin(), aList.end(), [&](const std::string& aItem) { return SameText(aItem, aCode); });
  };
  // With free "A,B", forced "C" and codes A, C and X, only A moves: C is not free and X is unknown
  // to the set. Forced becomes "C,A" with a count of 2, and B is dropped when the free list is
  // emptied. A repeated code is added once, since the forced list grows as it is searched.
  for (const std::string& code : aModelCodes)
    if (listed(free, code) && !listed(forced, code)) forced.push_back(code);
  SetValue(aSet, "FreeIndicators", "");
  SetValue(aSet, "ForcedIndicators", Joined(forced, ","));
  SetValue(aSet, "NumberOfFreeIndicators", "0");
  SetValue(aSet, "NumberOfForcedIndicators", std::to_string(forced.size()));
  SetValue(aSet, "MaxNumFreeIndicators", "0");
}

// --- writing -------------------------------------------------------------------------------------

std::string TSettingsDuplication::WithCsvExtension(const std::string& aFileName) {
  fs::path file(aFileName);
  file.replace_extension(".csv");
  return file.string();
}

bool TSettingsDuplication::SameFile(const std::string& aInput, const std::string& aOutput) {
  // The paths are normalised as text because the output need not exist yet. Only the folders are
  // compared on disk, which recognises one folder reached through a link; if that comparison
  // fails, the files count as different.
  const fs::path input = fs::absolute(aInput).lexically_normal();
  const fs::path output = fs::absolute(aOutput).lexically_normal();
  if (input.parent_path() != output.parent_path()) {
    std::error_code ec;
    if (!fs::equivalent(input.parent_path(), output.parent_path(), ec)) return false;
  }
  return SameText(input.filename().string(), output.filename().string());
}

int TSettingsDuplication::Write(const TOptions& aOptions, const std::string& aOutputFile) const {
  if (FSet->RecordCount() < 1) throw ESettingsDuplicationError("Not enough lines!");
  if (aOptions.Targets.empty()) throw ESettingsDuplicationError("No target region selected!");
  if (aOptions.Dekads.empty()) throw ESettingsDuplicationError("No dekad selected!");

  // The edits work on a copy, so FSet keeps the loaded values and a later Write with other options
  // starts from them again.
  std::unique_ptr<TInMemoryDataset> set = CopyOf(*FSet);
  if (aOptions.FixTrendType) FixTrendType(*set, aOptions.Timetrend);
  if (aOptions.ForceIndicators) ForceModelIndicators(*set, aOptions.ModelIndicatorCodes);
  NormaliseExcludedYears(*set);

  TInMemoryDataset output;
  output.SetFieldDefs(set->FieldDefs());
  output.CreateTable();
  // The positions are looked up once in the source set and also used on the output rows, which is
  // valid because both tables share the same field definitions.
  const int area = set->FieldByName("REG_MAP_ID").Index();
  const int dekad = set->FieldByName("DECADE").Index();
  const int analysis = set->FieldByName("ANALYSIS").Index();
  const int name = set->FieldByName("SETTING_NAME").Index();
  const int value = set->FieldByName("VALUE").Index();
  // Two targets, three dekads and 30 settings give 180 rows, and the method then answers 181 with
  // the header.
  for (const int target : aOptions.Targets)
    for (const int d : aOptions.Dekads)
      for (set->First(); !set->Eof(); set->Next()) {
        output.Append();
        for (int i = 0; i < set->FieldCount(); ++i) output.Fields(i).SetValue(set->Fields(i).Value());
        // The source area and dekad keep their keys; another area or dekad takes the copy's.
        if (target != aOptions.SourceNuts) output.Fields(area).SetAsInteger(target);
        if (d != aOptions.SourceDekad) output.Fields(dekad).SetAsInteger(d);
        if (set->Fields(name).AsString() == "Description") {
          const std::string text = ModelText(set->Fields(analysis).AsString());
          if (!text.empty()) output.Fields(value).SetAsString(text);
        }
        output.Post();
      }

  const fs::path target(aOutputFile);
  // Nothing has touched the disk before this point, so the earlier exceptions leave no file
  // behind.
  const fs::path temporary = CreateTemporaryBeside(target);
  try {
    output.SaveToCSVFile(temporary.string());
    // The rename replaces an existing output in one step, so a reader finds either the old file or
    // the complete new one.
    fs::rename(temporary, target);
  } catch (const std::exception& e) {
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing and hiding the error that is
    // about to be reported.
    fs::remove(temporary, ec);
    throw ESettingsDuplicationError("The settings could not be written to " + aOutputFile + ": " + e.what());
  }
  return 1 + output.RecordCount();
}
