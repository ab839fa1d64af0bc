// The folders of the program: its short name, the user's home folder for saved files and the
// shared application-data folder with the INI file, and the platform folders behind them.

#include <sys/statfs.h>

#include <filesystem>
#include <system_error>

#include "framework/USettingsBroker.h"
#include "framework/UApplication.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMakerFolder = "Moswick";

// File systems served over the network (statfs magic numbers of NFS, SMB, CIFS, SMB2, AFS, Coda,
// NCP, 9P, Ceph).
constexpr long kRemoteFileSystems[] = {0x6969,     0x517B,     static_cast<long>(0xFF534D42),
                                       static_cast<long>(0xFE534D42), 0x5346414F, 0x73757245,
                                       0x564c,     0x01021997, 0x00c36400};

// The folder name with one trailing delimiter; an unknown folder gives a lone delimiter.
std::string WithDelimiter(const fs::path& aFolder) {
  std::string s = aFolder.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

bool IsNone(const std::string& aFolder) { return aFolder.empty() || aFolder == "/"; }

}  // namespace

std::string TSettingsBroker::GetAppName() {
  const std::string name = platform::ProgramFile().filename().string();
  return name.substr(0, name.find('.'));
}

std::string TSettingsBroker::GetSystemDrive() { return ""; }

std::string TSettingsBroker::GetCommonDocumentsFolder() {
  const std::string folder = WithDelimiter(platform::CommonDocumentsFolder());
  if (!IsNone(folder)) return folder;
  return GetSystemDrive() + "/usr/local/share/";
}

std::string TSettingsBroker::GetUserAppDataFolder() { return WithDelimiter(platform::UserAppDataFolder()); }

std::string TSettingsBroker::GetCommonAppDataFolder() {
  return WithDelimiter(platform::CommonAppDataFolder());
}

std::string TSettingsBroker::GetAppDataFolder() {
  return GetCommonDocumentsFolder() + kMakerFolder + "/" + GetAppName() + "/";
}

bool TSettingsBroker::IsUncPath(const std::string& aPath) {
  const bool share = aPath.rfind("\\\\", 0) == 0 || aPath.rfind("//", 0) == 0;
  std::error_code ec;
  return share && fs::exists(aPath, ec);
}

bool TSettingsBroker::IsRemoteDrive(const std::string& aPath) {
  if (aPath.size() < 2) throw std::runtime_error("Path too short!");
  // The test looks at the file system that holds the nearest existing folder of the path.
  std::error_code ec;
  fs::path probe = fs::absolute(aPath, ec);
  if (ec) throw std::runtime_error("Unable to check path");
  while (!fs::exists(probe, ec) && probe.has_relative_path()) probe = probe.parent_path();
  struct statfs info {};
  if (statfs(probe.c_str(), &info) != 0) throw std::runtime_error("Unable to check path");
  for (long magic : kRemoteFileSystems)
    if (static_cast<long>(info.f_type) == magic) return true;
  return false;
}

std::string TSettingsBroker::GetHomeFolder() {
  const std::string documents = WithDelimiter(platform::DocumentsFolder());
  bool local = false;
  if (!IsNone(documents) && documents.size() >= 2)
    local = !IsUncPath(documents) && !IsRemoteDrive(documents);
  if (local) return documents;
  if (const auto home = platform::GetEnvVar("Home"); home && !home->empty()) return *home;
  return GetUserAppDataFolder() + kMakerFolder + "/";
}

void TSettingsBroker::CheckAppDataFolder() {
  const std::string folder = GetAppDataFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    ShowMessageBox("Fatal error! Directory " + folder + " not found!", umtError);
    RequestProgramEnd();
  }
  FCurrentLocation = folder;
}
