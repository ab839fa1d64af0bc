// The start of the window program on copies of the demo database: from the moment the process is
// started (before the libraries are loaded) to the moment the main window is mapped, that is,
// exposed on the screen. Each round starts this program anew as a child that runs the window
// program as korvana runs it; the child notes the time at the main window's first expose event
// and ends. The platform is the one Qt picks (offscreen without a display). Prints every round,
// the median and the least; a first start that makes the user's folders (and, on a database of
// this program's kind, the record that the duplicate check reads at later starts) is printed apart
// and not counted.
//
// With scales, each scale gets a copy of the demo database whose indicator rows are repeated that
// many times under further region numbers (1: the demo database itself), and the rounds go through
// the copies in turn, so that their times are measured in one run side by side.
//
//   startup_bench [rounds [scale ...]]   (default 15 rounds, scale 1)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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
}

// The next starts run as the user of aWork.
void BecomeUser(const fs::path& aWork) {
  setenv("KORVANA_DOCUMENTS", (aWork / "documents").c_str(), 1);
  setenv("KORVANA_COMMON_DOCUMENTS", (aWork / "common").c_str(), 1);
  setenv("KORVANA_APPDATA", (aWork / "appdata").c_str(), 1);
  setenv("KORVANA_COMMON_APPDATA", (aWork / "commonappdata").c_str(), 1);
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) setenv(name, (aWork / "tmp").c_str(), 1);
  if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

// Repeats the indicator rows of both tables aScale - 1 times under further region numbers.
bool Enlarge(const fs::path& aDatabase, int aScale, long long& aRows) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(aDatabase.c_str(), &db) == SQLITE_OK;
  std::string sql = "BEGIN;";
  for (int k = 1; k < aScale; ++k)
    for (const char* table : {"CROP_INDICATOR_DATA", "INDICATOR_DATA"}) {
      const std::string columns = std::string(table) == "INDICATOR_DATA"
                                      ? "INDICATOR_CODE, DECADE, IND_YEAR, INCLUDED, INDICATOR_VALUE"
                                      : "STAT_CROP_NO, INDICATOR_CODE, DECADE, IND_YEAR, INCLUDED, INDICATOR_VALUE";
      sql += "INSERT INTO " + std::string(table) + " SELECT REG_MAP_ID + " + std::to_string(k * 1000000LL) + ", " +
             columns + " FROM " + table + " WHERE REG_MAP_ID < 1000000;";
    }
  sql += "COMMIT;";
  ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* count = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "SELECT (SELECT COUNT(*) FROM CROP_INDICATOR_DATA) + (SELECT COUNT(*) FROM INDICATOR_DATA)",
                                -1, &count, nullptr) == SQLITE_OK &&
       sqlite3_step(count) == SQLITE_ROW;
  if (ok) aRows = sqlite3_column_int64(count, 0);
  sqlite3_finalize(count);
  sqlite3_close(db);
  return ok;
}

double Median(std::vector<double> aTimes) {
  std::sort(aTimes.begin(), aTimes.end());
  const size_t n = aTimes.size();
  return n % 2 ? aTimes[n / 2] : (aTimes[n / 2 - 1] + aTimes[n / 2]) / 2;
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
  std::vector<int> scales;
  for (int i = 2; i < argc; ++i) scales.push_back(std::max(1, std::atoi(argv[i])));
  const bool oneDatabase = scales.empty();
  if (oneDatabase) scales.push_back(1);
  const fs::path work = fs::temp_directory_path() / ("korvana-startup-bench-" + std::to_string(getpid()));
  const std::string self = fs::canonical("/proc/self/exe").string();
  std::map<int, std::vector<double>> times;
  for (const int scale : scales) {
    const fs::path user = work / ("x" + std::to_string(scale));
    if (fs::exists(user)) continue;
    PrepareUser(user);
    long long rows = 0;
    if (!Enlarge(user / "Korvana.db", scale, rows)) {
      std::cerr << "The copy of " << scale << " times the demo's indicator rows could not be made.\n";
      return 1;
    }
    BecomeUser(user);
    const double first = OneStart(self.c_str());
    if (first < 0) {
      std::cerr << "The window program did not show its main window.\n";
      return 1;
    }
    if (!oneDatabase)
      std::printf("%2d x the demo's indicator rows (%lld rows): first start %.1f ms\n", scale, rows, first);
    times[scale];
  }
  for (int r = 0; r < rounds; ++r)
    for (auto& [scale, list] : times) {
      BecomeUser(work / ("x" + std::to_string(scale)));
      const double ms = OneStart(self.c_str());
      if (ms < 0) {
        std::cerr << "Round " << r + 1 << ": the window program did not show its main window.\n";
        return 1;
      }
      list.push_back(ms);
      if (oneDatabase)
        std::printf("round %2d: %6.1f ms\n", r + 1, ms);
      else
        std::printf("round %2d, %2d x: %6.1f ms\n", r + 1, scale, ms);
    }
  for (const auto& [scale, list] : times) {
    const double least = *std::min_element(list.begin(), list.end());
    if (oneDatabase)
      std::printf("start-up to the mapped main window, %zu rounds: median %.1f ms, least %.1f ms (goal: within 250 ms)\n",
                  list.size(), Median(list), least);
    else
      std::printf("%2d x the demo's indicator rows, %zu rounds: median %.1f ms, least %.1f ms (%.2f x the demo's median)\n",
                  scale, list.size(), Median(list), least, Median(list) / Median(times.begin()->second));
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
