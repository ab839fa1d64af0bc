// A mutation fuzzer of the settings-file reader and the INI reader, meant for the sanitizer build.
//
//   settings_fuzz [--seconds S] [--iterations N] [--seed K]
//
// Each input is the demo settings file or the demo INI, mutated a few times (bytes flipped, set,
// deleted, duplicated; lines swapped; tokens that readers stumble over put in: NUL, UTF-16
// signatures, cut UTF-8, quotes, separators, numbers at the integer limits, years far outside
// crop statistics). A settings input is loaded by the settings broker and every kind is
// retrieved and validated; an INI input is read by the INI file reader and the INI object, and the
// demo settings are loaded and retrieved under it. Besides what the sanitizers catch, every
// settings object read must hold sane years (0 while unset, else 1800..2200), a count of years
// from 0 to 401, a dekad from 1 to 36 and window counts from 3 to 401, and no input may take
// longer than a few seconds (a reader standing still). A finding ends the program with code 3
// and leaves its input in <temp>/korvana-fuzz-*/. Without a finding it prints its figures and
// ends with 0.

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
#include <vector>

#include "framework/UApplication.h"
#include "framework/UCollection.h"
#include "framework/UIniObject.h"
#include "framework/USettings.h"
#include "framework/USettingsBroker.h"
#include "framework/UUserMessage.h"
#include "platform/IniFile.h"
#include "platform/PlatformFolders.h"
#include "FuzzSupport.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kSecondsPerInput = 10;

// Counts the user messages instead of showing them, the errors by kind.
class TCountingReceiver : public TUserMessageReceiver {
 public:
  void UMLogMessage(TUserMessage& aSink) override {
    ++Messages;
    if (aSink.MessageType() == umtError) ++Errors[fuzz::KindOf(aSink.text(), 56)];
  }
  long Messages = 0;
  std::map<std::string, long> Errors;
};

// The tokens that readers stumble over, put in by the mutator.
std::vector<std::string> Tokens() {
  return {
        std::string(1, '\0'), std::string("\xFF\xFE", 2), std::string("\xFE\xFF", 2), "\xEF\xBB\xBF",
        "\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\"", "\"\"", ",", ",,", "\r\n", "\n", "\r",
        "=", "[", "]", ";", " ", "\t", "2147483647", "-2147483648", "2147483648", "99999999999999999999",
        "-2000000000", "100000000", "1e308", "-1e308", "nan", "inf", "0", "-1", "1900", "1799", "2201", "R",
        "S", "M", "N", "Q", "StartYear", "EndYear", "TargetYear", "NumInclYears", "ExcludedYears",
        "WindowSize", "MinNumYearsWithData", "RanksOfIndicators", "SignsOfIndicators", "FreeIndicators",
        "HighlightWrongSign", "Fields", "FieldSizes", "FieldTypes", "SecToCloseBatchWindow", "DebugLevel",
        "MinNumAvailYears", "DefaultTimetrendSignificanceLevel", "YearOffset", std::string(300, 'A'),
        std::string(40, ','), "#0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", "S+-0+-0+-0+-0"};
}

struct TFigures {
  long Inputs = 0, SettingsInputs = 0, IniInputs = 0, Loaded = 0, NotLoaded = 0, Objects = 0;
  long Exceptions = 0;
  std::map<std::string, long> Refusals;  // first words of the exceptions' messages
};

void Count(TFigures& aFigures, const std::exception& e) {
  ++aFigures.Exceptions;
  ++aFigures.Refusals[fuzz::KindOf(e.what(), 56)];
}

[[noreturn]] void Finding(const std::string& aWhat) {
  std::cerr << "settings_fuzz: " << aWhat << "; the input is in " << fuzz::CurrentInput() << '\n';
  std::exit(3);
}

// What no settings object may hold after being read, whatever the file said.
void CheckInvariants(const TSettings& aSettings) {
  for (const int year : {aSettings.AsStartYear(), aSettings.AsEndYear(), aSettings.AsTargetYear()})
    if (year != 0 && (year < kFirstSaneYear || year > kLastSaneYear))
      Finding("a year outside " + std::to_string(kFirstSaneYear) + ".." + std::to_string(kLastSaneYear) +
              " was read: " + std::to_string(year));
  if (aSettings.AsNumInclYears() < 0 || aSettings.AsNumInclYears() > kLastSaneYear - kFirstSaneYear + 1)
    Finding("NumInclYears " + std::to_string(aSettings.AsNumInclYears()) + " was read");
  if (aSettings.GetDECADE() < 1 || aSettings.GetDECADE() > 36)
    Finding("the dekad " + std::to_string(aSettings.GetDECADE()) + " was read");
  if (const auto* m = dynamic_cast<const TMovingAvgSettings*>(&aSettings))
    for (const int count : {m->AsWindowSize(), m->AsMinNumYearsWithData(), m->AsMinNumWindows()})
      if (count != 0 && (count < 3 || count > kMostSaneYears))
        Finding("a window count of " + std::to_string(count) + " was read");
  const TStringList& excluded = aSettings.ExcludedYearsList();
  for (int i = 0; i < excluded.Count(); ++i) {
    const int year = std::atoi(excluded[i].c_str());
    if (year < kFirstSaneYear || year > kLastSaneYear) Finding("the excluded year " + excluded[i] + " was read");
  }
}

