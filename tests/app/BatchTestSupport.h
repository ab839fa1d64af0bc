#pragma once
// Running the built program korvana headless in a private folder tree (documents, common
// documents with the INI file, application data, temp), and the settings files it runs.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace batchtest {

std::string ReadFile(const std::filesystem::path& aFile);
void WriteFile(const std::filesystem::path& aFile, const std::string& aText);
std::vector<std::string> SplitLines(const std::string& aText);

// One regression item of a settings file: the 30 rows of a set, with overrides by name.
struct TItem {
  int Nuts, Crop, Dekad;
  std::map<std::string, std::string> Values;
};
std::string SettingsFile(const std::vector<TItem>& aItems);

struct TRun {
  int ExitCode = -1;
  std::string Log;
  std::string Errors;
  std::vector<std::string> Lines() const { return SplitLines(Log); }
};

// The demo INI with the value of aKey replaced (aRemove: the line dropped).
std::string WithIniValue(const std::string& aIni, const std::string& aKey, const std::string& aValue,
                         bool aRemove = false);
// Writes aIni where the program looks for it under aRoot (an empty aIni: no INI file there) and
// runs korvana with aArguments from aStartFolder; the log is read from aRoot/tmp.
TRun RunKorvana(const std::filesystem::path& aRoot, const std::string& aIni,
                const std::vector<std::string>& aArguments, const std::filesystem::path& aStartFolder);

}  // namespace batchtest
