#pragma once
// The program's own folders, built on the platform folders: its short name, the shared
// application-data folder that holds the INI file, the user's folder for saved files. Every
// folder is text ending with one path delimiter, except the value of the environment variable
// Home, which is returned unchanged. Folders are reported, not created.

#include <filesystem>
#include <string>

namespace platform {

// The running program's file name up to its first ".".
std::string AppName();
// The folder's name with one trailing delimiter; an unknown (empty) folder gives a lone delimiter.
std::string WithDelimiter(const std::filesystem::path& aFolder);

// The common documents folder, else "/usr/local/share/".
std::string AppCommonDocumentsFolder();
std::string AppUserAppDataFolder();
std::string AppCommonAppDataFolder();
// The common documents folder, the maker's folder "Moswick/", the program's short name and a
// delimiter: where the INI file lies.
std::string AppDataFolder();
// The user's folder for saved files: the documents folder when it is local, else Home, else the
// user's application-data folder followed by "Moswick/".
std::string AppHomeFolder();

// Whether aPath names a network share ("\\server\share" or "//server/share") that exists.
bool IsUncPath(const std::string& aPath);
// Whether aPath lies on a file system mounted from the network; "Path too short!" for fewer than
// two characters, "Unable to check path" when the test itself fails (std::runtime_error).
bool IsRemoteDrive(const std::string& aPath);

// The name of the maker's folder below the application-data folders.
inline constexpr const char* kMakerFolder = "Moswick";

}  // namespace platform
