/*
 * Loads the main INI file into a flat list in memory and rewrites INI files on disk. Instance
 * works out name and folder, and the constructor reads the file; getValue then answers from
 * memory. Both updateFile methods build new sections with Rewritten, write them to a temporary
 * file and swap that in with ReplaceWithBackup. They leave the list in memory as it was, so new
 * values are seen only after FreeInstance and another Instance.
 */
#include "framework/UIniObject.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>

#include "framework/UApplication.h"
#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"
#include "platform/AppFolders.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<TIniObject> instance;
// The missing file has been told: the program is ending, and a later look for it (a caller that
// reads a key meanwhile) asks again to end without showing the same dialogs once more.
bool missingTold = false;

// Control returns to the caller, which must still give a result or throw. At the first failed look
// both getIniDir and the constructor come here before missingTold is set, so two dialogs appear.
void Fatal(const std::string& aText) {
  if (!missingTold) ShowMessageBox(aText, umtError);
  RequestProgramEnd();
}

// The new value that NewValues gives for aKey, if any.
std::optional<std::string> NewValueOf(const TStringList& aNewValues, const std::string& aKey) {
  // A "Name=Value" line wins over a line with an attached box.
  if (const int i = aNewValues.IndexOfName(aKey); i >= 0) return aNewValues.ValueFromIndex(i);
  for (int i = 0; i < aNewValues.Count(); ++i) {
    if (!SameText(aNewValues[i], aKey)) continue;
    TObject* box = aNewValues.Objects(i);
    // A line without a box, or with one of another type, is passed over and the search goes on.
    if (auto* integer = dynamic_cast<TIntObject*>(box)) return std::to_string(integer->value);
    if (auto* real = dynamic_cast<TFloatObject*>(box)) return FloatToStrGeneral(real->value);
  }
  return std::nullopt;
}

// The sections of aFile that hold keys, with the new values put into those that aTakes accepts.
template <class Takes>
std::vector<platform::TIniSection> Rewritten(const TIniFile& aFile, const TStringList& aNewValues,
                                             Takes aTakes) {
  std::vector<platform::TIniSection> sections;
  for (platform::TIniSection section : aFile.Sections()) {
    // A section without keys is left out of the rewritten file.
    if (section.Values.empty()) continue;
    // Only keys already present are visited, so a new value with an unknown name is dropped
    // silently, and a key found in several accepted sections changes in each.
    if (aTakes(section.Name))
      for (auto& [key, value] : section.Values)
        if (auto newValue = NewValueOf(aNewValues, key)) value = *newValue;
    sections.push_back(std::move(section));
  }
  return sections;
}

// The file becomes the ".bak" file and the temporary file takes its name. When the second step
// fails the former file is put back, so the file never goes missing. Answers the failed rename.
std::optional<std::pair<fs::path, fs::path>> ReplaceWithBackup(const fs::path& aFile, const fs::path& aTemp,
                                                               const fs::path& aBackup) {
  std::error_code error;
  // Only one backup generation is kept. A failure here is not looked at, since the next call
  // overwrites the error.
  fs::remove(aBackup, error);
  if (fs::exists(aFile, error)) {
    fs::rename(aFile, aBackup, error);
    // Nothing has moved yet, so the file still stands under its own name.
    if (error) return std::pair{aFile, aBackup};
  }
  fs::rename(aTemp, aFile, error);
  if (error) {
    std::error_code ignored;
    // The backup goes back only if the name is free; the error reported stays that of the rename
    // that failed first.
    if (!fs::exists(aFile, ignored)) fs::rename(aBackup, aFile, ignored);
    return std::pair{aTemp, aFile};
  }
  return std::nullopt;
}

// The extension is replaced, not appended: "app.ini" gives "app.tmp". The path is taken by value,
// so the caller's own stays unchanged.
fs::path WithExtension(fs::path aFile, const char* aExtension) { return aFile.replace_extension(aExtension); }

}  // namespace

TIniObject& TIniObject::Instance() {
  if (!instance) {
    const std::string name = getIniName();
    // When the constructor throws, instance stays empty, which is what lets the next call try
    // again.
    instance = std::make_unique<TIniObject>(fs::path(getIniDir(name)) / name);
  }
  return *instance;
}

// References obtained from Instance are dangling after this call.
void TIniObject::FreeInstance() {
  instance.reset();
  missingTold = false;
}

