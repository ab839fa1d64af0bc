/*
 * Supplies the parts of a mutation fuzzing run: options and stop condition, a private folder tree,
 * a seeded text mutator, a time limit for each input and a summary of the outcomes. The time limit
 * works through a signal. WatchInputs installs the handler, SetCurrentInput records the file, and
 * StartInput and EndInput arm and cancel the alarm around the work. The handler reads two fixed
 * buffers, so both must be filled before the alarm is armed.
 */
#include "FuzzSupport.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "TestFiles.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// Named by the alarm handler, which may only write what it already holds.
char gProgram[64];
// A longer path is cut to 4095 bytes and still ends with a null, so the handler's strlen stays
// within the buffer.
char gCurrentInput[4096];

// The signal may interrupt an allocation or a stream write, so the handler keeps to write and
// _exit, which are allowed there. _exit also skips destructors and exit handlers, which could wait
// for a lock the interrupted code holds.
void OnAlarm(int) {
  const char text[] = ": an input took too long (a reader stands still); it is in ";
  (void)!::write(2, gProgram, std::strlen(gProgram));
  (void)!::write(2, text, sizeof text - 1);
  (void)!::write(2, gCurrentInput, std::strlen(gCurrentInput));
  (void)!::write(2, "\n", 1);
  ::_exit(3);
}

}  // namespace

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  // Arguments are read in pairs: a last word without a value is ignored, and an unknown option is
  // passed over together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seconds") options.Seconds = std::atof(argv[i + 1]);
    else if (option == "--iterations") options.Iterations = std::atol(argv[i + 1]);
    else if (option == "--seed") options.Seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  // A value that is no number reads as 0, the same as not given. Without either limit GoesOn would
  // stay true for ever.
  if (options.Seconds <= 0 && options.Iterations <= 0) options.Seconds = 180;
  return options;
}

// A limit of 0 or less is off. With both set the first one reached ends the run: 1000 iterations
// and 60 seconds stop at input 1000 or at second 60, whichever comes first.
bool GoesOn(const TOptions& aOptions, long aInputs, double aElapsed) {
  return (aOptions.Iterations <= 0 || aInputs < aOptions.Iterations) &&
         (aOptions.Seconds <= 0 || aElapsed < aOptions.Seconds);
}

TSandbox MakeSandbox(const std::string& aName, const fs::path& aBinDir) {
  TSandbox sandbox;
  sandbox.Root = fs::temp_directory_path() / (aName + "-" + std::to_string(::getpid()));
  // Files left under the same name would make the copy below fail, since copy_file refuses a
  // target that exists.
  fs::remove_all(sandbox.Root);
  for (const char* folder : {"documents", "common", "appdata", "commonappdata", "tmp"})
    fs::create_directories(sandbox.Root / folder);
  setenv("KORVANA_DOCUMENTS", (sandbox.Root / "documents").c_str(), 1);
  setenv("KORVANA_COMMON_DOCUMENTS", (sandbox.Root / "common").c_str(), 1);
  setenv("KORVANA_APPDATA", (sandbox.Root / "appdata").c_str(), 1);
  setenv("KORVANA_COMMON_APPDATA", (sandbox.Root / "commonappdata").c_str(), 1);
  setenv("TMP", (sandbox.Root / "tmp").c_str(), 1);
  platform::SetProgramFolderForTesting(aBinDir.string());
  sandbox.Database = sandbox.Root / "Korvana.db";
  fs::copy_file(aBinDir / "demo" / "Korvana.db", sandbox.Database);
  return sandbox;
}

std::string DemoIniFor(const fs::path& aSourceDir, const fs::path& aDatabase) {
  std::string ini;
  std::stringstream in(testfiles::ReadFile(aSourceDir / "demo" / "korvana.ini"));
  // A search backwards from position 0 matches only at the start of the line, so a DbQualifier=
  // further in is left alone. The last line gets a newline even if it had none.
  for (std::string line; std::getline(in, line);)
    ini += (line.rfind("DbQualifier=", 0) == 0 ? "DbQualifier=" + aDatabase.string() : line) + "\n";
  return ini;
}

