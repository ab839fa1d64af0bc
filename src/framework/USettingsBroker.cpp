// The file side of the settings broker: the settings file and its memory table, and the rows of
// settings objects in it.

#include "framework/USettingsBroker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "framework/UInMemoryDataset.h"
#include "framework/UIniObject.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"
#include "platform/AppFolders.h"

namespace fs = std::filesystem;

namespace {

// CheckMemTable uses this name for both the shipped file and the user's copy. The file a broker
// opens by default has another name, built by DefaultFileName from the application name and the
// INI extension.
constexpr const char* kDefaultSettingsFile = "Korvana.csv";

std::string Ini(const std::string& aKey) { return TIniObject::Instance().getValue(aKey); }

// Paths read from files and dialogs may use backslashes.
std::string Slashed(std::string aPath) {
  std::replace(aPath.begin(), aPath.end(), '\\', '/');
  return aPath;
}

void ErrorMessage(const std::string& aText) { GetUserMessage().setText(aText, umtError); }

// The letter of an analysis number: R, S, M, N for 0 to 3.
char LetterOf(int aAnalysisNo) {
  static constexpr char kLetters[] = {'R', 'S', 'M', 'N'};
  // The range is tested before the array is read; a negative number, which Delete lets past its
  // own test, is stopped here.
  if (aAnalysisNo < 0 || aAnalysisNo > 3) throw std::runtime_error("Settings indicated for an unknown analysis type");
  return kLetters[aAnalysisNo];
}

// Turns the letters of LetterOf back into numbers. It does not throw: a text other than R, S or M,
// the empty one included, counts as 3.
int AnalysisNoOf(const std::string& aLetter) {
  if (aLetter == "R") return 0;
  if (aLetter == "S") return 1;
  if (aLetter == "M") return 2;
  return 3;
}

// Switches the table's filter off when the scope ends, also after a failure.
class TFilterScope {
 public:
  TFilterScope(TInMemoryDataset& aTable, const std::string& aFilter) : FTable(aTable) {
    FTable.SetFilterCaseInsensitive(true);
    FTable.SetFilter(aFilter);
    FTable.SetFiltered(true);
  }
  // The filter is cleared, not put back to what it was, so two scopes must not be nested on one
  // table: the inner one would end the outer one's filter. The case-insensitive option stays on.
  ~TFilterScope() {
    FTable.SetFiltered(false);
    FTable.SetFilter("");
  }
  // A copy would clear the filter at its own end while the first scope is still walking the rows.
  TFilterScope(const TFilterScope&) = delete;
  TFilterScope& operator=(const TFilterScope&) = delete;

 private:
  TInMemoryDataset& FTable;
};

// Whether the first properties after RUN_ID are the key properties in their order.
bool CheckFirstPropNames(const TPropertyTable& aProps) {
  static const char* const kKeys[] = {"NUTS_CODE", "STAT_CROP_NO", "DECADE", "ANALYSIS", "TARGET_YEAR"};
  // The loop below reads the entries 1 to 5, so the table needs at least six.
  if (aProps.Count() < 6) return false;
  for (int i = 0; i < 5; ++i)
    if (aProps[i + 1].Name != kKeys[i]) return false;
  return true;
}

}  // namespace

// --- the settings properties that make rows ---------------------------------------------------

bool TSettingsBroker::IsSettingProperty(const TPropertyInfo& aProperty) {
  return aProperty.Readable() && aProperty.Kind != TPropertyKind::Record;
}

// The search starts at entry 6, behind RUN_ID and the five keys, so a row named like a key is not
// taken for a setting. Names must match in case too. The result points into the property table,
// and is null when nothing fits.
const TPropertyInfo* TSettingsBroker::FindSettingProperty(const TPersistentObject& aObject,
                                                          const std::string& aName) {
  const TPropertyTable& props = aObject.Properties();
  for (int i = 6; i < props.Count(); ++i)
    if (props[i].Name == aName && IsSettingProperty(props[i])) return &props[i];
  return nullptr;
}

void TSettingsBroker::ApplySetting(TSettings& aSettings, const std::string& aName, const std::string& aValue) {
  const TPropertyInfo* property = FindSettingProperty(aSettings, aName);
  // AppendRows writes read-only properties as well, so their rows come back here and are passed
  // over without a message, as are unknown names.
  if (property == nullptr || !property->Writable()) return;
  property->Set(aSettings, ConvertToPropertyKind(*property, aValue));
}

