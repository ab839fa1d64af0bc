// A mutation fuzzer of the Zelta and Vosk imports, meant for the sanitizer build.
//
//   import_fuzz [--seconds S] [--iterations N] [--seed K]
//
// Each input is one of the test fixtures (the small Zelta file, the two Vosk files), mutated a
// few times (bytes flipped, set, deleted, duplicated; lines swapped; tokens that readers stumble
// over put in: NUL, UTF-16 signatures, cut UTF-8, quotes, commas, empty lines, line ends, numbers
// at the limits, dates outside the accepted years or the calendar, the missing-value codes). A
// Zelta input is scanned as the page does and imported with the first combination the scan found
// (or the fixture's); a Vosk input is put into a folder, scanned for its classes and imported
// with the first. Every import goes into a copy of the demo database, with overwrite on for every
// other input. Besides what the sanitizers catch, no stored value of the fuzzer's indicator may
// have a year outside 1800..2200, a dekad outside 1..36, a region the database does not hold or
// no number; an import that says its file was not stored must leave the table as it was; every
// line a report names must be a line of the file; and no input may take longer than a few
// seconds. A finding ends the program with code 3 and leaves
// its input in <temp>/korvana-import-fuzz-*/. Without a finding it prints its figures and ends
// with 0.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datamgmt/UImportVosk.h"
#include "datamgmt/UImportZelta.h"
#include "datamgmt/UVoskReader.h"
#include "datamgmt/UZeltaReader.h"
#include "framework/UApplication.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsBroker.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kSecondsPerInput = 10;
constexpr const char* kCode = "FUZZ";

std::string ReadAll(const fs::path& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& aFile, const std::string& aText) {
  fs::create_directories(aFile.parent_path());
  std::ofstream(aFile, std::ios::binary | std::ios::trunc) << aText;
}

// The file that holds the input in hand, named by the alarm handler.
char gCurrentInput[4096];

void OnAlarm(int) {
  const char text[] = "import_fuzz: an input took too long (a reader stands still); it is in ";
  (void)!::write(2, text, sizeof text - 1);
  (void)!::write(2, gCurrentInput, std::strlen(gCurrentInput));
  (void)!::write(2, "\n", 1);
  ::_exit(3);
}

// The first words of a message, digits masked, as a kind of refusal.
std::string KindOf(std::string aText) {
  for (char& c : aText)
    if (c >= '0' && c <= '9') c = '#';
  const std::size_t quote = aText.find('"');
  if (quote != std::string::npos) aText = aText.substr(0, quote);
  return aText.substr(0, std::min<std::size_t>(aText.size(), 64));
}

[[noreturn]] void Finding(const std::string& aWhat);

// Counts what the imports report, the errors by kind; a line named by a number below 1 is a finding.
class TCountingObserver : public TImportObserver {
 public:
  void Report(const std::string& aText, TUserMessageType aType) override {
    if (aText.find(", line -") != std::string::npos || aText.find(", line 0:") != std::string::npos)
      Finding("a report names no line of the file: " + aText);
    ++Messages;
    if (aType == umtError) ++Errors[KindOf(aText)];
  }
  long Messages = 0;
  std::map<std::string, long> Errors;
};

// Counts the messages that go to the user-message sink instead of showing them.
class TCountingReceiver : public TUserMessageReceiver {
 public:
  void UMLogMessage(TUserMessage&) override { ++Messages; }
  long Messages = 0;
};

class TMutator {
 public:
  explicit TMutator(unsigned long long aSeed) : FRandom(aSeed) {}

  std::string Mutate(std::string aText) {
    const int rounds = 1 + Below(4);
    for (int i = 0; i < rounds; ++i) MutateOnce(aText);
    return aText;
  }
  int Below(int aCount) { return static_cast<int>(FRandom() % static_cast<unsigned long long>(aCount)); }

 private:
  std::size_t At(const std::string& aText) { return aText.empty() ? 0 : FRandom() % (aText.size() + 1); }

