/*
 * Decides whether a settings file may be loaded by running tests from cheap to costly and stopping
 * at the first that fails. The verdict starts as Good and is changed only by a failure, so a file
 * that passes them all needs no further assignment. Lines are counted only for such a file; after
 * a refusal DataLines is still 0.
 */
#include "app/USettingsFileCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Removes the quotes before trimming, so "DECADE","ANALYSIS" with a trailing carriage return
// compares equal to DECADE,ANALYSIS.
std::string WithoutQuotesTrimmed(std::string aLine) {
  aLine.erase(std::remove(aLine.begin(), aLine.end(), '"'), aLine.end());
  const auto first = aLine.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return aLine.substr(first, aLine.find_last_not_of(" \t\r\n") - first + 1);
}

// Counts occurrences that do not overlap. aPart must not be empty: the search advances by its
// length and would never end.
int CountOf(const std::string& aText, const std::string& aPart) {
  int count = 0;
  for (std::size_t pos = aText.find(aPart); pos != std::string::npos; pos = aText.find(aPart, pos + aPart.size()))
    ++count;
  return count;
}

}  // namespace

TSettingsFileCheck CheckSettingsFile(const std::string& aPath) {
  TSettingsFileCheck check;
  std::error_code ec;
  const fs::path file(aPath);
  // A folder, or a path that cannot be queried, counts as missing too.
  if (!fs::is_regular_file(file, ec)) {
    check.Verdict = TSettingsFileVerdict::Missing;
    return check;
  }
  check.Size = static_cast<std::int64_t>(fs::file_size(file, ec));
  if (file.extension().string() != ".csv") {
    check.Verdict = TSettingsFileVerdict::WrongExtension;
    return check;
  }
  if (check.Size == 0) {
    check.Verdict = TSettingsFileVerdict::Empty;
    return check;
  }
  std::ifstream in(file, std::ios::binary);
  std::string header, second, line;
  std::getline(in, header);
  if (WithoutQuotesTrimmed(header) != "REG_MAP_ID,STAT_CROP_NO,DECADE,ANALYSIS,SETTING_NAME,VALUE") {
    check.Verdict = TSettingsFileVerdict::BadHeader;
    return check;
  }
  if (!std::getline(in, second)) {
    check.Verdict = TSettingsFileVerdict::NoSecondLine;
    return check;
  }
  // Six quoted fields have five separators of the form "," between them. Later lines are not
  // tested for this.
  if (CountOf(second, "\",\"") != 5) {
    check.Verdict = TSettingsFileVerdict::BadQuoting;
    return check;
  }
  // Starts at 1 because the second line has already been read; blank lines further down count as
  // well.
  check.DataLines = 1;
  while (std::getline(in, line)) ++check.DataLines;
  return check;
}

std::string SettingsFileRefusalText(TSettingsFileVerdict aVerdict, const std::string& aName,
                                    const std::string& aCurrentFileName) {
  switch (aVerdict) {
    case TSettingsFileVerdict::Missing: return "Indicated CSV file does not exist!";
    case TSettingsFileVerdict::WrongExtension:
      return "Warning: only files with extension \"csv\" can be opened; continuing with file " + aCurrentFileName;
    case TSettingsFileVerdict::Empty: return "Empty file detected! Rejecting file " + aName + " ...";
    case TSettingsFileVerdict::BadHeader: return "Invalid header detected! Rejecting file " + aName + " ...";
    case TSettingsFileVerdict::BadQuoting: return "Improper quoting detected! Rejecting file " + aName + " ...";
    default: return "";
  }
}