void WatchInputs(const char* aProgram) {
  std::snprintf(gProgram, sizeof gProgram, "%s", aProgram);
  ::signal(SIGALRM, OnAlarm);
}

void SetCurrentInput(const fs::path& aFile) {
  std::snprintf(gCurrentInput, sizeof gCurrentInput, "%s", aFile.c_str());
}

const char* CurrentInput() { return gCurrentInput; }

void StartInput(unsigned aSeconds) { ::alarm(aSeconds); }

void EndInput() { ::alarm(0); }

std::string KindOf(std::string aText, std::size_t aLength) {
  for (char& c : aText)
    if (c >= '0' && c <= '9') c = '#';
  const std::size_t quote = aText.find('"');
  if (quote != std::string::npos) aText = aText.substr(0, quote);
  return aText.substr(0, std::min(aText.size(), aLength));
}

long PeakMemoryKiB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  // Linux gives this figure in KiB. It is the highest value of the process so far, so it does not
  // fall between inputs.
  return usage.ru_maxrss;
}

void PrintKinds(const char* aTitle, const std::map<std::string, long>& aKinds) {
  // The count stands first in the pair so that it decides the order; sorting through reverse
  // iterators puts the largest at the front.
  std::vector<std::pair<long, std::string>> sorted;
  for (const auto& [text, count] : aKinds) sorted.emplace_back(count, text);
  std::sort(sorted.rbegin(), sorted.rend());
  std::cout << "  " << aTitle << " (" << sorted.size() << " kinds), the most frequent:\n";
  for (std::size_t i = 0; i < sorted.size() && i < 10; ++i)
    std::cout << "    " << sorted[i].first << "  " << sorted[i].second << "\n";
}

TMutator::TMutator(unsigned long long aSeed, std::vector<std::string> aTokens, char aFieldStart,
                   std::string aFieldEnd)
    : FRandom(aSeed), FTokens(std::move(aTokens)), FFieldStart(aFieldStart), FFieldEnd(std::move(aFieldEnd)) {}

// One to four changes are applied on top of each other. The same seed and the same order of calls
// give the same texts again.
std::string TMutator::Mutate(std::string aText) {
  const int rounds = 1 + Below(4);
  for (int i = 0; i < rounds; ++i) MutateOnce(aText);
  return aText;
}

// aCount is the divisor and must be above 0. Token() passes the number of tokens, so the token
// list may not be empty.
int TMutator::Below(int aCount) { return static_cast<int>(FRandom() % static_cast<unsigned long long>(aCount)); }

// A position from 0 up to and including the size: for "abc" 0 to 3, where 3 is the end. The string
// calls that use it accept that position.
std::size_t TMutator::At(const std::string& aText) { return aText.empty() ? 0 : FRandom() % (aText.size() + 1); }

const std::string& TMutator::Token() { return FTokens[static_cast<std::size_t>(Below(static_cast<int>(FTokens.size())))]; }

void TMutator::MutateOnce(std::string& aText) {
  // Putting a token in holds two of the nine numbers, so it is drawn twice as often as each other
  // change.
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
      // The length may reach past the end; erase, like substr below, stops there.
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
      // The search starts at a random position so that later fields get their turn too. When no
      // whole field follows, the text stays as it is.
      const std::size_t start = aText.find(FFieldStart, At(aText));
      if (start == std::string::npos) break;
      const std::size_t end = aText.find_first_of(FFieldEnd, start + 1);
      if (end == std::string::npos) break;
      // Both delimiters stay in place: with '=' as the start and a newline as the end, "a=12\n"
      // becomes "a=", the token and "\n".
      aText.replace(start + 1, end - start - 1, Token());
      break;
    }
    case 7: {  // swap two lines
      std::vector<std::string> lines;
      std::stringstream in(aText);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() < 2) break;
      // Both draws may hit the same line, and then the order stays the same.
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

}  // namespace fuzz