  const std::string& Token() {
    static const std::vector<std::string> tokens = {
        std::string(1, '\0'), std::string("\xFF\xFE", 2), std::string("\xFE\xFF", 2), "\xEF\xBB\xBF",
        "\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\"", "\"\"", ",", ",,", "\r\n", "\n", "\r",
        "\n\n", "\n  \n", ";", " ", "\t", "2147483647", "-2147483648", "2147483648", "99999999999999999999",
        "1e308", "-1e308", "1e-320", "nan", "inf", "0x1p3", "0", "-1", "-999.999", "-99999.999", "00000101",
        "17991231", "22001231", "22010101", "99991231", "20190229", "20200229", "20191301", "20190132",
        "2019010", "201901011", "1,Korvana,8,\"Aalvik Coast, north\",5,NDVI,7,Spot,9,Arable land,20190401,0.3",
        "12,1,0,0,0,0,0,20190601,0,0,1.5", std::string(300, 'A'), std::string(40, ','),
        "country_id,country_name,region_id,region_name,variable_id,variable_name,sensor_id,sensor_name,"
        "class_id,class_name,date,value"};
    return tokens[static_cast<std::size_t>(Below(static_cast<int>(tokens.size())))];
  }

  void MutateOnce(std::string& aText) {
    switch (Below(9)) {
      case 0:  // flip a bit
        if (!aText.empty()) aText[FRandom() % aText.size()] ^= static_cast<char>(1 << Below(8));
        break;
      case 1:  // set a byte
        if (!aText.empty()) aText[FRandom() % aText.size()] = static_cast<char>(Below(256));
        break;
      case 2:
      case 3:  // put a token in
        aText.insert(At(aText), Token());
        break;
      case 4: {  // delete a range
        const std::size_t from = At(aText);
        aText.erase(from, FRandom() % 64);
        break;
      }
      case 5: {  // duplicate a range
        const std::size_t from = At(aText);
        const std::string piece = aText.substr(from, FRandom() % 256);
        aText.insert(At(aText), piece);
        break;
      }
      case 6: {  // a field becomes a token
        const std::size_t comma = aText.find(',', At(aText));
        if (comma == std::string::npos) break;
        const std::size_t next = aText.find_first_of(",\n", comma + 1);
        if (next == std::string::npos) break;
        aText.replace(comma + 1, next - comma - 1, Token());
        break;
      }
      case 7: {  // swap two lines
        std::vector<std::string> lines;
        std::stringstream in(aText);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() < 2) break;
        std::swap(lines[FRandom() % lines.size()], lines[FRandom() % lines.size()]);
        aText.clear();
        for (const std::string& line : lines) aText += line + '\n';
        break;
      }
      default:  // cut the text short
        aText.resize(At(aText));
        break;
    }
  }

  std::mt19937_64 FRandom;
};

struct TFigures {
  long Inputs = 0, ZeltaInputs = 0, VoskInputs = 0, Stored = 0, NotStored = 0, NotImported = 0;
  long long Values = 0;  // rows of the fuzzer's indicator at the end
};

[[noreturn]] void Finding(const std::string& aWhat) {
  std::cerr << "import_fuzz: " << aWhat << "; the input is in " << gCurrentInput << '\n';
  std::exit(3);
}

std::vector<std::vector<std::string>> Query(const std::string& aSql) {
  auto command = TDatabaseBroker::Instance().GetSQLConnection()->Prepare(aSql);
  command->Open();
  std::vector<std::vector<std::string>> rows;
  TDataRow row;
  while (command->Fetch(row)) {
    rows.emplace_back();
    for (const auto& value : row.Values) rows.back().push_back(IsNull(value) ? "NULL" : FieldValueToStr(value));
  }
  return rows;
}

// The table as a fingerprint: its count and the sum of its keys and values.
std::string Fingerprint() {
  const auto rows = Query(std::string("SELECT COUNT(*), TOTAL(REG_MAP_ID + DECADE * 7 + IND_YEAR * 13), "
                                      "TOTAL(INDICATOR_VALUE) FROM INDICATOR_DATA WHERE INDICATOR_CODE = '") +
                          kCode + "'");
  return rows.empty() ? "" : rows[0][0] + "|" + rows[0][1] + "|" + rows[0][2];
}

// What no stored value of the fuzzer's indicator may be.
void CheckStoredValues(const std::set<std::string>& aRegions) {
  const auto bad = Query(std::string("SELECT REG_MAP_ID, DECADE, IND_YEAR, INDICATOR_VALUE FROM INDICATOR_DATA "
                                     "WHERE INDICATOR_CODE = '") +
                         kCode + "' AND (IND_YEAR < 1800 OR IND_YEAR > 2200 OR DECADE < 1 OR DECADE > 36 OR "
                                 "INDICATOR_VALUE IS NULL OR TYPEOF(INDICATOR_VALUE) NOT IN ('real', 'integer'))");
  if (!bad.empty())
    Finding("a value was stored with region " + bad[0][0] + ", dekad " + bad[0][1] + ", year " + bad[0][2] +
            ", value " + bad[0][3]);
  for (const auto& row :
       Query(std::string("SELECT DISTINCT REG_MAP_ID FROM INDICATOR_DATA WHERE INDICATOR_CODE = '") + kCode + "'"))
    if (!aRegions.contains(row[0])) Finding("a value was stored for the unknown region " + row[0]);
}