// --- construction -----------------------------------------------------------------------------

TSettingsBroker::TSettingsBroker()
    : FCurrentLocation(platform::WithDelimiter(platform::ProgramFolder().string())), FSettingsFileExt(Ini("SettingsFileExt")) {}

TSettingsBroker::~TSettingsBroker() {
  if (FMemTable) FMemTable->Close();
}

std::string TSettingsBroker::DefaultFileName() const { return GetAppName() + "." + FSettingsFileExt; }

std::string TSettingsBroker::GetFilename() const { return FFileName.empty() ? DefaultFileName() : FFileName; }

// Changes the name without loading anything. FFailedFile is kept, so Save still refuses when the
// new name leads back to the file that failed.
void TSettingsBroker::SetFilename(const std::string& aFileName) {
  FFileName = aFileName;
  FDirty = false;
}

std::string TSettingsBroker::GetCurrentLocation() const { return platform::WithDelimiter(FCurrentLocation); }

void TSettingsBroker::SetCurrentLocation(const std::string& aFolder) {
  std::error_code ec;
  // The error code turns a missing or unreachable folder into a plain false, and the throw comes
  // before the assignment, so a bad path leaves the old location in force.
  if (!fs::is_directory(Slashed(aFolder), ec)) throw std::runtime_error("Invalid path: " + aFolder);
  FCurrentLocation = platform::WithDelimiter(Slashed(aFolder));
}

std::string TSettingsBroker::SettingsFilePath() const { return GetCurrentLocation() + GetFilename(); }

