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
// settings object read must hold sane years (0 while unset, else 1800..2200) and a count of
// years from 0 to 401, and no input may take longer than a few seconds (a reader standing
// still). A finding ends the program with code 3 and leaves its input in <temp>/korvana-fuzz-*/.
// Without a finding it prints its figures and ends with 0.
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

namespace fs = std::filesystem;

namespace {

constexpr unsigned kSecondsPerInput = 10;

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
  const char text[] = "settings_fuzz: an input took too long (a reader stands still); it is in ";
  (void)!::write(2, text, sizeof text - 1);
  (void)!::write(2, gCurrentInput, std::strlen(gCurrentInput));
  (void)!::write(2, "\n", 1);
  ::_exit(3);
}

// The first words of a message, digits masked, as a kind of refusal.
std::string KindOf(std::string aText) {
  for (char& c : aText)
    if (c >= '0' && c <= '9') c = '#';
  return aText.substr(0, std::min<std::size_t>(aText.size(), 56));
}

// Counts the user messages instead of showing them, the errors by kind.
class TCountingReceiver : public TUserMessageReceiver {
 public:
  void UMLogMessage(TUserMessage& aSink) override {
    ++Messages;
    if (aSink.MessageType() == umtError) ++Errors[KindOf(aSink.text())];
  }
  long Messages = 0;
  std::map<std::string, long> Errors;
};

class TMutator {
 public:
  explicit TMutator(unsigned long long aSeed) : FRandom(aSeed) {}

  std::string Mutate(std::string aText) {
    const int rounds = 1 + Below(4);
    for (int i = 0; i < rounds; ++i) MutateOnce(aText);
    return aText;
  }

 private:
  int Below(int aCount) { return static_cast<int>(FRandom() % static_cast<unsigned long long>(aCount)); }
  std::size_t At(const std::string& aText) { return aText.empty() ? 0 : FRandom() % (aText.size() + 1); }

