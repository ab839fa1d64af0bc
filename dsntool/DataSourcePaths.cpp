/*
 * Turns the path given by the user into one with single "/" separators and finds the database file
 * it means. ResolvePath comes first: it anchors a relative path at the program folder and leaves
 * an absolute one where it is. LocateDatabaseFile then tests that result on disk and falls back to
 * the shared data folder. No state is kept between calls.
 */
#include "DataSourcePaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/PlatformFolders.h"

namespace brellin {

namespace {

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool StartsWithEither(const std::string& text, const char* slashForm, const char* backslashForm) {
  return text.starts_with(slashForm) || text.starts_with(backslashForm);
}

std::string CollapseSeparators(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  // std::unique keeps the first "/" of each run, so "\\server\share" ends as "/server/share".
  auto doubled = [](char a, char b) { return a == '/' && b == '/'; };
  path.erase(std::unique(path.begin(), path.end(), doubled), path.end());
  return path;
}

// A file as the Windows tool understood it: something that exists and is not a folder.
bool FileExists(const std::string& path) {
  // With the error_code overload a failed lookup does not throw; it counts as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// With '\' read as '/': a "\\server\share" path is absolute, as the file system sees it.
bool IsRelativePath(const std::string& path) { return std::filesystem::path(CollapseSeparators(path)).is_relative(); }

std::string ParentFolder(const std::string& folder) {
  std::string trimmed = folder;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  // "/opt/app/" is trimmed to "/opt/app", its last "/" is at 4, and "/opt/" is returned. The root
  // trims to nothing, so no "/" is found.
  const auto slash = trimmed.rfind('/');
  if (slash == std::string::npos) return "/";
  return trimmed.substr(0, slash + 1);
}

std::string ResolveRelativePrefix(std::string path, std::string baseFolder) {
  baseFolder = WithTrailingSeparator(std::move(baseFolder));
  // With the base "/opt/app/bin/", "../../db/x.mdb" leaves "/opt/" and "db/x.mdb". Surplus steps
  // stay at the root.
  while (StartsWithEither(path, "../", "..\\")) {
    baseFolder = ParentFolder(baseFolder);
    path.erase(0, 3);
  }
  if (StartsWithEither(path, "./", ".\\")) path.erase(0, 2);
  return CollapseSeparators(baseFolder + path);
}

std::string GetCommonDocumentsFolder() {
  return WithTrailingSeparator(platform::CommonDocumentsFolder().string());
}

std::string FileNamePart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileExtension(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string ResolvePath(const std::string& path, const std::string& programFolder) {
  return IsRelativePath(path) ? ResolveRelativePrefix(path, programFolder) : CollapseSeparators(path);
}

std::optional<std::string> LocateDatabaseFile(const std::string& resolved) {
  if (FileExists(resolved)) return resolved;
  // FileNamePart splits at "/" only, so backslashes must already have been converted, as
  // ResolvePath does.
  const std::string shared = GetCommonDocumentsFolder() + "Moswick/data/" + FileNamePart(resolved);
  if (FileExists(shared)) return shared;
  return std::nullopt;
}

}  // namespace brellin
