// Where brellin looks for the database file named on its command line.
//
// The path may be written the Windows way: a relative path may use "\" as well as "/", and it is
// resolved against the tool's own folder, not the current folder.
#pragma once

#include <optional>
#include <string>

namespace brellin {

// Relative as the file system sees the path with '\' read as '/': "..\x" is relative,
// "\\server\share\x" is absolute.
bool IsRelativePath(const std::string& path);

// The folder above `folder` (given with or without its trailing "/"), with a trailing "/";
// the parent of the root is the root.
std::string ParentFolder(const std::string& folder);

// Resolves a relative path against `baseFolder`: every leading "../" (or "..\") moves the base one
// folder up, then one leading "./" (or ".\") is dropped and the rest is appended to the base.
// Backslashes become "/" and repeated separators collapse to one.
std::string ResolveRelativePrefix(std::string path, std::string baseFolder);

// The common documents folder, with a trailing "/".
std::string GetCommonDocumentsFolder();

// The part after the last "/" (the whole path when there is none).
std::string FileNamePart(const std::string& path);

// The extension of a file name from its last ".", the dot included; empty when there is no dot.
std::string FileExtension(const std::string& fileName);

// The path as given when it is absolute, else resolved against `programFolder`.
std::string ResolvePath(const std::string& path, const std::string& programFolder);

// The database file for a resolved path: the path itself when a file exists there, else the file
// of the same name in "Moswick/data/" below the common documents folder, else nothing.
std::optional<std::string> LocateDatabaseFile(const std::string& resolvedPath);

}  // namespace brellin