  const std::string& Token() {
    static const std::vector<std::string> tokens = {
        std::string(1, '\0'), std::string("\xFF\xFE", 2), std::string("\xFE\xFF", 2), "\xEF\xBB\xBF",
        "\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\"", "\"\"", ",", ",,", "\r\n", "\n", "\r",
        "=", "[", "]", ";", " ", "\t", "2147483647", "-2147483648", "2147483648", "99999999999999999999",
        "-2000000000", "100000000", "1e308", "-1e308", "nan", "inf", "0", "-1", "1900", "1799", "2201", "R",
        "S", "M", "N", "Q", "StartYear", "EndYear", "TargetYear", "NumInclYears", "ExcludedYears",
        "WindowSize", "MinNumYearsWithData", "RanksOfIndicators", "SignsOfIndicators", "FreeIndicators",
        "HighlightWrongSign", "Fields", "FieldSizes", "FieldTypes", "SecToCloseBatchWindow", "DebugLevel",
        "MinNumAvailYears", "DefaultTimetrendSignificanceLevel", "YearOffset", std::string(300, 'A'),
        std::string(40, ','), "#0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", "S+-0+-0+-0+-0"};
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
      case 6: {  // a quoted value becomes a token
        const std::size_t open = aText.find('"', At(aText));
        if (open == std::string::npos) break;
        const std::size_t close = aText.find('"', open + 1);
        if (close == std::string::npos) break;
        aText.replace(open + 1, close - open - 1, Token());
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
  long Inputs = 0, SettingsInputs = 0, IniInputs = 0, Loaded = 0, NotLoaded = 0, Objects = 0;
  long Exceptions = 0;
  std::map<std::string, long> Refusals;  // first words of the exceptions' messages
};

void Count(TFigures& aFigures, const std::exception& e) {
  ++aFigures.Exceptions;
  ++aFigures.Refusals[KindOf(e.what())];
}

[[noreturn]] void Finding(const std::string& aWhat) {
  std::cerr << "settings_fuzz: " << aWhat << "; the input is in " << gCurrentInput << '\n';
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
  WriteAll(aIniFile, aIni);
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

long PeakMemoryKiB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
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

  // A private folder tree; the demo database for the indicator names of the validation.
  const fs::path root = fs::temp_directory_path() / ("korvana-fuzz-" + std::to_string(::getpid()));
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

  const fs::path demoSettings = fs::path(KORVANA_SOURCE_DIR) / "demo" / "DemoBatch.csv";
  const std::string settingsSeed = ReadAll(demoSettings);
  std::string iniSeed;
  {
    std::stringstream in(ReadAll(fs::path(KORVANA_SOURCE_DIR) / "demo" / "korvana.ini"));
    for (std::string line; std::getline(in, line);)
      iniSeed += (line.rfind("DbQualifier=", 0) == 0 ? "DbQualifier=" + database.string() : line) + "\n";
  }
  const fs::path iniFile = root / "common" / "Moswick" / TSettingsBroker::GetAppName() /
                           (TSettingsBroker::GetAppName() + ".ini");
  const fs::path input = root / "input.csv";
  std::snprintf(gCurrentInput, sizeof gCurrentInput, "%s", input.c_str());
  ::signal(SIGALRM, OnAlarm);

  TCountingReceiver receiver;
  SetMessageTarget(&receiver);
  SetMessageBoxHandler([](const std::string&, TUserMessageType) {});
  TMutator mutator(seed);
  TFigures figures;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  bool iniIsSeed = false;
  while ((iterations <= 0 || figures.Inputs < iterations) && (seconds <= 0 || elapsed() < seconds)) {
    const bool iniInput = figures.Inputs % 4 == 3;
    const std::string text = mutator.Mutate(iniInput ? iniSeed : settingsSeed);
    ::alarm(kSecondsPerInput);
    if (iniInput) {
      std::snprintf(gCurrentInput, sizeof gCurrentInput, "%s", iniFile.c_str());
      RunIni(text, iniFile, demoSettings, figures);
      ++figures.IniInputs;
      iniIsSeed = false;
    } else {
      if (!iniIsSeed) {
        WriteAll(iniFile, iniSeed);
        TIniObject::FreeInstance();
        ClearProgramEndRequest();
        iniIsSeed = true;
      }
      std::snprintf(gCurrentInput, sizeof gCurrentInput, "%s", input.c_str());
      WriteAll(input, text);
      LoadAndRetrieve(input, {0, 1, 2, 3}, figures);
      ++figures.SettingsInputs;
    }
    ::alarm(0);
    ++figures.Inputs;
  }
  SetMessageTarget(nullptr);
  TIniObject::FreeInstance();

  const double took = elapsed();
  std::cout << "settings_fuzz: seed " << seed << ", " << figures.Inputs << " inputs in " << took << " s ("
            << static_cast<long>(figures.Inputs / (took > 0 ? took : 1)) << " per second), no finding\n"
            << "  settings files " << figures.SettingsInputs << ", INI files " << figures.IniInputs << "\n"
            << "  loads " << figures.Loaded << " (refused " << figures.NotLoaded << "), settings objects checked "
            << figures.Objects << ", user messages " << receiver.Messages << ", exceptions " << figures.Exceptions
            << "\n  peak memory " << PeakMemoryKiB() / 1024 << " MiB\n";
  auto print = [](const char* aTitle, const std::map<std::string, long>& aKinds) {
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [text, count] : aKinds) sorted.emplace_back(count, text);
    std::sort(sorted.rbegin(), sorted.rend());
    std::cout << "  " << aTitle << " (" << sorted.size() << " kinds), the most frequent:\n";
    for (std::size_t i = 0; i < sorted.size() && i < 10; ++i)
      std::cout << "    " << sorted[i].first << "  " << sorted[i].second << "\n";
  };
  print("error messages", receiver.Errors);
  print("exceptions", figures.Refusals);
  fs::remove_all(root);
  return 0;
}
