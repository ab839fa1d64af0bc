#pragma once
// The batch log file: opened once when the log starts, appended line by line, closed when the log
// is finished.
//
// The log lies in the temporary folder, where other users can plant things at its name. Only a
// regular file of this user with a single link is taken (emptied first); a symbolic link, a FIFO,
// a device, a directory, another user's file or a file with further hard links is never opened
// for writing (a FIFO or device is not even opened). In their place a fresh file of the same
// name is made in this user's own folder below the temporary folder, and standard error says so.
//
// An open log is locked. A second run at the same time finds the lock and writes its own log beside
// the first, "<name>-<process id>.log" (standard error says so), so that neither record is cut.

#include <filesystem>
#include <iosfwd>
#include <string>

class TBatchLogFile {
 public:
  TBatchLogFile() = default;
  ~TBatchLogFile();
  TBatchLogFile(const TBatchLogFile&) = delete;
  TBatchLogFile& operator=(const TBatchLogFile&) = delete;

  // Opens aFile as above, else a fresh file of its name in aPrivateFolder (made with mode 0700
  // when missing; it must be a directory of this user that no one else may write). False, with
  // the reasons on aErrors, when neither can be written.
  bool Open(const std::filesystem::path& aFile, const std::filesystem::path& aPrivateFolder,
            std::ostream& aErrors);
  // Appends aText; false when the write fails (the file stays open for the next try).
  bool Append(const std::string& aText);
  void Close();
  bool IsOpen() const { return FFd >= 0; }
  // The file in use (empty while none is open).
  const std::filesystem::path& FileName() const { return FFileName; }

  // This user's folder below aTempFolder: "korvana-<user id>".
  static std::filesystem::path PrivateFolder(const std::filesystem::path& aTempFolder);

 private:
  int FFd = -1;
  std::filesystem::path FFileName;
};