// Loads the settings file and retrieves the given kinds, as the batch runner does.
void LoadAndRetrieve(const fs::path& aFile, std::initializer_list<int> aKinds, TFigures& aFigures) {
  TSettingsBroker broker;
  if (!broker.LoadSettings(aFile.string())) {
    ++aFigures.NotLoaded;
    return;
  }
  ++aFigures.Loaded;
  for (const int kind : aKinds) {
    try {
      const auto all = broker.RetrieveAll(kind);
      for (int i = 1; i <= all->size(); ++i) {
        const auto* settings = all->getItemAs<TSettings>(i);
        if (settings == nullptr) continue;
        ++aFigures.Objects;
        CheckInvariants(*settings);
        try {
          (void)settings->GetExcludedYears();
        } catch (const std::exception& e) {
          Count(aFigures, e);
        }
      }
    } catch (const std::exception& e) {
      Count(aFigures, e);
    }
  }
}

void RunIni(const std::string& aIni, const fs::path& aIniFile, const fs::path& aDemoSettings, TFigures& aFigures) {
  testfiles::WriteFile(aIniFile, aIni);
  const platform::TIniFile file(aIniFile);
  for (const std::string& section : file.ReadSections()) (void)file.ReadString(section, "DebugLevel");
  TIniObject::FreeInstance();
  ClearProgramEndRequest();
  try {
    TIniObject& ini = TIniObject::Instance();
    for (const char* key : {"SecToCloseBatchWindow", "DebugLevel", "MinNumAvailYears", "Fields", "FieldSizes",
                            "FieldTypes", "SettingsFileExt", "YearOffset", "TrendModelType"})
      (void)ini.getValue(key);
    TRegressionSettings probe;  // reads DefaultTimetrendSignificanceLevel
    (void)probe.GetNumOfRequiredObs();
    // The kinds that need no database: the INI may name any database at all.
    LoadAndRetrieve(aDemoSettings, {1, 2, 3}, aFigures);
  } catch (const std::exception& e) {
    Count(aFigures, e);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fuzz::TOptions options = fuzz::ParseOptions(argc, argv);

  // A private folder tree; the demo database for the indicator names of the validation.
  const fuzz::TSandbox sandbox = fuzz::MakeSandbox("korvana-fuzz", KORVANA_BIN_DIR);
  const fs::path& root = sandbox.Root;
  const fs::path& database = sandbox.Database;

  const fs::path demoSettings = fs::path(KORVANA_SOURCE_DIR) / "demo" / "DemoBatch.csv";
  const std::string settingsSeed = testfiles::ReadFile(demoSettings);
  const std::string iniSeed = fuzz::DemoIniFor(KORVANA_SOURCE_DIR, database);
  const fs::path iniFile = root / "common" / "Moswick" / TSettingsBroker::GetAppName() /
                           (TSettingsBroker::GetAppName() + ".ini");
  const fs::path input = root / "input.csv";
  fuzz::SetCurrentInput(input);
  fuzz::WatchInputs("settings_fuzz");

  TCountingReceiver receiver;
  SetMessageTarget(&receiver);
  SetMessageBoxHandler([](const std::string&, TUserMessageType) {});
  fuzz::TMutator mutator(options.Seed, Tokens(), '\"', "\"");
  TFigures figures;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  bool iniIsSeed = false;
  while (fuzz::GoesOn(options, figures.Inputs, elapsed())) {
    const bool iniInput = figures.Inputs % 4 == 3;
    const std::string text = mutator.Mutate(iniInput ? iniSeed : settingsSeed);
    fuzz::StartInput(kSecondsPerInput);
    if (iniInput) {
      fuzz::SetCurrentInput(iniFile);
      RunIni(text, iniFile, demoSettings, figures);
      ++figures.IniInputs;
      iniIsSeed = false;
    } else {
      if (!iniIsSeed) {
        testfiles::WriteFile(iniFile, iniSeed);
        TIniObject::FreeInstance();
        ClearProgramEndRequest();
        iniIsSeed = true;
      }
      fuzz::SetCurrentInput(input);
      testfiles::WriteFile(input, text);
      LoadAndRetrieve(input, {0, 1, 2, 3}, figures);
      ++figures.SettingsInputs;
    }
    fuzz::EndInput();
    ++figures.Inputs;
  }
  SetMessageTarget(nullptr);
  TIniObject::FreeInstance();

  const double took = elapsed();
  std::cout << "settings_fuzz: seed " << options.Seed << ", " << figures.Inputs << " inputs in " << took << " s ("
            << static_cast<long>(figures.Inputs / (took > 0 ? took : 1)) << " per second), no finding\n"
            << "  settings files " << figures.SettingsInputs << ", INI files " << figures.IniInputs << "\n"
            << "  loads " << figures.Loaded << " (refused " << figures.NotLoaded << "), settings objects checked "
            << figures.Objects << ", user messages " << receiver.Messages << ", exceptions " << figures.Exceptions
            << "\n  peak memory " << fuzz::PeakMemoryKiB() / 1024 << " MiB\n";
  fuzz::PrintKinds("error messages", receiver.Errors);
  fuzz::PrintKinds("exceptions", figures.Refusals);
  fs::remove_all(root);
  return 0;
}
