#pragma once
// What the mutation fuzzers share: their options, a private folder tree with a copy of the demo
// database, the watch on an input that takes too long, the mutator and the printed figures.

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

struct TOptions {
  double Seconds = 0;
  long Iterations = 0;
  unsigned long long Seed = 1;
};

// --seconds S, --iterations N, --seed K; neither a time nor a count means 180 seconds.
TOptions ParseOptions(int argc, char** argv);

// True while the run of aOptions has time and inputs left.
bool GoesOn(const TOptions& aOptions, long aInputs, double aElapsed);

// A private folder tree under the temporary folder (emptied first), the program's folder
// variables pointed into it, and a copy of the demo database of aBinDir as Root/Korvana.db.
struct TSandbox {
  std::filesystem::path Root;
  std::filesystem::path Database;
};
TSandbox MakeSandbox(const std::string& aName, const std::filesystem::path& aBinDir);

// The demo INI of aSourceDir with its DbQualifier naming aDatabase.
std::string DemoIniFor(const std::filesystem::path& aSourceDir, const std::filesystem::path& aDatabase);

// An input that is not done within aSeconds ends the program with code 3, naming the file set by
// SetCurrentInput. StartInput arms the watch, EndInput takes it off.
void WatchInputs(const char* aProgram);
void SetCurrentInput(const std::filesystem::path& aFile);
const char* CurrentInput();
void StartInput(unsigned aSeconds);
void EndInput();

// The first aLength characters of a message up to its first quote, digits masked: a kind of refusal.
std::string KindOf(std::string aText, std::size_t aLength);

long PeakMemoryKiB();

// Prints the ten most frequent kinds of aKinds under aTitle.
void PrintKinds(const char* aTitle, const std::map<std::string, long>& aKinds);

// Mutates a text a few times: bits flipped, bytes set, ranges deleted and duplicated, lines
// swapped, the text cut short, tokens put in, and a field (from a FieldStart character to the
// next of FieldEnd) replaced by a token.
class TMutator {
 public:
  TMutator(unsigned long long aSeed, std::vector<std::string> aTokens, char aFieldStart, std::string aFieldEnd);

  std::string Mutate(std::string aText);
  int Below(int aCount);

 private:
  std::size_t At(const std::string& aText);
  const std::string& Token();
  void MutateOnce(std::string& aText);

  std::mt19937_64 FRandom;
  std::vector<std::string> FTokens;
  char FFieldStart;
  std::string FFieldEnd;
};

}  // namespace fuzz
