// Where the program keeps and finds its files on this platform: the special folders (each
// overridable by one environment variable), the temp folder, the user name and the program folder.
// Folders are reported, not created.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The value of the environment variable `name`, or nothing when it is not set.
std::optional<std::string> GetEnvVar(const std::string& name);

// The user's home folder: HOME, else the password database's entry.
std::filesystem::path HomeFolder();

// The user's documents: KORVANA_DOCUMENTS, else the XDG documents folder, else the home folder.
std::filesystem::path DocumentsFolder();
// Documents shared by the program's users: KORVANA_COMMON_DOCUMENTS, else the XDG data home.
std::filesystem::path CommonDocumentsFolder();
// The user's own application data: KORVANA_APPDATA, else the XDG config home.
std::filesystem::path UserAppDataFolder();
// Application data shared by the users: KORVANA_COMMON_APPDATA, else the XDG data home.
std::filesystem::path CommonAppDataFolder();
// TMP, TEMP, TMPDIR, the first one set, else /tmp.
std::filesystem::path TempFolder();

// The login name of the user running the program (looked up once per user id of the process).
std::string UserName();

// The running program's file (from /proc/self/exe, read once per process: the file a process runs
// does not change) and its folder. Under a test folder set by SetProgramFolderForTesting, both are
// reported within that folder.
std::filesystem::path ProgramFile();
std::filesystem::path ProgramFolder();
// Makes ProgramFolder report `folder`; an empty path restores the real one.
void SetProgramFolderForTesting(const std::filesystem::path& folder);

}  // namespace platform
