#include "UDbxConnections.h"

#include <fstream>

#include "UStringList.h"
#include "platform/PlatformFolders.h"

namespace {

std::string Trim(const std::string& aText) {
  const size_t first = aText.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = aText.find_last_not_of(" \t\r\n");
  return aText.substr(first, last - first + 1);
}

// Sections with their lines, in file order; section names compared without regard to case.
template <class F>
void ScanFile(F&& aVisit) {
  std::ifstream in(DbxConnectionsFile());
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Trim(line.substr(1, line.size() - 2));
      aVisit(section, nullptr);
    } else if (const size_t eq = line.find('='); eq != std::string::npos && !section.empty()) {
      const std::string entry = Trim(line.substr(0, eq)) + "=" + Trim(line.substr(eq + 1));
      aVisit(section, &entry);
    }
  }
}

std::string ProgramName() {
  const std::string name = platform::ProgramFile().filename().string();
  return name.substr(0, name.find('.'));
}

}  // namespace

std::filesystem::path DbxConnectionsFile() {
  return platform::CommonDocumentsFolder() / "Moswick" / ProgramName() / "dbxconnections.ini";
}

std::vector<std::string> DbxConnectionSections() {
  std::vector<std::string> sections;
  ScanFile([&](const std::string& aSection, const std::string* aLine) {
    if (aLine == nullptr) sections.push_back(aSection);
  });
  return sections;
}

std::vector<std::string> ReadDbxConnectionSection(const std::string& aSection) {
  std::vector<std::string> lines;
  ScanFile([&](const std::string& aName, const std::string* aLine) {
    if (aLine != nullptr && SameText(aName, aSection)) lines.push_back(*aLine);
  });
  return lines;
}
