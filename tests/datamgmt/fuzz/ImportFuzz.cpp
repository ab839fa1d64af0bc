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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsBroker.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"
#include "FuzzSupport.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kSecondsPerInput = 10;
constexpr const char* kCode = "FUZZ";

[[noreturn]] void Finding(const std::string& aWhat);

// Counts what the imports report, the errors by kind; a line named by a number below 1 is a finding.
class TCountingObserver : public TImportObserver {
 public:
  void Report(const std::string& aText, TUserMessageType aType) override {
    if (aText.find(", line -") != std::string::npos || aText.find(", line 0:") != std::string::npos)
      Finding("a report names no line of the file: " + aText);
    ++Messages;
    if (aType == umtError) ++Errors[fuzz::KindOf(aText, 64)];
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

// The tokens that readers stumble over, put in by the mutator.
std::vector<std::string> Tokens() {
  return {
        std::string(1, '\0'), std::string("\xFF\xFE", 2), std::string("\xFE\xFF", 2), "\xEF\xBB\xBF",
        "\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\"", "\"\"", ",", ",,", "\r\n", "\n", "\r",
        "\n\n", "\n  \n", ";", " ", "\t", "2147483647", "-2147483648", "2147483648", "99999999999999999999",
        "1e308", "-1e308", "1e-320", "nan", "inf", "0x1p3", "0", "-1", "-999.999", "-99999.999", "00000101",
        "17991231", "22001231", "22010101", "99991231", "20190229", "20200229", "20191301", "20190132",
        "2019010", "201901011", "1,Korvana,8,\"Aalvik Coast, north\",5,NDVI,7,Spot,9,Arable land,20190401,0.3",
        "12,1,0,0,0,0,0,20190601,0,0,1.5", std::string(300, 'A'), std::string(40, ','),
        "country_id,country_name,region_id,region_name,variable_id,variable_name,sensor_id,sensor_name,"
        "class_id,class_name,date,value"};
}

struct TFigures {
  long Inputs = 0, ZeltaInputs = 0, VoskInputs = 0, Stored = 0, NotStored = 0, NotImported = 0;
  long long Values = 0;  // rows of the fuzzer's indicator at the end
};

[[noreturn]] void Finding(const std::string& aWhat) {
  std::cerr << "import_fuzz: " << aWhat << "; the input is in " << fuzz::CurrentInput() << '\n';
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

const auto kYes = [](const std::string&) { return true; };

void RunZelta(const std::string& aText, const fs::path& aFile, bool aOverwrite, TCountingObserver& aLog,
              TFigures& aFigures) {
  testfiles::WriteFile(aFile, aText);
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
  testfiles::WriteFile(aFolder / "input.vosk", aText);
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
  const fuzz::TOptions options = fuzz::ParseOptions(argc, argv);

  // A private folder tree and a copy of the demo database that the INI names.
  const fuzz::TSandbox sandbox = fuzz::MakeSandbox("korvana-import-fuzz", KORVANA_BIN_DIR);
  const fs::path& root = sandbox.Root;
  const fs::path& database = sandbox.Database;
  std::string ini = fuzz::DemoIniFor(KORVANA_SOURCE_DIR, database);
  ini += "[Import]\nMissingVoskValue=-999.999\n";
  testfiles::WriteFile(root / "common" / "Moswick" / TSettingsBroker::GetAppName() / (TSettingsBroker::GetAppName() + ".ini"),
           ini);

  const fs::path fixtures = fs::path(KORVANA_SOURCE_DIR) / "tests" / "datamgmt" / "fixtures";
  const std::string zeltaSeed = testfiles::ReadFile(fixtures / "zelta-small.csv");
  const std::vector<std::string> voskSeeds = {testfiles::ReadFile(fixtures / "vosk" / "a2019.vosk"),
                                              testfiles::ReadFile(fixtures / "vosk" / "b2020.vosk")};
  if (zeltaSeed.empty() || voskSeeds[0].empty() || voskSeeds[1].empty()) {
    std::cerr << "import_fuzz: the fixtures in " << fixtures << " are missing\n";
    return 1;
  }
  const fs::path zeltaFile = root / "input.csv";
  const fs::path voskFolder = root / "vosk";
  fuzz::WatchInputs("import_fuzz");

  TCountingReceiver receiver;
  SetMessageTarget(&receiver);
  SetMessageBoxHandler([](const std::string&, TUserMessageType) {});
  TCountingObserver log;
  fuzz::TMutator mutator(options.Seed, Tokens(), ',', ",\n");
  TFigures figures;
  std::set<std::string> regions;
  try {
    // The imports store values only of an indicator the database holds.
    IniDatabaseBroker().GetSQLConnection()->Prepare(
        std::string("INSERT INTO INDICATORS (INDICATOR_CODE, INDICATOR_NAME) VALUES ('") + kCode +
        "', '90 Fuzzed values')")->Execute();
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
  while (fuzz::GoesOn(options, figures.Inputs, elapsed())) {
    const bool vosk = figures.Inputs % 2 == 1;
    const bool overwrite = figures.Inputs % 4 >= 2;
    fuzz::StartInput(kSecondsPerInput);
    try {
      if (vosk) {
        fuzz::SetCurrentInput((voskFolder / "input.vosk"));
        RunVosk(mutator.Mutate(voskSeeds[static_cast<std::size_t>(mutator.Below(2))]), voskFolder, overwrite, log,
                figures);
        ++figures.VoskInputs;
      } else {
        fuzz::SetCurrentInput(zeltaFile);
        RunZelta(mutator.Mutate(zeltaSeed), zeltaFile, overwrite, log, figures);
        ++figures.ZeltaInputs;
      }
      CheckStoredValues(regions);
    } catch (const std::exception& e) {
      // The imports report their errors; one that escapes is a finding.
      Finding(std::string("an exception escaped the import: ") + e.what());
    }
    fuzz::EndInput();
    ++figures.Inputs;
  }
  const auto rows = Query(std::string("SELECT COUNT(*) FROM INDICATOR_DATA WHERE INDICATOR_CODE = '") + kCode + "'");
  figures.Values = rows.empty() ? 0 : std::atoll(rows[0][0].c_str());
  SetMessageTarget(nullptr);
  TDatabaseBroker::FreeInstance();
  TIniObject::FreeInstance();

  const double took = elapsed();
  std::cout << "import_fuzz: seed " << options.Seed << ", " << figures.Inputs << " inputs in " << took << " s ("
            << static_cast<long>(figures.Inputs / (took > 0 ? took : 1)) << " per second), no finding\n"
            << "  Zelta files " << figures.ZeltaInputs << ", Vosk files " << figures.VoskInputs << "\n"
            << "  imports stored " << figures.Stored << ", not stored " << figures.NotStored << ", stopped before "
            << figures.NotImported << "; values of the indicator at the end " << figures.Values << "\n"
            << "  reports " << log.Messages << ", user messages " << receiver.Messages << "\n"
            << "  peak memory " << fuzz::PeakMemoryKiB() / 1024 << " MiB\n";
  fuzz::PrintKinds("error messages", log.Errors);
  fs::remove_all(root);
  return 0;
}
