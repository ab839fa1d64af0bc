/*
 * Builds the program's folder names as text on top of the PlatformFolders functions. WithDelimiter
 * brings each folder to one form, and the maker's folder and program name are appended to that.
 * AppHomeFolder also tests where the documents folder lies, through IsUncPath and IsRemoteDrive,
 * before it settles for it.
 */
#include "platform/AppFolders.h"

#include <sys/statfs.h>

#include <stdexcept>
#include <system_error>

#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// File systems served over the network (statfs magic numbers of NFS, SMB, CIFS, SMB2, AFS, Coda,
// NCP, 9P, Ceph).
constexpr long kRemoteFileSystems[] = {0x6969,     0x517B,     static_cast<long>(0xFF534D42),
                                       static_cast<long>(0xFE534D42), 0x5346414F, 0x73757245,
                                       0x564c,     0x01021997, 0x00c36400};

// WithDelimiter turns an empty folder into "/", so a lone delimiter has to count as no folder too.
bool IsNone(const std::string& aFolder) { return aFolder.empty() || aFolder == "/"; }

}  // namespace

std::string AppName() {
  const std::string name = ProgramFile().filename().string();
  // Without a dot, find gives npos and the whole name is kept; "tool.bin.2" gives "tool".
  return name.substr(0, name.find('.'));
}

std::string WithDelimiter(const fs::path& aFolder) {
  std::string s = aFolder.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string AppCommonDocumentsFolder() {
  const std::string folder = WithDelimiter(CommonDocumentsFolder());
  if (!IsNone(folder)) return folder;
  return "/usr/local/share/";
}

std::string AppUserAppDataFolder() { return WithDelimiter(UserAppDataFolder()); }

std::string AppCommonAppDataFolder() { return WithDelimiter(CommonAppDataFolder()); }

std::string AppDataFolder() {
  return AppCommonDocumentsFolder() + kMakerFolder + "/" + AppName() + "/";
}

bool IsUncPath(const std::string& aPath) {
  const bool share = aPath.rfind("\\\\", 0) == 0 || aPath.rfind("//", 0) == 0;
  std::error_code ec;
  // The error_code overload makes a failed lookup read as false instead of throwing.
  return share && fs::exists(aPath, ec);
}

bool IsRemoteDrive(const std::string& aPath) {
  if (aPath.size() < 2) throw std::runtime_error("Path too short!");
  // The test looks at the file system that holds the nearest existing folder of the path.
  std::error_code ec;
  // A relative path is made absolute first, so that climbing to its parents ends at an existing
  // folder. For "/data/new/file" with only "/data" present, statfs is asked about "/data".
  fs::path probe = fs::absolute(aPath, ec);
  if (ec) throw std::runtime_error("Unable to check path");
  while (!fs::exists(probe, ec) && probe.has_relative_path()) probe = probe.parent_path();
  struct statfs info {};
  if (statfs(probe.c_str(), &info) != 0) throw std::runtime_error("Unable to check path");
  for (long magic : kRemoteFileSystems)
    if (static_cast<long>(info.f_type) == magic) return true;
  return false;
}

std::string AppHomeFolder() {
  const std::string documents = WithDelimiter(DocumentsFolder());
  bool local = false;
  // The length test comes first because IsRemoteDrive throws on a path shorter than two
  // characters. Its other exception, for a failed check, still passes to the caller.
  if (!IsNone(documents) && documents.size() >= 2) local = !IsUncPath(documents) && !IsRemoteDrive(documents);
  if (local) return documents;
  // Variable names are case-sensitive here, so "Home" is not the usual HOME.
  if (const auto home = GetEnvVar("Home"); home && !home->empty()) return *home;
  return AppUserAppDataFolder() + kMakerFolder + "/";
}

}  // namespace platform
