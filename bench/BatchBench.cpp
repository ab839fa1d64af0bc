// The batch on the demo database: settings files of 10, 100 and 1000 regression items over its
// regions, crops and dekads (the demo's best-subset and single-free items in turn), each run by
// korvana /batch in a private folder tree on a fresh copy of the database. Per size it prints the
// time per item (median of interleaved rounds), the statements and preparations per item (from
// SQLite's statement trace, through the preload library korvana_sqltrace), the time of those
// statements replayed alone through SQLite on a fresh copy, and the ratio of the two; and the
// share of the window: the same file run without it (this program, headless, as a child) against
// korvana's run. Beside the wall times it prints the processor times (user and system, of the child
// and of the replay), which the disk's commit waits do not blur when other work loads the machine.
// With --baseline another build folder's korvana and headless runner are timed in the same rounds,
// interleaved, each beside the replay of its own statements.
//
//   batch_bench [rounds, default 3] [sizes..., default 10 100 1000] [--baseline <build folder>]
//   batch_bench --headless <settings file>      (the child: the runner without a window)
#include <sqlite3.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "batch/UBatchRunner.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path kBin = KORVANA_BIN_DIR;
const fs::path kSource = KORVANA_SOURCE_DIR;

std::string ReadAll(const fs::path& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& aFile, const std::string& aText) {
  std::ofstream out(aFile, std::ios::binary);
  out << aText;
}

// The rows of the demo item at region/crop/dekad `key` ("8","1","15"), without those three.
std::vector<std::string> TemplateRows(const std::string& aDemo, const std::string& aKey) {
  std::vector<std::string> rows;
  std::istringstream lines(aDemo);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(aKey + ",\"R\",", 0) == 0) rows.push_back(line.substr(aKey.size()));
  return rows;
}

// Items over regions 1..15, crops 1..2 and dekads 1..36, the two templates in turn.
std::string SettingsFile(int aItems) {
  const std::string demo = ReadAll(kSource / "demo" / "DemoBatch.csv");
  const std::vector<std::string> templates[] = {TemplateRows(demo, "\"8\",\"1\",\"15\""),
                                                TemplateRows(demo, "\"10\",\"2\",\"20\"")};
  std::string text = demo.substr(0, demo.find('\n') + 1);
  int made = 0;
  for (int dekad = 1; dekad <= 36 && made < aItems; ++dekad)
    for (int region = 1; region <= 15 && made < aItems; ++region)
      for (int crop = 1; crop <= 2 && made < aItems; ++crop, ++made) {
        const std::string key = "\"" + std::to_string(region) + "\",\"" + std::to_string(crop) +
                                "\",\"" + std::to_string(dekad) + "\"";
        for (const std::string& row : templates[made % 2]) text += key + row + "\n";
      }
  return text;
}

// A private folder tree as the demo batch lays it out, with a fresh copy of the database.
struct Tree {
  fs::path root;
  fs::path bin;  // the build's program folder, whose demo database is copied
  Tree(const fs::path& aRoot, const fs::path& aBin) : root(aRoot), bin(aBin) {
    fs::remove_all(root);
    for (const char* d : {"common/Moswick/korvana", "documents", "appdata", "commonappdata", "tmp"})
      fs::create_directories(root / d);
    fs::copy_file(bin / "demo" / "Korvana.db", root / "Korvana.db");
    std::string ini = ReadAll(kSource / "demo" / "korvana.ini");
    const auto at = ini.find("DbQualifier=");
    ini.replace(at, ini.find('\n', at) - at, "DbQualifier=" + (root / "Korvana.db").string());
    WriteAll(root / "common/Moswick/korvana/korvana.ini", ini);
    // The headless run finds its configuration under its own program name.
    fs::create_directories(root / "common/Moswick/batch_bench");
    WriteAll(root / "common/Moswick/batch_bench/batch_bench.ini", ini);
  }
  std::vector<std::string> Environment(const std::string& aTrace) const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    auto set = [&](const std::string& aName, const std::string& aValue) {
      env.erase(std::remove_if(env.begin(), env.end(),
                               [&](const std::string& v) { return v.rfind(aName + "=", 0) == 0; }),
                env.end());
      env.push_back(aName + "=" + aValue);
    };
    set("KORVANA_DOCUMENTS", (root / "documents").string());
    set("KORVANA_COMMON_DOCUMENTS", (root / "common").string());
    set("KORVANA_APPDATA", (root / "appdata").string());
    set("KORVANA_COMMON_APPDATA", (root / "commonappdata").string());
    for (const char* t : {"TMP", "TEMP", "TMPDIR"}) set(t, (root / "tmp").string());
    set("QT_QPA_PLATFORM", "offscreen");
    if (!aTrace.empty()) {
      set("LD_PRELOAD", (bin.parent_path() / "bench" / "libkorvana_sqltrace.so").string());
      set("KORVANA_SQL_TRACE", aTrace);
    }
    return env;
  }
};