TIniObject::TIniObject(const fs::path& aFileName) : FFileName(aFileName) {
  std::error_code error;
  // With the error code passed, a path that cannot be examined counts as missing instead of
  // raising a filesystem error.
  if (!fs::is_regular_file(FFileName, error)) {
    const std::string text =
        "Fatal error! Ini-file could not be located in folder " + platform::WithDelimiter(FFileName.parent_path());
    Fatal(text);
    // Set only after Fatal, which would otherwise show nothing.
    missingTold = true;
    throw EIniFileNotFound(text);
  }
  missingTold = false;
  const TIniFile file(FFileName);
  // Section names are dropped here. With Path=x in one section and Path=y in a later one, both
  // lines are kept and getValue answers x.
  for (const auto& section : file.Sections())
    for (const auto& [key, value] : section.Values) FInitParams.Add(key + "=" + value);
}

std::string TIniObject::getIniName() { return platform::AppName() + ".ini"; }

// The folder is returned even when the file is not there; Instance then meets the missing file
// again in the constructor, which throws.
std::string TIniObject::getIniDir(const std::string& IniName) {
  const fs::path folder = platform::AppDataFolder();
  std::error_code error;
  if (!fs::is_regular_file(folder / IniName, error)) Fatal("Ini-file not found! Check common documents folder ...");
  return platform::WithDelimiter(folder);
}

std::string TIniObject::getResourceDir() const {
  try {
    // The path is only put together, not looked up on disk; an empty ResourceSubDir leaves the INI
    // folder itself.
    return platform::WithDelimiter(fs::path(getIniDir(getIniName())) / getValue("ResourceSubDir"));
  } catch (const std::exception&) {
    Fatal("Resource directory not found! Check common documents folders ...");
    return {};
  }
}

std::string TIniObject::getValue(const std::string& Name) const { return FInitParams.Values(Name); }

std::string TIniObject::getSetting(const TIniFile& Inifile, const std::string& SectionName,
                                   const std::string& SettingName) {
  for (const auto& section : Inifile.Sections()) {
    if (section.Name != SectionName) continue;
    const std::string* value = section.Find(SettingName);
    // The first section of that name decides, even when it lacks the key; a later one of the same
    // name is not searched.
    return value ? *value : std::string();
  }
  return {};
}

bool TIniObject::updateFile(const TStringList* NewValues) {
  // Nothing to change counts as success and leaves the file and its backup untouched.
  if (NewValues == nullptr || NewValues->Empty()) return true;
  const fs::path temp = WithExtension(FFileName, ".tmp");
  try {
    // Read afresh from disk, because FInitParams no longer knows the sections.
    const TIniFile current(FFileName);
    if (!fs::is_regular_file(FFileName)) throw EIniObjectError("no INI file");
    TIniFile::WriteSections(temp, Rewritten(current, *NewValues, [](const std::string&) { return true; }));
    // A failed rename is turned into an exception so that the handler below removes the temporary
    // file and reports it.
    if (ReplaceWithBackup(FFileName, temp, WithExtension(FFileName, ".bak"))) throw EIniObjectError("rename");
    return true;
  } catch (const std::exception&) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    GetUserMessage().setText("Writing of ini-file failed. Please check whether it is intact", umtError);
    return false;
  }
}

void TIniObject::updateFile(const std::string& SectionName, const TStringList* NewValues,
                            std::unique_ptr<TIniFile>& Inifile) {
  if (NewValues == nullptr || NewValues->Empty()) return;
  if (!Inifile) throw EIniObjectError("No INI file is open for the rewrite of section " + SectionName);
  // A copy, because Inifile is released before the path is last used.
  const fs::path file = Inifile->FileName();
  const fs::path temp = WithExtension(file, ".tmp");
  const fs::path folder = temp.parent_path();
  // A bare file name has no parent folder to create.
  if (!folder.empty()) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
      throw EIniObjectError("Unable to create directory " + folder.string() +
                            ". Error number: " + std::to_string(error.value()));
  }
  TIniFile::WriteSections(temp, Rewritten(*Inifile, *NewValues,
                                          [&](const std::string& aName) { return aName == SectionName; }));
  // The file is closed before the renames, as Windows can refuse to rename a file that is open.
  // Errors up to this point leave the caller's Inifile as it was.
  Inifile.reset();
  // The replacement runs at every debug level; only the message depends on DebugLevel.
  if (auto failed = ReplaceWithBackup(file, temp, WithExtension(file, ".bak")); failed && DebugLevel() > 0)
    GetUserMessage().setText("Unable to rename file " + failed->first.string() + " to " + failed->second.string(),
                             umtInfo);
  // Done after a failed rename too, so that the caller does not get back an empty pointer.
  Inifile = std::make_unique<TIniFile>(file);
}

int TIniObject::DebugLevel() const {
  const std::string text = getValue("DebugLevel");
  int level = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
  // The whole text must be a number: "2" gives 2, while "2x", " 2" and empty text give 0.
  return ec == std::errc() && ptr == text.data() + text.size() ? level : 0;
}
