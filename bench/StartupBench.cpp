// The start of the window program on a copy of the demo database: from the moment the process is
// started (before the libraries are loaded) to the moment the main window is mapped, that is,
// exposed on the screen. Each round starts this program anew as a child that runs the window
// program as korvana runs it; the child notes the time at the main window's first expose event
// and ends. The platform is the one Qt picks (offscreen without a display). Prints every round,
// the median and the least; a first round that makes the user's folders is not counted.
//
//   startup_bench [rounds]   (default 15)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/UProgramEntry.h"
#include "platform/PlatformFolders.h"
#include "ui/UGuardedApplication.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kMainTitle = "Ferrow Statistical Tool";

long long Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Writes the time of the main window's first expose to the pipe and ends the process there.
class TExposeWatch : public QObject {
 public:
  explicit TExposeWatch(int aFd) : FFd(aFd) {}

 protected:
  bool eventFilter(QObject* aObject, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::Expose && aObject->isWindowType()) {
      auto* window = static_cast<QWindow*>(aObject);
      if (window->isExposed() && window->title() == kMainTitle) {
        const long long at = Now();
        if (write(FFd, &at, sizeof at) != sizeof at) _exit(3);
        _exit(0);
      }
    }
    return false;
  }

 private:
  int FFd;
};

int Child(int aFd, char** argv) {
  platform::SetProgramFolderForTesting(KORVANA_BIN_DIR);
  int argc = 1;
  TGuardedApplication app(argc, argv);
  QApplication::setApplicationDisplayName(kMainTitle);
  std::setlocale(LC_NUMERIC, "C");
  MakeProgramFolderCurrent();
  TExposeWatch watch(aFd);
  app.installEventFilter(&watch);
  RunWindowProgram();
  return 4;  // the main window was never shown
}

// The folders of a user of the demo database, as demo/run-demo makes them.
void PrepareUser(const fs::path& aWork) {
  const fs::path bin = KORVANA_BIN_DIR;
  for (const char* folder : {"documents", "appdata", "commonappdata", "tmp"}) fs::create_directories(aWork / folder);
  fs::copy_file(bin / "demo" / "Korvana.db", aWork / "Korvana.db");
  platform::SetProgramFolderForTesting(bin);
  const std::string program = platform::ProgramFile().filename().string();
  const std::string shortName = program.substr(0, program.find('.'));
  const fs::path ini = aWork / "common" / "Moswick" / shortName / (shortName + ".ini");
  fs::create_directories(ini.parent_path());
  std::ifstream demo(fs::path(KORVANA_SOURCE_DIR) / "demo" / "korvana.ini");
  std::ofstream out(ini);
  for (std::string line; std::getline(demo, line);)
    out << (line.rfind("DbQualifier=", 0) == 0 ? "DbQualifier=" + (aWork / "Korvana.db").string() : line) << "\n";
  setenv("KORVANA_DOCUMENTS", (aWork / "documents").c_str(), 1);
  setenv("KORVANA_COMMON_DOCUMENTS", (aWork / "common").c_str(), 1);
  setenv("KORVANA_APPDATA", (aWork / "appdata").c_str(), 1);
  setenv("KORVANA_COMMON_APPDATA", (aWork / "commonappdata").c_str(), 1);
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) setenv(name, (aWork / "tmp").c_str(), 1);
  if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

// One start: milliseconds to the mapped main window, or a negative number when it failed.
double OneStart(const char* aSelf) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const long long start = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string fd = std::to_string(dup(fds[1]));  // without O_CLOEXEC
    execl(aSelf, aSelf, "--child", fd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  long long at = 0;
  pollfd ready{fds[0], POLLIN, 0};
  const bool got = poll(&ready, 1, 120000) == 1 && read(fds[0], &at, sizeof at) == sizeof at;
  close(fds[0]);
  // The child ends by itself once it has written; one that does not is ended after a while.
  int status = 0;
  for (int i = 0; i < 1000 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  return got ? (at - start) / 1e6 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--child") return Child(std::atoi(argv[2]), argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const fs::path work = fs::temp_directory_path() / ("korvana-startup-bench-" + std::to_string(getpid()));
  PrepareUser(work);
  const std::string self = fs::canonical("/proc/self/exe").string();
  if (OneStart(self.c_str()) < 0) {
    std::cerr << "The window program did not show its main window.\n";
    return 1;
  }
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const double ms = OneStart(self.c_str());
    if (ms < 0) {
      std::cerr << "Round " << r + 1 << ": the window program did not show its main window.\n";
      return 1;
    }
    times.push_back(ms);
    std::printf("round %2d: %6.1f ms\n", r + 1, ms);
  }
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  std::printf("start-up to the mapped main window, %zu rounds: median %.1f ms, least %.1f ms (goal: within 250 ms)\n", n,
              median, times.front());
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
