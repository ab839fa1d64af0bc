/*
 * Moves whole files through binary streams, so line ends and null bytes pass unchanged.
 */
#include "TestFiles.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace testfiles {

std::string ReadFile(const fs::path& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::ostringstream text;
  // A stream that did not open has nothing to insert, which leaves the text empty.
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& aFile, const std::string& aText) {
  // A bare file name has an empty parent path, which names no folder to create.
  if (aFile.has_parent_path()) fs::create_directories(aFile.parent_path());
  std::ofstream(aFile, std::ios::binary | std::ios::trunc) << aText;
}

}  // namespace testfiles