struct Times {
  double wall = 0;
  double cpu = 0;  // user and system
};

double Seconds(const timeval& aTime) { return static_cast<double>(aTime.tv_sec) + aTime.tv_usec / 1e6; }

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Runs aArguments with aEnvironment, output discarded; its wall and processor times in seconds.
Times Run(const std::vector<std::string>& aArguments, const std::vector<std::string>& aEnvironment) {
  std::vector<char*> argv, envp;
  for (const auto& a : aArguments) argv.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : aEnvironment) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    std::cerr << "cannot start " << aArguments[0] << '\n';
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&actions);
  Times times;
  times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  times.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return times;
}

std::vector<std::string> Statements(const fs::path& aTrace) {
  const std::string text = ReadAll(aTrace);
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\0', at);
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Each statement prepared, stepped to its end and finalised, on the tree's database.
Times Replay(const fs::path& aDatabase, const std::vector<std::string>& aStatements) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(aDatabase.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  const double cpu = OwnCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& sql : aStatements) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
  }
  Times times;
  times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  times.cpu = OwnCpuSeconds() - cpu;
  sqlite3_close(db);
  return times;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class TNullSink : public IBatchLogSink {
  void ShowLine(const std::string&) override {}
};

// As korvana runs it, from the program folder, less the window.
int Headless(const std::string& aSettings) {
  platform::SetProgramFolderForTesting(kBin);
  fs::current_path(kBin);
  TNullSink sink;
  TBatchRunner runner(sink);
  runner.FormCreate();
  SetMessageTarget(&runner);
  runner.SetSettingsFileNameUnchecked(aSettings);
  const int code = runner.FormShow();
  SetMessageTarget(nullptr);
  return code;
}

}  // namespace

// One build's figures: korvana, its headless runner and the replay of its own statements.
struct Figures {
  std::vector<Times> withWindow, headless, replay;
  std::size_t statements = 0;
  long long prepared = 0;
};

double Median(const std::vector<Times>& aTimes, double Times::*aPart) {
  std::vector<double> v;
  for (const Times& t : aTimes) v.push_back(t.*aPart);
  return Median(v);
}

