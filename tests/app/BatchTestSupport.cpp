/*
 * Prepares the input of a korvana run, starts the program through the shell and collects what it
 * leaves behind. SettingsFile and WithIniValue only build text; a test writes the settings file
 * itself, while RunKorvana writes the INI. RunKorvana then points the program's folders into the
 * given root by environment variables, waits for it to end and reads the log and error output back
 * from there. No state is kept in memory between calls, but the folder tree stays on disk, so a
 * second run in the same root finds the files of the first.
 */
#include "BatchTestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace batchtest {

std::string ReadFile(const fs::path& aFile) {
  // A file that cannot be opened reads as an empty string, so a run without a log gives an empty
  // Log, not an exception.
  std::ifstream in(aFile, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& aFile, const std::string& aText) {
  fs::create_directories(aFile.parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before a
  // program started next reads it.
  std::ofstream(aFile, std::ios::binary) << aText;
}

std::vector<std::string> SplitLines(const std::string& aText) {
  std::vector<std::string> lines;
  std::stringstream s(aText);
  // A final newline adds no empty line, but blank lines inside count: "a\n\nb\n" gives "a", "" and
  // "b".
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

std::string SettingsFile(const std::vector<TItem>& aItems) {
  // This list decides which rows are written and in what order. An override under a name not
  // listed here has no effect.
  static const char* const kNames[] = {
      "TargetYear", "StartYear", "EndYear", "ExcludedYears", "TrendModelType",
      "TimetrendSignificanceLevel", "TransformType", "YearOffset", "OrderOfTimetrend", "NumInclYears",
      "Username", "Description", "Timestamp", "FreeIndicators", "ForcedIndicators", "ModelingMethod",
      "ModelOrdering", "BestModelSelection", "DisplayFilterSign", "DisplayFilterSignificance",
      "TermSignificanceLevel", "StatsToDisplay", "MaxVifMeasure", "MaxNumFreeIndicators",
      "MaxNumModelsInSubset", "SignsOfIndicators", "RanksOfIndicators", "NumberOfFreeIndicators",
      "NumberOfForcedIndicators", "CalibrationMode"};
  std::string text = "\"REG_MAP_ID\",\"STAT_CROP_NO\",\"DECADE\",\"ANALYSIS\",\"SETTING_NAME\",\"VALUE\"\r\n";
  for (const TItem& item : aItems) {
    // The defaults agree with each other: 1990 to 2019 are 30 years, and three free indicators are
    // named. Overriding one value does not adjust the others. ExcludedYears, Username, Timestamp
    // and ForcedIndicators have no default and are written empty.
    std::map<std::string, std::string> v = {
        {"TargetYear", "2020"}, {"StartYear", "1990"}, {"EndYear", "2019"}, {"TrendModelType", "Linear"},
        {"TimetrendSignificanceLevel", "0.05"}, {"TransformType", "None"}, {"YearOffset", "1980"},
        {"OrderOfTimetrend", "1"}, {"NumInclYears", "30"}, {"Description", "test"},
        {"FreeIndicators", "RAIN,TAVG,CWB"}, {"ModelingMethod", "BestSubset"}, {"ModelOrdering", "4"},
        {"BestModelSelection", "4"}, {"DisplayFilterSign", "Highlight"},
        {"DisplayFilterSignificance", "Highlight"}, {"TermSignificanceLevel", "0.1"},
        {"StatsToDisplay", "RSQ,PRED"}, {"MaxVifMeasure", "10"}, {"MaxNumFreeIndicators", "2"},
        {"MaxNumModelsInSubset", "5"}, {"SignsOfIndicators", "S+-++++++"}, {"RanksOfIndicators", "#012"},
        {"NumberOfFreeIndicators", "3"}, {"NumberOfForcedIndicators", "0"}, {"CalibrationMode", "0"}};
    for (const auto& [name, value] : item.Values) v[name] = value;
    for (const char* name : kNames)
      text += "\"" + std::to_string(item.Nuts) + "\",\"" + std::to_string(item.Crop) + "\",\"" +
              std::to_string(item.Dekad) + "\",\"R\",\"" + name + "\",\"" + v[name] + "\"\r\n";
  }
  return text;
}

std::string WithIniValue(const std::string& aIni, const std::string& aKey, const std::string& aValue,
                         bool aRemove) {
  std::string out;
  // The key must start the line and be followed directly by "=". Sections are ignored, so the key
  // is changed wherever it occurs; a missing key is not added.
  for (const std::string& line : SplitLines(aIni))
    if (line.rfind(aKey + "=", 0) == 0) {
      if (!aRemove) out += aKey + "=" + aValue + "\n";
    } else {
      out += line + "\n";
    }
  return out;
}

TRun RunKorvana(const fs::path& aRoot, const std::string& aIni, const std::vector<std::string>& aArguments,
                const fs::path& aStartFolder) {
  for (const char* d : {"documents", "appdata", "commonappdata", "tmp"}) fs::create_directories(aRoot / d);
  const fs::path ini = aRoot / "common" / "Moswick" / "korvana" / "korvana.ini";
  // Removes an INI left by an earlier run in the same root, which the program would otherwise
  // find.
  if (aIni.empty()) fs::remove(ini);
  else WriteFile(ini, aIni);
  // TEMP and TMPDIR are emptied so that TMP alone names the temp folder, where the log is read
  // afterwards. If cd fails, the program is not started.
  std::string command = "cd '" + aStartFolder.string() + "' && env QT_QPA_PLATFORM=offscreen" +
                        " KORVANA_DOCUMENTS='" + (aRoot / "documents").string() + "'" +
                        " KORVANA_COMMON_DOCUMENTS='" + (aRoot / "common").string() + "'" +
                        " KORVANA_APPDATA='" + (aRoot / "appdata").string() + "'" +
                        " KORVANA_COMMON_APPDATA='" + (aRoot / "commonappdata").string() + "'" +
                        " TMP='" + (aRoot / "tmp").string() + "' TEMP= TMPDIR= '" KORVANA_BIN_DIR "/korvana'";
  for (const std::string& a : aArguments) command += " '" + a + "'";
  command += " >'" + (aRoot / "stdout.txt").string() + "' 2>'" + (aRoot / "stderr.txt").string() + "'";
  const int status = std::system(command.c_str());
  TRun run;
  // The shell passes on the program's exit code; -1 means the shell itself did not exit normally.
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Log = ReadFile(aRoot / "tmp" / "Korvana_batch.log");
  run.Errors = ReadFile(aRoot / "stderr.txt");
  return run;
}

}  // namespace batchtest