long PeakMemoryKiB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

const auto kYes = [](const std::string&) { return true; };

void RunZelta(const std::string& aText, const fs::path& aFile, bool aOverwrite, TCountingObserver& aLog,
              TFigures& aFigures) {
  WriteAll(aFile, aText);
  const TZeltaScan scan = ScanZeltaFile(aFile, aLog);
  TSensorVarLccComb comb{7, 5, 9};
  if (!scan.Combinations.empty()) comb = scan.Combinations.front();
  const std::string before = Fingerprint();
  TZeltaImport import(aLog, aFile.string(), comb.SensorNo, comb.VarNo, comb.LccNo);
  if (!import.Prepare({0, kCode, aOverwrite}, kYes)) {
    ++aFigures.NotImported;
    return;
  }
  import.Run();
  import.Finish();
  if (!import.FailedFiles().empty()) {
    ++aFigures.NotStored;
    if (Fingerprint() != before) Finding("a Zelta file said not stored changed the table");
  } else {
    ++aFigures.Stored;
  }
}

void RunVosk(const std::string& aText, const fs::path& aFolder, bool aOverwrite, TCountingObserver& aLog,
             TFigures& aFigures) {
  fs::remove_all(aFolder);
  WriteAll(aFolder / "input.vosk", aText);
  const std::vector<int> classes = ScanVoskLandCovers(aFolder, "*.vosk", aLog);
  const std::string before = Fingerprint();
  TVoskImport import(aLog, aFolder.string(), "*.vosk", classes.empty() ? 1 : classes.front());
  if (!import.Prepare({0, kCode, aOverwrite}, kYes)) {
    ++aFigures.NotImported;
    return;
  }
  import.Run();
  import.Finish();
  if (!import.FailedFiles().empty()) {
    ++aFigures.NotStored;
    if (Fingerprint() != before) Finding("a Vosk file said not stored changed the table");
  } else {
    ++aFigures.Stored;
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  long iterations = 0;
  unsigned long long seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (option == "--iterations") iterations = std::atol(argv[i + 1]);
    else if (option == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  if (seconds <= 0 && iterations <= 0) seconds = 180;

  // A private folder tree and a copy of the demo database that the INI names.
  const fs::path root = fs::temp_directory_path() / ("korvana-import-fuzz-" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* folder : {"documents", "common", "appdata", "commonappdata", "tmp"})
    fs::create_directories(root / folder);
  setenv("KORVANA_DOCUMENTS", (root / "documents").c_str(), 1);
  setenv("KORVANA_COMMON_DOCUMENTS", (root / "common").c_str(), 1);
  setenv("KORVANA_APPDATA", (root / "appdata").c_str(), 1);
  setenv("KORVANA_COMMON_APPDATA", (root / "commonappdata").c_str(), 1);
  setenv("TMP", (root / "tmp").c_str(), 1);
  platform::SetProgramFolderForTesting(KORVANA_BIN_DIR);
  const fs::path database = root / "Korvana.db";
  fs::copy_file(fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db", database);
  std::string ini;
  {
    std::stringstream in(ReadAll(fs::path(KORVANA_SOURCE_DIR) / "demo" / "korvana.ini"));
    for (std::string line; std::getline(in, line);)
      ini += (line.rfind("DbQualifier=", 0) == 0 ? "DbQualifier=" + database.string() : line) + "\n";
  }
  ini += "[Import]\nMissingVoskValue=-999.999\n";
  WriteAll(root / "common" / "Moswick" / TSettingsBroker::GetAppName() / (TSettingsBroker::GetAppName() + ".ini"),
           ini);

  const fs::path fixtures = fs::path(KORVANA_SOURCE_DIR) / "tests" / "datamgmt" / "fixtures";
  const std::string zeltaSeed = ReadAll(fixtures / "zelta-small.csv");
  const std::vector<std::string> voskSeeds = {ReadAll(fixtures / "vosk" / "a2019.vosk"),
                                              ReadAll(fixtures / "vosk" / "b2020.vosk")};
  if (zeltaSeed.empty() || voskSeeds[0].empty() || voskSeeds[1].empty()) {
    std::cerr << "import_fuzz: the fixtures in " << fixtures << " are missing\n";
    return 1;
  }
  const fs::path zeltaFile = root / "input.csv";
  const fs::path voskFolder = root / "vosk";
  ::signal(SIGALRM, OnAlarm);

  TCountingReceiver receiver;
  SetMessageTarget(&receiver);
  SetMessageBoxHandler([](const std::string&, TUserMessageType) {});
  TCountingObserver log;
  TMutator mutator(seed);
  TFigures figures;
  std::set<std::string> regions;
  try {
    TZeltaImport probe(log, zeltaFile.string(), 7, 5, 9);
    if (!probe.Prepare({0, kCode, false}, kYes)) {
      std::cerr << "import_fuzz: the demo database cannot be used\n";
      return 1;
    }
    for (const auto& row : Query("SELECT REG_MAP_ID FROM REGION")) regions.insert(row[0]);
    // The copy is thrown away at the end: no commit needs to wait for the disk, and the checks
    // after each input find the fuzzer's rows without reading the demo's.
    Query("PRAGMA synchronous = OFF");
    TDatabaseBroker::Instance().GetSQLConnection()->Prepare(
        "CREATE INDEX FUZZ_CODE ON INDICATOR_DATA (INDICATOR_CODE)")->Execute();
  } catch (const std::exception& e) {
    std::cerr << "import_fuzz: " << e.what() << '\n';
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  while ((iterations <= 0 || figures.Inputs < iterations) && (seconds <= 0 || elapsed() < seconds)) {
    const bool vosk = figures.Inputs % 2 == 1;
    const bool overwrite = figures.Inputs % 4 >= 2;
    ::alarm(kSecondsPerInput);
    try {
      if (vosk) {
        std::snprintf(gCurrentInput, sizeof gCurrentInput, "%s", (voskFolder / "input.vosk").c_str());
        RunVosk(mutator.Mutate(voskSeeds[static_cast<std::size_t>(mutator.Below(2))]), voskFolder, overwrite, log,
                figures);
        ++figures.VoskInputs;
      } else {
        std::snprintf(gCurrentInput, sizeof gCurrentInput, "%s", zeltaFile.c_str());
        RunZelta(mutator.Mutate(zeltaSeed), zeltaFile, overwrite, log, figures);
        ++figures.ZeltaInputs;
      }
      CheckStoredValues(regions);
    } catch (const std::exception& e) {
      // The imports report their errors; one that escapes is a finding.
      Finding(std::string("an exception escaped the import: ") + e.what());
    }
    ::alarm(0);
    ++figures.Inputs;
  }
  const auto rows = Query(std::string("SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = '") + kCode + "'");
  figures.Values = rows.empty() ? 0 : std::atoll(rows[0][0].c_str());
  SetMessageTarget(nullptr);
  TDatabaseBroker::FreeInstance();
  TIniObject::FreeInstance();

  const double took = elapsed();
  std::cout << "import_fuzz: seed " << seed << ", " << figures.Inputs << " inputs in " << took << " s ("
            << static_cast<long>(figures.Inputs / (took > 0 ? took : 1)) << " per second), no finding\n"
            << "  Zelta files " << figures.ZeltaInputs << ", Vosk files " << figures.VoskInputs << "\n"
            << "  imports stored " << figures.Stored << ", not stored " << figures.NotStored << ", stopped before "
            << figures.NotImported << "; values of the indicator at the end " << figures.Values << "\n"
            << "  reports " << log.Messages << ", user messages " << receiver.Messages << "\n"
            << "  peak memory " << PeakMemoryKiB() / 1024 << " MiB\n";
  std::vector<std::pair<long, std::string>> sorted;
  for (const auto& [text, count] : log.Errors) sorted.emplace_back(count, text);
  std::sort(sorted.rbegin(), sorted.rend());
  std::cout << "  error messages (" << sorted.size() << " kinds), the most frequent:\n";
  for (std::size_t i = 0; i < sorted.size() && i < 10; ++i)
    std::cout << "    " << sorted[i].first << "  " << sorted[i].second << "\n";
  fs::remove_all(root);
  return 0;
}
