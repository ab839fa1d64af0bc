#pragma once
// The file "dbxconnections.ini" beside the main INI file: named connection sections of
// name=value lines for a preconfigured SQLite or Firebird database.

#include <filesystem>
#include <string>
#include <vector>

// The file in the folder of the main INI file.
std::filesystem::path DbxConnectionsFile();
// The section names in file order; none when the file is missing.
std::vector<std::string> DbxConnectionSections();
// The name=value lines of a section in file order (names and values trimmed); a missing section
// or file reads as no lines.
std::vector<std::string> ReadDbxConnectionSection(const std::string& aSection);
