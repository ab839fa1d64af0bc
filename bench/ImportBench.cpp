// The Zelta (or Vosk) import against SQLite's own CSV import, in one run. A generated file of one
// million value lines (the demo database's regions and as many more as the years 1800 to 2200
// need, 36 dekads a year, distinct years) is imported into a copy of the demo database as a new
// indicator, and then once more with overwrite (every value replaced); beside it the sqlite3
// shell's ".import" loads the same file into a plain table of another copy. Prints wall and
// processor times, the ratios and the memory the imports added to the process (its peak resident
// size less the size before them). The last line sums it up for bench/import-rounds, which runs
// two builds of this program in alternation. With --one-key every line holds the same region,
// year and dekad: the time of the check for repeated keys between the passes is printed (one
// value is stored).
//
//   import_bench [--one-key] [--vosk] [value lines]   (default 1000000)

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "datamgmt/UImportVosk.h"
#include "datamgmt/UImportZelta.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniObject.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<int> Regions(const fs::path& aDb) {
  sqlite3* db = nullptr;
  std::vector<int> ids;
  if (sqlite3_open_v2(aDb.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT REG_MAP_ID FROM REGION ORDER BY 1", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return ids;
}

// Regions enough for aLines values of distinct keys in the years an import accepts (1800 to 2200):
// the demo's fifteen hold 216,540; and the bench's indicator.
void AddRegions(const fs::path& aDb, long aLines) {
  const long needed = aLines / (36 * 401) + 1;
  sqlite3* db = nullptr;
  if (sqlite3_open(aDb.c_str(), &db) == SQLITE_OK) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (long i = 0; i < needed; ++i) {
      const std::string id = std::to_string(1000 + i);
      sqlite3_exec(db, ("INSERT OR IGNORE INTO REGION VALUES (" + id + ", 'ZB" + id + "', 'Bench " + id +
                        "', 1, 'KV')").c_str(),
                   nullptr, nullptr, nullptr);
    }
    // The imports store values only of an indicator the database holds.
    sqlite3_exec(db, "INSERT OR IGNORE INTO INDICATORS (INDICATOR_CODE, INDICATOR_NAME) VALUES ('ZBENCH', '90 Bench')",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

// The i-th of aLines values: no two share region, year and dekad. aLine gets the region, the
// year, the month, the day of its dekad ("01", "11", "21") and the value.
template <class TLine>
void ForEachValue(long aLines, const std::vector<int>& aRegions, TLine aLine) {
  static const char* const kDays[] = {"01", "11", "21"};
  for (long i = 0; i < aLines; ++i) {
    const int region = aRegions[i % aRegions.size()];
    const long rest = i / static_cast<long>(aRegions.size());
    const int dekad = static_cast<int>(rest % 36);
    const int year = 1800 + static_cast<int>(rest / 36);
    aLine(region, year, dekad / 3 + 1, kDays[dekad % 3], 0.1 + (i % 8000) / 10000.0);
  }
}

// Value lines of one sensor, variable and class.
void WriteZeltaFile(const fs::path& aFile, long aLines, const std::vector<int>& aRegions) {
  std::ofstream out(aFile, std::ios::binary);
  out << "country_id,country_name,region_id,region_name,variable_id,variable_name,sensor_id,"
         "sensor_name,class_id,class_name,date,value\r\n";
  char line[256];
  ForEachValue(aLines, aRegions, [&](int aRegion, int aYear, int aMonth, const char* aDay, double aValue) {
    const int n = std::snprintf(line, sizeof line,
                                "1,Korvana,%d,\"Region %d, demo\",5,NDVI,7,Spot,9,Arable land,%04d%02d%s,%.4f\r\n",
                                aRegion, aRegion, aYear, aMonth, aDay, aValue);
    out.write(line, n);
  });
}

// The same values as Vosk lines of land-cover class 9.
void WriteVoskFile(const fs::path& aFile, long aLines, const std::vector<int>& aRegions) {
  std::ofstream out(aFile, std::ios::binary);
  char line[256];
  ForEachValue(aLines, aRegions, [&](int aRegion, int aYear, int aMonth, const char* aDay, double aValue) {
    const int n = std::snprintf(line, sizeof line, "%d,9,1,NDVI,7,Spot,0,%04d%02d%s,0,0,%.4f\n", aRegion, aYear,
                                aMonth, aDay, aValue);
    out.write(line, n);
  });
}

// Value lines that all hold the same region, year and dekad.
void WriteOneKeyFile(const fs::path& aFile, long aLines, int aRegion) {
  std::ofstream out(aFile, std::ios::binary);
  out << "country_id,country_name,region_id,region_name,variable_id,variable_name,sensor_id,"
         "sensor_name,class_id,class_name,date,value\r\n";
  char line[256];
  for (long i = 0; i < aLines; ++i) {
    const int n = std::snprintf(line, sizeof line, "1,Korvana,%d,Region,5,NDVI,7,Spot,9,Arable land,20190401,%ld\r\n",
                                aRegion, i);
    out.write(line, n);
  }
}

class TQuiet : public TImportObserver {
 public:
  void Report(const std::string& aText, TUserMessageType aType) override {
    if (aType == umtWarning) ++Warnings;
    if (aType == umtError) std::cerr << "  " << aText << "\n";
    Last = aText;
  }
  void Progress(const TImportProgress& aProgress) override {
    if (aProgress.Lines == 0 && !aProgress.Finished) Starts.push_back(Clock::now());
    if (aProgress.Finished) Ends.push_back(Clock::now());
  }
  std::string Last;
  long Warnings = 0;
  std::vector<Clock::time_point> Starts, Ends;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

struct TTimes {
  double Wall = 0, Cpu = 0;
};

TTimes ImportOnce(const fs::path& aFile, bool aVosk, bool aOverwrite, std::string& aOutcome, long* aWarnings = nullptr) {
  TQuiet log;
  const auto start = Clock::now();
  const double cpu = CpuSeconds();
  std::unique_ptr<TIndicatorImport> import;
  if (aVosk)
    import = std::make_unique<TVoskImport>(log, aFile.parent_path().string(), "*.vosk", 9);
  else
    import = std::make_unique<TZeltaImport>(log, aFile.string(), 7, 5, 9);
  if (import->Prepare({0, "ZBENCH", aOverwrite}, [](const std::string&) { return true; })) import->Run();
  const TTimes took{std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds() - cpu};
  aOutcome = import->StoredFiles().empty() ? "not stored" : "stored";
  if (aWarnings != nullptr) *aWarnings = log.Warnings;
  auto span = [](Clock::time_point a, Clock::time_point b) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(b - a).count());
    return std::string(text);
  };
  if (log.Starts.size() == 2 && log.Ends.size() == 2)
    aOutcome += ", check " + span(log.Starts[0], log.Ends[0]) + ", repeat check " + span(log.Ends[0], log.Starts[1]) +
                ", write " + span(log.Starts[1], log.Ends[1]) + ", commit " + span(log.Ends[1], Clock::now());
  return took;
}

// The shell's import in a child process: its wall and processor time.
TTimes SqliteImport(const fs::path& aDb, const fs::path& aFile) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("sqlite3", "sqlite3", aDb.c_str(), ".mode csv", (".import " + aFile.string() + " ZELTA_PLAIN").c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::cerr << "sqlite3 .import failed\n";
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {std::chrono::duration<double>(Clock::now() - start).count(),
          seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

long long Count(const fs::path& aDb, const char* aSql) {
  sqlite3* db = nullptr;
  long long n = -1;
  if (sqlite3_open_v2(aDb.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, aSql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

long PeakKiB(int aWho) {
  rusage usage{};
  getrusage(aWho, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  bool oneKey = false, vosk = false;
  long lines = 1000000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--one-key")
      oneKey = true;
    else if (arg == "--vosk")
      vosk = true;
    else
      lines = std::atol(argv[i]);
  }
  const fs::path bin = KORVANA_BIN_DIR;
  const fs::path demo = bin / "demo" / "Korvana.db";
  if (!fs::exists(demo)) {
    std::cerr << "The demo database " << demo << " is missing; build the target demo_database.\n";
    return 1;
  }
  const fs::path work = fs::temp_directory_path() / ("korvana-import-bench-" + std::to_string(getpid()));
  fs::create_directories(work / "common");
  fs::create_directories(work / "files");
  const fs::path ours = work / "ours.db", theirs = work / "theirs.db";
  const fs::path file = work / "files" / (vosk ? "values.vosk" : "zelta.csv");
  fs::copy_file(demo, ours);
  AddRegions(ours, lines);
  fs::copy_file(demo, theirs);
  if (oneKey)
    WriteOneKeyFile(file, lines, Regions(ours).front());
  else if (vosk)
    WriteVoskFile(file, lines, Regions(ours));
  else
    WriteZeltaFile(file, lines, Regions(ours));
  const char* const format = vosk ? "Vosk" : "Zelta";

  // The program folder with the query files, and an INI file on the copy.
  platform::SetProgramFolderForTesting(bin);
  setenv("KORVANA_COMMON_DOCUMENTS", (work / "common").c_str(), 1);
  const std::string program = platform::ProgramFile().filename().string();
  const std::string shortName = program.substr(0, program.find('.'));
  const fs::path ini = work / "common" / "Moswick" / shortName / (shortName + ".ini");
  fs::create_directories(ini.parent_path());
  std::ofstream(ini) << "[Database]\nUseDps=N\nDbQualifier=" << ours.string()
                     << "\nTempDbms=Sqlite\n[Import]\nMissingVoskValue=-999.999\n";

  if (oneKey) {
    std::string outcome;
    long warnings = 0;
    const TTimes took = ImportOnce(file, false, false, outcome, &warnings);
    const long long stored = Count(ours, "SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'ZBENCH'");
    std::printf("Zelta file: %ld value lines of one region, year and dekad, %.1f MB\n", lines,
                fs::file_size(file) / 1e6);
    std::printf("korvana import, new indicator: %7.2f s, processor %.2f s  (%s, %lld rows)\n", took.Wall, took.Cpu,
                outcome.c_str(), stored);
    std::printf("warnings of repeated lines: %ld (twenty lines named, then the count of the rest)\n", warnings);
    std::error_code ec;
    fs::remove_all(work, ec);
    return stored == 1 ? 0 : 1;
  }

  std::string first, second;
  const long before = PeakKiB(RUSAGE_SELF);
  const TTimes fresh = ImportOnce(file, vosk, false, first);
  const TTimes again = ImportOnce(file, vosk, true, second);
  const long peak = PeakKiB(RUSAGE_SELF);
  TDatabaseBroker::FreeInstance();
  // The shell reads CSV: a Vosk file goes in as it is, without a header line.
  const TTimes plain = SqliteImport(theirs, file);

  const long long stored = Count(ours, "SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'ZBENCH'");
  const long long loaded = Count(theirs, "SELECT COUNT(*) FROM ZELTA_PLAIN") + (vosk ? 1 : 0);
  std::printf("%s file: %ld value lines, %.1f MB\n", format, lines, fs::file_size(file) / 1e6);
  std::printf("                                        wall  processor\n");
  std::printf("korvana import, new indicator:       %7.2f s  %7.2f s  (%s, %lld rows)\n", fresh.Wall, fresh.Cpu,
              first.c_str(), stored);
  std::printf("korvana import again, overwrite on:  %7.2f s  %7.2f s  (%s; every value replaced)\n", again.Wall,
              again.Cpu, second.c_str());
  std::printf("sqlite3 .import into a plain table:  %7.2f s  %7.2f s  (%lld rows)\n", plain.Wall, plain.Cpu, loaded);
  std::printf("ratio new indicator / sqlite3:       %7.2f    %7.2f    (goal: within 1.3)\n", fresh.Wall / plain.Wall,
              fresh.Cpu / plain.Cpu);
  std::printf("ratio overwrite / sqlite3:           %7.2f    %7.2f    (goal: within 1.5)\n", again.Wall / plain.Wall,
              again.Cpu / plain.Cpu);
  std::printf("memory the imports added: %.1f MB (peak %.1f MB, %.1f MB before the imports)\n",
              (peak - before) / 1024.0, peak / 1024.0, before / 1024.0);
  std::printf("summary lines=%ld new_wall=%.3f new_cpu=%.3f over_wall=%.3f over_cpu=%.3f sqlite_wall=%.3f "
              "sqlite_cpu=%.3f added_mb=%.1f\n",
              lines, fresh.Wall, fresh.Cpu, again.Wall, again.Cpu, plain.Wall, plain.Cpu, (peak - before) / 1024.0);
  std::error_code ec;
  fs::remove_all(work, ec);
  return stored == lines && loaded == lines ? 0 : 1;
}