// Gives -1 when the size cannot be read, which keeps a missing file apart from an empty one with
// size 0.
std::int64_t TSettingsBroker::FileSize(const std::string& fileName) {
  std::error_code ec;
  const auto size = fs::file_size(Slashed(fileName), ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

void TSettingsBroker::DefineFromIni(TInMemoryDataset& aTable) const {
  // The INI lists must keep the column order used by number in this class: 0 region, 1 crop, 2
  // dekad, 3 analysis letter, 4 setting name, 5 value. The filters also need the column names
  // REG_MAP_ID, STAT_CROP_NO, DECADE and ANALYSIS.
  aTable.DefineStructure(Ini("Fields"), Ini("FieldSizes"), Ini("FieldTypes"));
}

void TSettingsBroker::CreateMemTable() {
  if (FMemTable) return;
  FMemTable = std::make_unique<TInMemoryDataset>();
  DefineFromIni(*FMemTable);
}

// --- loading and saving -------------------------------------------------------------------------

bool TSettingsBroker::LoadSettings() {
  LoadSettings(SettingsFilePath());
  return true;
}

// Reports a failure with a message and false. The name also sets the broker's location:
// "data/a.csv" gives the location "data/" and the name "a.csv", while "a.csv" alone is looked for
// in the current location.
bool TSettingsBroker::LoadSettings(const std::string& aFileName) {
  std::string path;
  try {
    CreateMemTable();
    fs::path file = Slashed(aFileName);
    if (aFileName.empty()) {
      CheckAppDataFolder();
      file = fs::path(GetCurrentLocation()) / DefaultFileName();
    }
    FFileName = file.filename().string();
    if (file.has_parent_path())
      FCurrentLocation = platform::WithDelimiter(file.parent_path().string());
    else
      file = fs::path(GetCurrentLocation()) / file;
    path = file.string();
    std::error_code ec;
    if (!fs::exists(file, ec)) {
      const fs::path folder = file.parent_path();
      fs::create_directories(folder, ec);
      // The outcome of create_directories is judged here by whether the folder exists, not by its
      // error code.
      if (!fs::is_directory(folder)) throw std::runtime_error("Cannot create directory " + folder.string());
      // Makes an empty file for the load to open; the stream closes at the end of this block,
      // before the load starts.
      std::ofstream created(file);
    }
    FMemTable->LoadFromCSVFile(path);
    for (FMemTable->First(); !FMemTable->Eof(); FMemTable->Next()) {
      if (FMemTable->Fields(4).AsString() != "HighlightWrongSign") continue;
      GetUserMessage().setText(
          std::string("The file you opened, contains settings which have been replaced. ") +
              "Please choose \"Save settings as\" from the file menu to make sure that " +
              "your settings file is updated and check the contents of the new file.",
          umtWarning);
      // Converts the whole table in one pass and moves its cursor, so the search must end after
      // it. The file on disk keeps the old names until it is saved.
      ConvertOldSettingNames();
      GetUserMessage().setText("In-memory settings were converted successfully ...", umtInfo);
      break;
    }
    FDirty = false;
    FFailedFile.clear();
    return true;
  } catch (const std::exception& e) {
    ErrorMessage(e.what());
    FDirty = true;
    // Save compares its target with this path, so that a partly loaded table does not overwrite
    // the file.
    FFailedFile = path;
    return false;
  }
}

void TSettingsBroker::ConvertOldSettingNames() {
  for (FMemTable->First(); !FMemTable->Eof(); FMemTable->Next()) {
    const std::string name = FMemTable->Fields(4).AsString();
    std::string renamed;
    if (name == "HighlightWrongSign")
      renamed = "DisplayFilterSign";
    else if (name == "HighlightIfNotSignificant")
      renamed = "DisplayFilterSignificance";
    else
      continue;
    const std::string value = FMemTable->Fields(5).AsString();
    long long flag = 0;
    // The value is tested before Edit, so a bad one does not leave its row open for editing. Rows
    // converted earlier stay converted.
    if (!TryStrToIntFixed(value, flag)) throw EConvertError("'" + value + "' is not a valid integer value");
    FMemTable->Edit();
    FMemTable->Fields(4).SetAsString(renamed);
    // The old flag becomes a filter word: "0" gives "Allow", another integer such as "1" or "-1"
    // gives "Highlight".
    FMemTable->Fields(5).SetAsString(flag == 0 ? "Allow" : "Highlight");
    FMemTable->Post();
  }
}

// Returns false when there is no table, when the target is the file that failed to load, or when
// writing fails. The paths are compared as normalised text, so "data/./a.csv" equals "data/a.csv";
// saving under another name remains possible.
bool TSettingsBroker::Save() {
  if (!FMemTable) return false;
  const std::string path = SettingsFilePath();
  // A file that did not load completely is not replaced by the part that did.
  if (!FFailedFile.empty() && fs::path(FFailedFile).lexically_normal() == fs::path(path).lexically_normal()) {
    ErrorMessage("The settings file " + path +
                 " could not be loaded completely; it is not saved, so that none of its settings are lost.");
    return false;
  }
  try {
    FMemTable->SaveToCSVFile(path);
    return true;
  } catch (const std::exception& e) {
    ErrorMessage(e.what());
    return false;
  }
}

// Adds one row per readable setting and repeats the keys in each. It does not look for existing
// rows, so appending a set twice doubles it; UpdateMemTable is the way to change a set already
// there.
void TSettingsBroker::AppendRows(TInMemoryDataset& aTable, const TSettings& aSettings) {
  const TPropertyTable& props = aSettings.Properties();
  CheckFirstPropNames(props);
  const std::string letter = aSettings.GetANALYSIS().substr(0, 1);
  for (int i = 6; i < props.Count(); ++i) {
    if (!IsSettingProperty(props[i])) continue;
    // The text is fetched before Append because a getter may raise, as GetExcludedYears does for a
    // list that is too long; no half-filled row is left then.
    const std::string value = GetPropText(aSettings, props[i].Name);
    aTable.Append();
    aTable.Fields(0).SetAsInteger(aSettings.GetNUTS_CODE());
    aTable.Fields(1).SetAsInteger(aSettings.GetSTAT_CROP_NO());
    aTable.Fields(2).SetAsInteger(aSettings.GetDECADE());
    aTable.Fields(3).SetAsString(letter);
    aTable.Fields(4).SetAsString(props[i].Name);
    aTable.Fields(5).SetAsString(value);
    aTable.Post();
  }
}

void TSettingsBroker::ExportSettings(const TSettings* aSettings) {
  if (aSettings == nullptr) return;
  try {
    // A table of its own keeps the export to this one set and leaves the rows in memory untouched.
    TInMemoryDataset table;
    DefineFromIni(table);
    AppendRows(table, *aSettings);
    table.SaveToCSVFile(SettingsFilePath());
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

void TSettingsBroker::AddToMemTable(const TSettings* aSettings) {
  if (!FMemTable) throw std::runtime_error("MemTable not initialised; insert request aborted.");
  if (aSettings == nullptr) return;
  try {
    AppendRows(*FMemTable, *aSettings);
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

// Builds the filter text without applying it. A zero key drops its condition and so widens the
// match: 12, 3, 0, 'R' gives "REG_MAP_ID=12 AND STAT_CROP_NO=3 AND ANALYSIS='R'", which covers
// every dekad. A negative crop is dropped too, but a negative region or dekad is still compared.
std::string TSettingsBroker::SetFilter(int aNutsCode, int aStatCropNo, int aDecade, char aLetter) {
  std::string filter;
  if (aNutsCode != 0) filter += "REG_MAP_ID=" + std::to_string(aNutsCode) + " AND ";
  if (aStatCropNo > 0) filter += "STAT_CROP_NO=" + std::to_string(aStatCropNo) + " AND ";
  if (aDecade != 0) filter += "DECADE=" + std::to_string(aDecade) + " AND ";
  return filter + "ANALYSIS='" + aLetter + "'";
}

// Rewrites the values of rows that exist and adds none for settings without a row. Zero keys in
// the settings object widen the filter, so the rows of several sets may be changed.
void TSettingsBroker::UpdateMemTable(const TSettings* aSettings) {
  if (!FMemTable) throw std::runtime_error("MemTable not initialised; update request aborted.");
  if (aSettings == nullptr) return;
  const char letter = aSettings->GetANALYSIS().empty() ? 'N' : aSettings->GetANALYSIS()[0];
  TFilterScope filter(*FMemTable, SetFilter(aSettings->GetNUTS_CODE(), aSettings->GetSTAT_CROP_NO(),
                                            aSettings->GetDECADE(), letter));
  for (FMemTable->First(); !FMemTable->Eof(); FMemTable->Next()) {
    const auto* property = FindSettingProperty(*aSettings, FMemTable->Fields(4).AsString());
    if (property == nullptr) continue;
    const std::string value = GetPropText(*aSettings, property->Name);
    FMemTable->Edit();
    // Column 5 is not part of the filter, so the posted row stays in view and the walk goes on
    // undisturbed.
    FMemTable->Fields(5).SetAsString(value);
    FMemTable->Post();
  }
}

bool TSettingsBroker::SettingsExist(char aAnalysis, int aNutsCode, int aStatCropNo, int aDecade) {
  if (!FMemTable) {
    ErrorMessage("MemTable not initialised; update request aborted.");
    return false;
  }
  try {
    // The first six properties make no rows, hence the subtraction. The rows are counted without a
    // look at their names, and letters other than R and S are measured by the base settings.
    int required = TSettings::ClassProperties().Count() - 6;
    if (aAnalysis == 'R') required = TRegressionSettings::ClassProperties().Count() - 6;
    if (aAnalysis == 'S') required = TScenarioSettings::ClassProperties().Count() - 6;
    TFilterScope filter(*FMemTable, SetFilter(aNutsCode, aStatCropNo, aDecade, aAnalysis));
    return FMemTable->RecordCount() >= required;
  } catch (const std::exception& e) {
    ErrorMessage(e.what());
    return false;
  }
}

bool TSettingsBroker::Delete(int aAnalysisNo, int aNutsCode, int aStatCropNo, int aDecade) {
  if (aAnalysisNo > 3) throw std::runtime_error("Settings indicated for an unknown analysis type");
  if (!FMemTable) throw std::runtime_error("MemTable not initialised; deletion of settings aborted.");
  try {
    TFilterScope filter(*FMemTable, SetFilter(aNutsCode, aStatCropNo, aDecade, LetterOf(aAnalysisNo)));
    // The loop needs no Next: Delete makes the following row current, and a Next would skip it.
    // With zero keys this removes every matching set of the analysis.
    FMemTable->First();
    while (!FMemTable->Eof()) FMemTable->Delete();
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
  return true;
}

// Sorts the collection oldest first and deletes table rows from the front; the collection itself
// keeps its items. With 5 sets and maxNum 3, n goes from 5 to 3 and the sets 1 and 2 lose their
// rows. An item that gives null also lowers n.
void TSettingsBroker::PruneSettings(TIndexedCollection& ASettings, int maxNum) {
  ASettings.Sort(TSettingsComparison());
  int n = ASettings.size();
  for (int i = 1; i <= ASettings.size() && n > maxNum; ++i, --n) {
    const auto* settings = ASettings.getItemAs<TSettings>(i);
    if (settings == nullptr) continue;
    Delete(AnalysisNoOf(settings->GetANALYSIS()), settings->GetNUTS_CODE(), settings->GetSTAT_CROP_NO(),
           settings->GetDECADE());
  }
}

void TSettingsBroker::EmptyMemTable() {
  if (FMemTable) FMemTable->EmptyTable();
}

// Loads the user's copy without changing the broker's file name or location, so a later Save still
// goes where those point.
void TSettingsBroker::CheckMemTable() {
  CreateMemTable();
  const fs::path shipped = platform::ProgramFolder() / "resources" / kDefaultSettingsFile;
  const fs::path copy = fs::path(GetHomeFolder()) / "resources" / kDefaultSettingsFile;
  std::error_code ec;
  // The user's copy may hold settings of their own: it is made once, never replaced.
  if (!fs::exists(copy, ec)) fs::copy_file(shipped, copy, ec);
  FMemTable->LoadFromCSVFile(copy.string());
}

void TSettingsBroker::AddFromCSVFile(const std::string& aFileName) {
  CreateMemTable();
  TStringList lines;
  lines.LoadFromFile(Slashed(aFileName));
  TInMemoryDataset::CheckTextLines(lines, aFileName);
  const std::vector<std::string> header =
      TInMemoryDataset::StrToStringArray(lines.Count() > 0 ? lines[0] : std::string());
  // The count is checked first so that header[i] below stays in range. Names must follow the
  // table's column order, in either case, and a mismatch is raised before a row is added.
  if (static_cast<int>(header.size()) != FMemTable->FieldCount()) throw std::runtime_error("Field names do not match!");
  std::vector<TField*> fields;
  for (int i = 0; i < FMemTable->FieldCount(); ++i) {
    if (!SameText(header[i], FMemTable->Fields(i).FieldName())) throw std::runtime_error("Field names do not match!");
    fields.push_back(&FMemTable->Fields(i));
  }
  // A key that is no number would put its row into another set.
  FMemTable->AddLines(lines, fields, aFileName, TInMemoryDataset::TUnreadableNumber::Refused);
  FDirty = false;
}

// Moves the cursor to the first row, so it must not be called in the middle of a walk over the
// table.
bool TSettingsBroker::HasSettings() {
  if (!FMemTable) return false;
  FMemTable->First();
  return !FMemTable->Eof();
}

// Reads the current row without a check: the table must exist and its cursor must stand on a row.
void TSettingsBroker::GetKeyValues(int& aNutsCode, int& aStatCropNo, int& aDecade, std::string& aAnalysis) {
  aNutsCode = static_cast<int>(FMemTable->Fields(0).AsInteger());
  aStatCropNo = static_cast<int>(FMemTable->Fields(1).AsInteger());
  aDecade = static_cast<int>(FMemTable->Fields(2).AsInteger());
  aAnalysis = FMemTable->Fields(3).AsString();
}

// Counts the unbroken run of rows at the top that share the first row's four keys. Twenty rows for
// dekad 9 followed by one for dekad 10 give 20; rows with the first key further down are not
// counted. The cursor is left behind the run.
int TSettingsBroker::GetSizeOfSet() {
  if (!FMemTable) CheckMemTable();
  FMemTable->First();
  if (FMemTable->Eof()) return 0;
  int nuts = 0, crop = 0, dekad = 0;
  std::string analysis;
  GetKeyValues(nuts, crop, dekad, analysis);
  int count = 0;
  for (; !FMemTable->Eof(); FMemTable->Next()) {
    int n = 0, c = 0, d = 0;
    std::string a;
    GetKeyValues(n, c, d, a);
    if (n != nuts || c != crop || d != dekad || a != analysis) break;
    ++count;
  }
  return count;
}
