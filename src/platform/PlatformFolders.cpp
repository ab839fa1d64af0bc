/*
 * Finds folders by trying sources in turn: an overriding variable, then the XDG variable or file,
 * then a path below the home folder. Overridable and XdgBase carry this chain for the public
 * functions, and an empty variable counts as unset throughout. The program folder can be replaced
 * by a process-wide test folder, which programFolderMutex guards; the user name has a cache with a
 * lock of its own.
 */
#include "platform/PlatformFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::mutex programFolderMutex;
// Empty means that no test folder is set. Read and write it only with programFolderMutex held.
fs::path programFolderForTesting;

// A variable that is set and not empty; an empty one counts as unset, as XDG asks.
std::optional<std::string> NonEmptyEnvVar(const std::string& name) {
  auto value = GetEnvVar(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// The path without "." or ".." parts and without a trailing separator.
fs::path Clean(const fs::path& path) {
  // Normalising "/a/./b/" gives "/a/b/", whose file name is empty, so the parent step yields
  // "/a/b". The root has no relative part and stays "/".
  fs::path clean = path.lexically_normal();
  if (clean.has_relative_path() && !clean.has_filename()) clean = clean.parent_path();
  return clean;
}

// The password database's entry of the running user, or nullptr.
const passwd* OwnEntry(passwd& entry, std::vector<char>& buffer) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // The strings in entry point into buffer, so the caller owns both and must keep buffer alive
  // while it uses the result. sysconf may answer -1 for no fixed limit, hence the fallback size.
  buffer.assign(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd* result = nullptr;
  // A user without an entry is no error for getpwuid_r: it returns 0 and leaves result null.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0) return nullptr;
  return result;
}

// An XDG base folder: the variable when it holds an absolute path, else home / fallback.
fs::path XdgBase(const char* variable, const char* fallback) {
  // The XDG rules call for ignoring relative paths, so such a value leads to the fallback.
  if (auto value = NonEmptyEnvVar(variable); value && fs::path(*value).is_absolute())
    return fs::path(*value);
  return HomeFolder() / fallback;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs ("$HOME/..." or an absolute path), if it names a
// folder other than home itself.
std::optional<fs::path> XdgDocumentsFolder() {
  std::ifstream in(XdgBase("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  // If the file cannot be opened, the loop body never runs and the result is empty. The first line
  // that starts with the key decides, whether or not its value is usable.
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0) continue;
    auto end = line.find('"', key.size());
    if (end == std::string::npos) return std::nullopt;
    std::string value = line.substr(key.size(), end - key.size());
    fs::path folder;
    if (value.rfind("$HOME", 0) == 0) {
      std::string rest = value.substr(5);
      // What follows "$HOME" must be nothing or a slash, so "$HOMEDIR/x" is rejected instead of
      // being read as a folder below home.
      if (!rest.empty() && rest.front() != '/') return std::nullopt;
      // Appending an absolute path with "/" would replace the home folder, so the leading slash
      // goes first: "$HOME/Papers" leaves "/Papers", which is joined as "Papers".
      folder = HomeFolder() / fs::path(rest).relative_path();
    } else if (fs::path(value).is_absolute()) {
      folder = value;
    } else {
      return std::nullopt;
    }
    if (Clean(folder) == Clean(HomeFolder())) return std::nullopt;
    return Clean(folder);
  }
  return std::nullopt;
}

// The fallback is passed as a function so that its lookups run only when the variable is unset.
fs::path Overridable(const char* variable, fs::path (*fallback)()) {
  if (auto value = NonEmptyEnvVar(variable)) return fs::path(*value);
  return fallback();
}

}  // namespace

std::optional<std::string> GetEnvVar(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  // The text is copied because a later change to the environment may overwrite what getenv points
  // to.
  return std::string(value);
}

fs::path HomeFolder() {
  if (auto home = NonEmptyEnvVar("HOME")) return fs::path(*home);
  passwd entry{};
  std::vector<char> buffer;
  if (const passwd* own = OwnEntry(entry, buffer); own && own->pw_dir) return fs::path(own->pw_dir);
  return fs::path("/");
}

fs::path DocumentsFolder() {
  return Overridable("KORVANA_DOCUMENTS", [] { return XdgDocumentsFolder().value_or(HomeFolder()); });
}

fs::path CommonDocumentsFolder() {
  return Overridable("KORVANA_COMMON_DOCUMENTS", [] { return XdgBase("XDG_DATA_HOME", ".local/share"); });
}

fs::path UserAppDataFolder() {
  return Overridable("KORVANA_APPDATA", [] { return XdgBase("XDG_CONFIG_HOME", ".config"); });
}

fs::path CommonAppDataFolder() {
  return Overridable("KORVANA_COMMON_APPDATA", [] { return XdgBase("XDG_DATA_HOME", ".local/share"); });
}

fs::path TempFolder() {
  for (const char* name : {"TMP", "TEMP", "TMPDIR"})
    if (auto value = NonEmptyEnvVar(name)) return fs::path(*value);
  return fs::path("/tmp");
}

std::string UserName() {
  // Every settings object asks; the password database is read again only when the user id changed
  // or held no name.
  static std::mutex lock;
  static std::optional<uid_t> knownUid;
  static std::string knownName;
  const uid_t uid = getuid();
  {
    std::lock_guard guard(lock);
    // An empty knownUid equals no user id, so the first call always goes on to the lookup.
    if (knownUid == uid) return knownName;
  }
  passwd entry{};
  std::vector<char> buffer;
  if (const passwd* own = OwnEntry(entry, buffer); own && own->pw_name && *own->pw_name) {
    // The lock is not held during the lookup, so threads may query at the same time; each then
    // stores its own result under the lock. The name is copied because own points into the local
    // buffer.
    const std::string name = own->pw_name;
    std::lock_guard guard(lock);
    knownUid = uid;
    knownName = name;
    return name;
  }
  // Names from here on are not cached, so the next call tries the password database again.
  for (const char* variable : {"USER", "LOGNAME"})
    if (auto value = NonEmptyEnvVar(variable)) return *value;
  return std::to_string(uid);
}

fs::path ProgramFile() {
  static const fs::path running = [] {
    std::error_code error;
    // With the error_code overload a failed read gives an empty path instead of an exception.
    return fs::read_symlink("/proc/self/exe", error);
  }();
  std::lock_guard lock(programFolderMutex);
  // Only the folder is replaced; the real file name is kept, so names derived from it do not
  // change under test.
  if (!programFolderForTesting.empty()) return programFolderForTesting / running.filename();
  return running;
}

fs::path ProgramFolder() {
  {
    // The inner block releases the mutex before ProgramFile locks it again. std::mutex is not
    // recursive, so holding it across that call would deadlock.
    std::lock_guard lock(programFolderMutex);
    if (!programFolderForTesting.empty()) return programFolderForTesting;
  }
  return ProgramFile().parent_path();
}

void SetProgramFolderForTesting(const fs::path& folder) {
  std::lock_guard lock(programFolderMutex);
  programFolderForTesting = folder;
}

}  // namespace platform
