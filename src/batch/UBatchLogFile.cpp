#include "batch/UBatchLogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kInUse = "another batch run that goes on writes its log there";

std::string ErrnoText(int aError) { return std::strerror(aError); }

// Why the object that lstat or fstat describes is no log of ours; empty when it is one.
std::string Refusal(const struct stat& aInfo) {
  if (S_ISLNK(aInfo.st_mode)) return "it is a symbolic link";
  if (S_ISFIFO(aInfo.st_mode)) return "it is a FIFO";
  if (S_ISCHR(aInfo.st_mode) || S_ISBLK(aInfo.st_mode)) return "it is a device";
  if (S_ISDIR(aInfo.st_mode)) return "it is a directory";
  if (!S_ISREG(aInfo.st_mode)) return "it is no regular file";
  if (aInfo.st_uid != geteuid()) return "it belongs to another user";
  if (aInfo.st_nlink != 1) return "it has more than one hard link";
  return {};
}

// A regular file of ours with one link at aFile (created when missing), emptied; -1 with
// aReason otherwise. Nothing but a regular file is ever opened, and a link is never followed.
int OpenOwnFile(const fs::path& aFile, std::string& aReason) {
  struct stat before {};
  const bool existed = ::lstat(aFile.c_str(), &before) == 0;
  if (existed) {
    aReason = Refusal(before);
    if (!aReason.empty()) return -1;
  }
  const int fd = ::open(aFile.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    aReason = errno == ELOOP ? "it is a symbolic link" : ErrnoText(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    aReason = ErrnoText(errno);
  } else if (existed && (info.st_dev != before.st_dev || info.st_ino != before.st_ino)) {
    aReason = "it was replaced while it was opened";
  } else {
    aReason = Refusal(info);
  }
  // The lock lasts as long as the file is open, and ends with the process however it ends.
  if (aReason.empty() && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
    aReason = errno == EWOULDBLOCK ? kInUse : ErrnoText(errno);
  if (aReason.empty() && ::ftruncate(fd, 0) != 0) aReason = ErrnoText(errno);
  if (aReason.empty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) aReason = ErrnoText(errno);
  if (!aReason.empty()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// aFolder as a directory of ours that no one else may write, made when missing.
bool EnsurePrivateFolder(const fs::path& aFolder, std::string& aReason) {
  if (::mkdir(aFolder.c_str(), 0700) != 0 && errno != EEXIST) {
    aReason = ErrnoText(errno);
    return false;
  }
  struct stat info {};
  if (::lstat(aFolder.c_str(), &info) != 0) {
    aReason = ErrnoText(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) aReason = "it is no directory";
  else if (info.st_uid != geteuid()) aReason = "it belongs to another user";
  else if ((info.st_mode & 022) != 0) aReason = "others may write into it";
  return aReason.empty();
}

// Whether a log of another run that goes on holds aFile.
bool HeldByAnotherRun(const fs::path& aFile) {
  const int fd = ::open(aFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// A new file at aFile (whatever stood there is removed first: the folder is ours), unless the log
// of a run that goes on is there.
int OpenFreshFile(const fs::path& aFile, std::string& aReason) {
  if (HeldByAnotherRun(aFile)) {
    aReason = kInUse;
    return -1;
  }
  if (::unlink(aFile.c_str()) != 0 && errno != ENOENT) {
    aReason = ErrnoText(errno);
    return -1;
  }
  const int fd = ::open(aFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    aReason = ErrnoText(errno);
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    aReason = ErrnoText(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// The name of this run's own log beside aFile: "Korvana_batch-<process id>.log".
fs::path RunOwnName(const fs::path& aFile) {
  return aFile.parent_path() /
         (aFile.stem().string() + "-" + std::to_string(::getpid()) + aFile.extension().string());
}

}  // namespace

TBatchLogFile::~TBatchLogFile() { Close(); }

fs::path TBatchLogFile::PrivateFolder(const fs::path& aTempFolder) {
  return aTempFolder / ("korvana-" + std::to_string(geteuid()));
}

bool TBatchLogFile::Open(const fs::path& aFile, const fs::path& aPrivateFolder, std::ostream& aErrors) {
  Close();
  std::string reason;
  fs::path wanted = aFile;
  FFd = OpenOwnFile(wanted, reason);
  if (FFd < 0 && reason == kInUse) {
    // Two runs at the same time: the other run's record stays whole, this run writes its own.
    wanted = RunOwnName(aFile);
    std::string ownReason;
    FFd = OpenOwnFile(wanted, ownReason);
    if (FFd >= 0) {
      FFileName = wanted;
      aErrors << "The batch log is not written to " << aFile.string() << " (" << reason << ") but to "
              << wanted.string() << "." << std::endl;
      return true;
    }
    reason += "; " + wanted.filename().string() + ": " + ownReason;
  }
  if (FFd >= 0) {
    FFileName = aFile;
    return true;
  }
  fs::path fresh = aPrivateFolder / wanted.filename();
  std::string freshReason;
  if (EnsurePrivateFolder(aPrivateFolder, freshReason)) {
    FFd = OpenFreshFile(fresh, freshReason);
    if (FFd < 0 && freshReason == kInUse) {
      reason += "; " + fresh.string() + ": " + freshReason;
      fresh = RunOwnName(fresh);
      FFd = OpenFreshFile(fresh, freshReason);
    }
  }
  if (FFd < 0) {
    aErrors << "The batch log cannot be written: not to " << aFile.string() << " (" << reason << "), nor to "
            << fresh.string() << " (" << freshReason << ")." << std::endl;
    return false;
  }
  FFileName = fresh;
  aErrors << "The batch log is not written to " << aFile.string() << " (" << reason << ") but to "
          << fresh.string() << "." << std::endl;
  return true;
}

bool TBatchLogFile::Append(const std::string& aText) {
  if (FFd < 0) return false;
  std::size_t written = 0;
  while (written < aText.size()) {
    const ssize_t n = ::write(FFd, aText.data() + written, aText.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

void TBatchLogFile::Close() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  FFileName.clear();
}
