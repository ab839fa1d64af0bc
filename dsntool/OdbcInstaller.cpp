#include "OdbcInstaller.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <odbcinst.h>
#include <odbcinstext.h>

// unixODBC exports the names of its two odbc.ini files (its own tools use them) but declares them
// only for its own sources. Asking it, rather than repeating its rules, names the very file that
// a failed write was meant for.
extern "C" {
BOOL _odbcinst_UserINI(char* pszFileName, BOOL bVerify);
BOOL _odbcinst_SystemINI(char* pszFileName, BOOL bVerify);
}

namespace brellin {

namespace {

namespace fs = std::filesystem;

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The section name of a header line "[name]", or nothing for any other line.
std::optional<std::string> SectionName(const std::string& line) {
  const std::string trimmed = Trimmed(line);
  if (trimmed.size() < 2 || trimmed.front() != '[') return std::nullopt;
  const auto close = trimmed.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trimmed(trimmed.substr(1, close - 1));
}

// The lines of a file, each whole however long. Only a regular file is read: a device such as
// /dev/full or /dev/zero would never end.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The range [first, last) of the lines of section `name` (compared as the installer does), header
// included; first == last == the line count when there is none.
std::pair<std::size_t, std::size_t> SectionRange(const std::vector<std::string>& lines, const std::string& name) {
  std::size_t first = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto section = SectionName(lines[i]);
    if (!section) continue;
    if (first < lines.size()) return {first, i};
    if (strcasecmp(section->c_str(), name.c_str()) == 0) first = i;
  }
  return {first, lines.size()};
}

// The key=value entries of a section's lines (the header excluded), comments left out.
TAttributeList EntriesOf(const std::vector<std::string>& lines, std::size_t first, std::size_t last) {
  TAttributeList entries;
  for (std::size_t i = first + 1; i < last; ++i) {
    const std::string line = Trimmed(lines[i]);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    entries.push_back({Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1))});
  }
  return entries;
}

std::string ValueOf(const TAttributeList& entries, const char* key) {
  for (const auto& entry : entries)
    if (strcasecmp(entry.key.c_str(), key) == 0) return entry.value;
  return {};
}

const std::string* DataSourceName(const TAttributeList& attributes) {
  for (const auto& attribute : attributes)
    if (attribute.key == "DSN") return &attribute.value;
  return nullptr;
}

// The section of the data source: its header, the driver and every other entry.
std::vector<std::string> SectionLines(const std::string& name, const std::string& driver,
                                      const TAttributeList& attributes) {
  std::vector<std::string> lines{"[" + name + "]", "Driver=" + driver};
  for (const auto& attribute : attributes)
    if (attribute.key != "DSN") lines.push_back(attribute.key + "=" + attribute.value);
  return lines;
}

TInstallerError WriteError(const fs::path& file, const std::string& what) {
  return {ODBC_ERROR_REQUEST_FAILED, "Could not " + what + " " + file.string() + ": " + std::strerror(errno)};
}

// Writes `lines` to a new file beside `target` and puts it in the target's place in one step, so
// that after any failure or kill the target is either the old file or the new one, whole.
bool ReplaceFile(const fs::path& target, const std::vector<std::string>& lines, TInstallerError& error) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = WriteError(folder, "create a file in");
    return false;
  }
  struct stat old {};
  const mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  (void)fchmod(fd, mode);  // a file that keeps mkstemp's 0600 still serves its owner
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (!ok) error = WriteError(target, "write");
  if (close(fd) != 0 && ok) {
    ok = false;
    error = WriteError(target, "write");
  }
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = WriteError(target, "replace");
  }
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// The file to replace: the target of a link, so that the link stays; refused when it is no
// regular file or its folder is missing.
std::optional<fs::path> WritableTarget(const std::string& file, TInstallerError& error) {
  std::error_code ec;
  fs::path target = file;
  if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);
  if (ec) target = file;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) {
    error = {ODBC_ERROR_REQUEST_FAILED, "The folder of " + file + " does not exist"};
    return std::nullopt;
  }
  if (fs::exists(target, ec) && !fs::is_regular_file(target, ec)) {
    error = {ODBC_ERROR_REQUEST_FAILED, file + " is not a regular file"};
    return std::nullopt;
  }
  // The new file takes the old one's place by a rename, which the old one's mode would not stop.
  if (fs::exists(target, ec) && access(target.c_str(), W_OK) != 0) {
    error = WriteError(target, "write");
    return std::nullopt;
  }
  return target;
}

}  // namespace

