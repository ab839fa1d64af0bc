/*
 * Keeps user preferences in an INI file that is seeded from a template when absent. The
 * constructor either opens the file or leaves the tool without one; reading, updating and
 * resetting go through File(), which raises in the second case. Updates are handed to TIniObject,
 * while resetFile rewrites the whole file itself and then leaves the tool closed. isRelevant
 * compares the configured database with the broker's current one, so callers can tell whether the
 * stored values apply.
 */
#include "framework/UCookieTool.h"

#include <filesystem>
#include <stdexcept>

#include "framework/UDatabaseBroker.h"
#include "framework/UUserMessage.h"
#include "platform/AppFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNotInitialised = "CookieTool was not properly initialised!";

}  // namespace

TCookieTool::TCookieTool(const std::string& aFileName) {
  std::error_code ec;
  if (!fs::is_regular_file(aFileName, ec)) {
    try {
      const fs::path folder = getIniDir();
      fs::create_directories(folder);
      fs::copy_file(fs::path(TDatabaseBroker::GetAppDir()) / "resources" / "Cookie.ini",
                    folder / "Cookie.ini", fs::copy_options::overwrite_existing);
    } catch (const std::exception&) {
      GetUserMessage().setText("Could not initiate cookie meant for storing preferences.",
                               umtWarning);
      // FInifile stays empty: HasFile and isRelevant then answer false, and getSetting, updateFile
      // and resetFile raise.
      return;
    }
  }
  FInifile = std::make_unique<TIniFile>(aFileName);
}

TCookieTool::~TCookieTool() = default;

std::string TCookieTool::getIniDir() {
  return platform::WithDelimiter(
      fs::path(platform::AppUserAppDataFolder()) / platform::kMakerFolder / platform::AppName());
}

std::string TCookieTool::getSectionName(const TObject& anObject) {
  const std::string name = anObject.ClassName();
  // The test for empty text is needed because substr(1) raises on an empty string.
  return name.empty() ? name : name.substr(1);
}

const TIniFile& TCookieTool::File() const {
  if (!FInifile) throw std::runtime_error(kNotInitialised);
  return *FInifile;
}

std::string TCookieTool::getSetting(const std::string& aSectionName,
                                    const std::string& aSettingName) const {
  return TIniObject::getSetting(File(), aSectionName, aSettingName);
}

void TCookieTool::updateFile(const std::string& aSectionName, const TStringList* NewValues) {
  // Called for its exception alone, so that updateFile is not entered without a file.
  File();
  TIniObject::Instance().updateFile(aSectionName, NewValues, FInifile);
}

void TCookieTool::updateSetting(const std::string& aSectionName, const std::string& aName,
                                const std::string& aValue) {
  TStringList values;
  values.Add(aName + "=" + aValue);
  updateFile(aSectionName, &values);
}

bool TCookieTool::isRelevant() const {
  if (!FInifile) return false;
  try {
    const TIniObject& ini = TIniObject::Instance();
    const std::string configured =
        ini.getValue("UseDps") == "Y" ? ini.getValue("DbxProviderStr") : ini.getValue("DbQualifier");
    return configured == TDatabaseBroker::Instance().GetDataSourceName();
  } catch (const std::exception&) {
    // A failing look-up, such as a broker that is not active, counts as "not relevant".
    return false;
  }
}

void TCookieTool::resetFile() {
  const fs::path file = File().FileName();
  std::vector<platform::TIniSection> sections = File().Sections();
  for (auto& section : sections)
    for (auto& [key, value] : section.Values) {
      // "Yes" becomes "N", "No" stays as it is and "12" becomes empty.
      if (value.rfind('Y', 0) == 0)
        value = "N";
      else if (value.rfind('N', 0) != 0)
        value.clear();
    }
  fs::path temp = file, backup = file;
  temp.replace_extension(".tmp");
  backup.replace_extension(".bak");
  TIniFile::WriteSections(temp, sections);
  // The path and the sections were copied out above, so the file object can go before its file is
  // renamed.
  FInifile.reset();
  fs::remove(backup);
  // The old file steps aside before the new one takes its name; if the second rename fails, the
  // old content is still there as .bak.
  fs::rename(file, backup);
  fs::rename(temp, file);
  fs::remove(backup);
}