void PrintTable(const char* aTitle, const std::vector<int>& aSizes, std::map<int, Figures>& aFigures) {
  if (*aTitle != '\0') std::printf("%s\n", aTitle);
  std::printf("%6s %12s %12s %12s %12s %12s %8s %8s %9s %9s %9s %9s\n", "items", "ms/item", "statements",
              "prepared", "replay ms", "ratio", "window", "no-win", "cpu ms", "cpu nowin", "cpu rep", "cpu ratio");
  for (const int size : aSizes) {
    const Figures& f = aFigures[size];
    const double t = Median(f.withWindow, &Times::wall), h = Median(f.headless, &Times::wall),
                 p = Median(f.replay, &Times::wall);
    const double tc = Median(f.withWindow, &Times::cpu), hc = Median(f.headless, &Times::cpu),
                 pc = Median(f.replay, &Times::cpu);
    std::printf("%6d %12.3f %12.1f %12.1f %12.3f %11.2fx %7.1f%% %8.3f %9.3f %9.3f %9.3f %8.2fx\n", size,
                1000.0 * t / size, static_cast<double>(f.statements) / size,
                static_cast<double>(f.prepared) / size, 1000.0 * p / size, t / p, 100.0 * (1.0 - h / t),
                1000.0 * h / size, 1000.0 * tc / size, 1000.0 * hc / size, 1000.0 * pc / size, tc / pc);
  }
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--headless") return Headless(argv[2]);
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path baseline;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] == "--baseline" && i + 1 < args.size()) {
      baseline = fs::absolute(args[i + 1]);
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  int rounds = !args.empty() ? std::atoi(args[0].c_str()) : 3;
  std::vector<int> sizes;
  for (std::size_t i = 1; i < args.size(); ++i) sizes.push_back(std::atoi(args[i].c_str()));
  if (sizes.empty()) sizes = {10, 100, 1000};
  if (rounds < 1) rounds = 1;
  const fs::path work = fs::temp_directory_path() / ("korvana-batch-bench-" + std::to_string(getpid()));
  fs::create_directories(work);

  // The builds timed: this one, and the baseline when asked for (its program folder and its own
  // headless runner).
  struct Build {
    fs::path bin;
    std::string headless;
    std::map<int, Figures> figures;
    std::map<int, std::vector<std::string>> traces;
  };
  std::vector<Build> builds(1);
  builds[0].bin = kBin;
  builds[0].headless = fs::canonical("/proc/self/exe").string();
  if (!baseline.empty()) {
    Build other;
    other.bin = baseline / "bin";
    other.headless = (baseline / "bench" / "batch_bench").string();
    if (!fs::is_regular_file(other.bin / "korvana") || !fs::is_regular_file(other.headless)) {
      std::cerr << "no korvana or batch_bench in " << baseline << '\n';
      return 2;
    }
    builds.push_back(std::move(other));
  }

  for (const int size : sizes) {
    const fs::path settings = work / ("batch-" + std::to_string(size) + ".csv");
    WriteAll(settings, SettingsFile(size));
    for (Build& build : builds) {
      const Tree tree(work / "tree", build.bin);
      const fs::path trace = work / "trace";
      Run({(build.bin / "korvana").string(), "/batch", settings.string()}, tree.Environment(trace.string()));
      build.traces[size] = Statements(trace);
      build.figures[size].statements = build.traces[size].size();
      build.figures[size].prepared = std::atoll(ReadAll(trace.string() + ".prepared").c_str());
    }
  }
  for (int r = 0; r < rounds; ++r)
    for (const int size : sizes)
      for (Build& build : builds) {
        const fs::path settings = work / ("batch-" + std::to_string(size) + ".csv");
        Figures& f = build.figures[size];
        {
          const Tree tree(work / "tree", build.bin);
          f.withWindow.push_back(
              Run({(build.bin / "korvana").string(), "/batch", settings.string()}, tree.Environment("")));
        }
        {
          const Tree tree(work / "tree", build.bin);
          f.headless.push_back(Run({build.headless, "--headless", settings.string()}, tree.Environment("")));
        }
        {
          const Tree tree(work / "tree", build.bin);
          f.replay.push_back(Replay(tree.root / "Korvana.db", build.traces[size]));
        }
      }
  std::printf("batch of regression items on the demo database, medians of %d interleaved rounds\n", rounds);
  PrintTable(builds.size() > 1 ? "this build:" : "", sizes, builds[0].figures);
  if (builds.size() > 1) PrintTable(("baseline " + baseline.string() + ":").c_str(), sizes, builds[1].figures);
  std::printf("(ms/item and replay ms per item; ratio: korvana's time over its statements replayed "
              "alone; window: share of korvana's time not spent by the run without the window, whose "
              "ms/item is no-win; cpu ms, cpu nowin, cpu rep: processor time per item of korvana, of the run "
              "without the window and of the replay, cpu ratio korvana's over the replay's)\n");
  fs::remove_all(work);
  return 0;
}
