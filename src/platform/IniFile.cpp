/*
 * Parses an INI file once, in the constructor, into sections that keep the file's order, and
 * answers lookups from memory. Reading and lookup share SameIniName, so the names merged while
 * reading are the same ones that a later search treats as equal. WriteSections is independent of
 * any instance and writes the sections it is handed.
 */
#include "platform/IniFile.h"
#include "platform/TextTrim.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace platform {

bool SameIniName(std::string_view a, std::string_view b) {
  // The size test guards std::equal, which takes no end for b and would read past a shorter one.
  // The casts are needed because tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

const std::string* TIniSection::Find(std::string_view aKey) const {
  for (const auto& [key, value] : Values)
    if (SameIniName(key, aKey)) return &value;
  return nullptr;
}

TIniFile::TIniFile(std::filesystem::path aFileName) : FFileName(std::move(aFileName)) {
  std::ifstream in(FFileName, std::ios::binary);
  if (!in) return;
  TIniSection* current = nullptr;
  bool firstLine = true;
  for (std::string raw; std::getline(in, raw);) {
    std::string_view line = raw;
    // A UTF-8 byte order mark would otherwise hide the "[" or ";" at the start of the first line.
    if (firstLine && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    firstLine = false;
    line = TrimView(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      // The name starts at index 1, so its length is close - 1: in "[Data]" the bracket is at 5
      // and 4 characters are taken. Without "]" the rest of the line is the name.
      const std::string name(TrimView(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      auto found = std::find_if(FSections.begin(), FSections.end(),
                                [&](const TIniSection& s) { return SameIniName(s.Name, name); });
      if (found == FSections.end()) {
        FSections.push_back({name, {}});
        // push_back may move all the sections, so current is taken anew from the vector after each
        // insertion.
        current = &FSections.back();
      } else {
        current = &*found;
      }
      continue;
    }
    const auto equals = line.find('=');
    // Keys that precede the first section header have no owner and are dropped.
    if (current == nullptr || equals == std::string_view::npos) continue;
    const std::string key(TrimView(line.substr(0, equals)));
    if (key.empty() || current->Find(key) != nullptr) continue;
    // Only the first "=" separates, so "a=b=c" gives key "a" and value "b=c".
    std::string_view value = TrimView(line.substr(equals + 1));
    // A value in a pair of double or single quotes reads without them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // The view points into raw, which the next getline overwrites, so the value is stored as a
    // copy.
    current->Values.emplace_back(key, std::string(value));
  }
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const auto& section : FSections) names.push_back(section.Name);
  return names;
}

const TIniSection* TIniFile::FindSection(std::string_view aName) const {
  for (const auto& section : FSections)
    if (SameIniName(section.Name, aName)) return &section;
  return nullptr;
}

std::string TIniFile::ReadString(std::string_view aSection, std::string_view aKey,
                                 const std::string& aDefault) const {
  const TIniSection* section = FindSection(aSection);
  const std::string* value = section ? section->Find(aKey) : nullptr;
  // The default stands in only for an absent section or key; a key present with an empty value
  // returns the empty text.
  return value ? *value : aDefault;
}

void TIniFile::WriteSections(const std::filesystem::path& aFileName,
                             const std::vector<TIniSection>& aSections) {
  std::ofstream out(aFileName, std::ios::binary | std::ios::trunc);
  for (const auto& section : aSections) {
    out << '[' << section.Name << "]\n";
    for (const auto& [key, value] : section.Values) out << key << '=' << value << '\n';
    out << '\n';
  }
  // Closing before the test flushes the buffer, so a full disk is noticed as well as a file that
  // could not be opened.
  out.close();
  if (!out) throw EIniFileError("Unable to write file " + aFileName.string());
}

}  // namespace platform
