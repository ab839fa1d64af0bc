// INI files as the program reads and writes them: section lines "[name]" and key lines
// "name=value", names and values without surrounding blanks (and without a pair of quotes around
// the value), key and section names compared without regard to case; lines starting with ';' and
// lines without '=' are comments.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class EIniFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One section: its name as the file spells it, its keys in file order. A key that occurs twice
// keeps its first value; a section that occurs twice is read as one (the first spelling).
struct TIniSection {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Values;

  // The first key of that name (without regard to case), or nullptr.
  const std::string* Find(std::string_view aKey) const;
};

// A file read once at construction; a missing file reads as one without sections.
class TIniFile {
 public:
  explicit TIniFile(std::filesystem::path aFileName);

  const std::filesystem::path& FileName() const { return FFileName; }
  const std::vector<TIniSection>& Sections() const { return FSections; }
  std::vector<std::string> ReadSections() const;
  // Without regard to case; nullptr when absent.
  const TIniSection* FindSection(std::string_view aName) const;
  std::string ReadString(std::string_view aSection, std::string_view aKey,
                         const std::string& aDefault = {}) const;

  // Writes the sections to aFileName, replacing its whole content; a blank line follows every
  // section. Raises EIniFileError when the file cannot be written.
  static void WriteSections(const std::filesystem::path& aFileName,
                            const std::vector<TIniSection>& aSections);

 private:
  std::filesystem::path FFileName;
  std::vector<TIniSection> FSections;
};

// Compares ASCII letters without regard to case.
bool SameIniName(std::string_view a, std::string_view b);

}  // namespace platform
