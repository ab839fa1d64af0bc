#pragma once
// Whole-file reading and writing for test fixtures, byte for byte.

#include <filesystem>
#include <string>

namespace testfiles {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& aFile);

// Writes aText as the whole file, creating its folder.
void WriteFile(const std::filesystem::path& aFile, const std::string& aText);

}  // namespace testfiles