std::size_t MaxValueLength(const std::string& aKey) {
  // The installer and the drivers read a line of at most INI_MAX_LINE - 1 characters: the key,
  // "=" and the value.
  const std::size_t line = INI_MAX_LINE - 1;
  return aKey.size() + 1 >= line ? 0 : line - aKey.size() - 1;
}

bool IsReservedSectionName(const std::string& aName) {
  for (const char* reserved : {"ODBC", "ODBC Data Sources", "Default"})
    if (strcasecmp(aName.c_str(), reserved) == 0) return true;
  return false;
}

std::string DataSourceFilePath(TDsnScope scope) {
  // The installer writes at most FILENAME_MAX characters, with a folder and a file name joined.
  std::vector<char> name(2 * FILENAME_MAX + 2, '\0');
  const BOOL ok = scope == TDsnScope::System ? _odbcinst_SystemINI(name.data(), 0)
                                             : _odbcinst_UserINI(name.data(), 0);
  return ok ? std::string(name.data()) : std::string();
}

std::optional<TRegisteredDataSource> FindDataSource(TDsnScope scope, const std::string& name) {
  const std::string file = DataSourceFilePath(scope);
  if (file.empty()) return std::nullopt;
  const auto lines = ReadLines(file);
  const auto [first, last] = SectionRange(lines, name);
  if (first == lines.size()) return std::nullopt;
  const TAttributeList entries = EntriesOf(lines, first, last);
  TRegisteredDataSource source{*SectionName(lines[first]), ValueOf(entries, "Driver"), ValueOf(entries, "DBQ")};
  if (source.file.empty()) source.file = ValueOf(entries, "Database");
  return source;
}

bool AddDataSource(TDsnScope scope, const std::string& driver, const TAttributeList& attributes,
                   TInstallerError& error) {
  const std::string* name = DataSourceName(attributes);
  if (name == nullptr) {
    error = {ODBC_ERROR_INVALID_DSN, "No data-source name given"};
    return false;
  }
  const std::string file = DataSourceFilePath(scope);
  if (file.empty()) {
    error = {ODBC_ERROR_REQUEST_FAILED, "The installer names no odbc.ini"};
    return false;
  }
  const auto target = WritableTarget(file, error);
  if (!target) return false;
  std::vector<std::string> lines = ReadLines(*target);
  const std::vector<std::string> section = SectionLines(*name, driver, attributes);
  const auto [first, last] = SectionRange(lines, *name);
  if (first < lines.size()) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin() + static_cast<std::ptrdiff_t>(last));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), section.begin(), section.end());
    if (first + section.size() < lines.size()) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first + section.size()), "");
  } else {
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.push_back("");
    lines.insert(lines.end(), section.begin(), section.end());
  }
  if (!ReplaceFile(*target, lines, error)) return false;

  // What a reader finds now must be what was meant, entry by entry.
  const auto written = ReadLines(*target);
  const auto [from, to] = SectionRange(written, *name);
  const TAttributeList entries = from < written.size() ? EntriesOf(written, from, to) : TAttributeList{};
  bool same = ValueOf(entries, "Driver") == driver;
  for (const auto& attribute : attributes)
    if (attribute.key != "DSN") same = same && ValueOf(entries, attribute.key.c_str()) == attribute.value;
  if (!same) {
    error = {ODBC_ERROR_WRITING_SYSINFO_FAILED, "The data source read back from " + file + " is not the one written"};
    return false;
  }
  return true;
}

}  // namespace brellin
