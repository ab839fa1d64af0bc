// The broker's folders: those of platform/AppFolders, and the check that the application-data
// folder exists.

#include <filesystem>
#include <system_error>

#include "framework/USettingsBroker.h"
#include "framework/UApplication.h"
#include "framework/UUserMessage.h"
#include "platform/AppFolders.h"

namespace fs = std::filesystem;

// Answers questions about folders and paths by passing them to the platform functions, so these
// static methods need no broker object and keep no state. CheckAppDataFolder is different: it
// works on one broker, creates the application-data folder when needed and then points
// FCurrentLocation at it.
std::string TSettingsBroker::GetAppName() { return platform::AppName(); }

std::string TSettingsBroker::GetCommonDocumentsFolder() { return platform::AppCommonDocumentsFolder(); }

std::string TSettingsBroker::GetUserAppDataFolder() { return platform::AppUserAppDataFolder(); }

std::string TSettingsBroker::GetCommonAppDataFolder() { return platform::AppCommonAppDataFolder(); }

std::string TSettingsBroker::GetAppDataFolder() { return platform::AppDataFolder(); }

bool TSettingsBroker::IsUncPath(const std::string& aPath) { return platform::IsUncPath(aPath); }

bool TSettingsBroker::IsRemoteDrive(const std::string& aPath) { return platform::IsRemoteDrive(aPath); }

std::string TSettingsBroker::GetHomeFolder() { return platform::AppHomeFolder(); }

void TSettingsBroker::CheckAppDataFolder() {
  const std::string folder = GetAppDataFolder();
  std::error_code ec;
  // Creates missing parent folders too. This error code decides nothing: the directory test below
  // does, so a folder that already exists passes.
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    ShowMessageBox("Fatal error! Directory " + folder + " not found!", umtError);
    RequestProgramEnd();
  }
  FCurrentLocation = folder;
}
