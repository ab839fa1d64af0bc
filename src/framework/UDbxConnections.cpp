/*
 * Reads named connection sections from the INI file beside the main one, opening and parsing it
 * afresh on each call, so an edit shows at the next read.
 */
#include "framework/UDbxConnections.h"

#include "framework/UIniObject.h"

namespace {

// Read at every use: the broker asks only while it activates.
platform::TIniFile ReadFile() { return platform::TIniFile(DbxConnectionsFile()); }

}  // namespace

std::filesystem::path DbxConnectionsFile() {
  return std::filesystem::path(TIniObject::getIniDir(TIniObject::getIniName())) /
         "dbxconnections.ini";
}

std::vector<std::string> DbxConnectionSections() { return ReadFile().ReadSections(); }

std::vector<std::string> ReadDbxConnectionSection(const std::string& aSection) {
  std::vector<std::string> lines;
  // Held in a local so that the section pointer stays usable throughout the loop.
  const platform::TIniFile file = ReadFile();
  if (const platform::TIniSection* section = file.FindSection(aSection))
    for (const auto& [name, value] : section->Values) lines.push_back(name + "=" + value);
  return lines;
}
