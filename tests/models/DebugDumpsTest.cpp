// Debug dumps: file names, line formats, the temporary folder and the refusal to follow a link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "models/UDebugDumps.h"

namespace fs = std::filesystem;

namespace {

// Runs each test against its own empty dump folder, named after the process id, and compares the
// bytes the dump functions leave there. SetUp points TMP at that folder, the dumps find it through
// the environment, and Read fetches the files back. TearDown undoes both, so no test sees
// another's files.
class DebugDumps : public ::testing::Test {
 protected:
  void SetUp() override {
    // Worked out before TMP is set, since temp_directory_path itself may consult that variable.
    FDir = fs::temp_directory_path() / ("korvana_dumps_" + std::to_string(::getpid()));
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    setenv("TMP", FDir.c_str(), 1);
    setenv("TEMP", "/nonexistent-temp", 1);
  }
  void TearDown() override {
    // Left set, TMP would name a removed folder and could make temp_directory_path throw in the
    // next SetUp.
    unsetenv("TMP");
    unsetenv("TEMP");
    fs::remove_all(FDir);
  }
  // A file that cannot be opened reads as an empty string, so a missing dump shows up as a failed
  // comparison.
  std::string Read(const std::string& aName) const {
    std::ifstream in(FDir / aName, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path FDir;
};

TEST_F(DebugDumps, TmpWinsOverTemp) { EXPECT_EQ(GetTempFolder(), FDir.string() + "/"); }

TEST_F(DebugDumps, ValueTexts) {
  struct Case { double value; const char* text; };
  // The second value lies only 0.0105 from the first but outside the tolerance, so it prints as a
  // number.
  const Case cases[] = {
      {-99999999999.0005, "*"},   // within 0.001 of the missing value
      {-99999999998.99, "-99999999998.990"},
      {0, "0.000"},
      {12.5, "12.500"},
      {-1.23456, "-1.235"},
  };
  for (const Case& c : cases) EXPECT_EQ(DumpValueText(c.value), c.text) << c.value;
}

TEST_F(DebugDumps, FileFormats) {
  TOptionsArray options;
  options[1] = 4;
  options[2] = 0.05;
  options[3] = 0.00001;
  DumpOptions(options);
  EXPECT_EQ(Read("plv_options.txt"), "4\r\n0.05\r\n1E-5\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");

  TYearArray years;
  years[1] = 1990.4;
  DumpYears(years);
  const std::string yearText = Read("plv_years.txt");
  EXPECT_EQ(yearText.substr(0, 9), "1990\r\n0\r\n");
  // The first line takes 6 bytes with its line end; the other 44 years are unset and take 3 bytes
  // each as "0\r\n", 138 in all.
  EXPECT_EQ(yearText.size(), 6u + 44u * 3u);

  TYieldArray yields;
  yields[1] = MissingValue;
  yields[2] = 3.25;
  DumpYields(yields);
  EXPECT_EQ(Read("plv_yields.txt").substr(0, 15), "*\r\n3.250\r\n0.000");

  TIndicatorMatrix values;
  values(1, 1) = 12.5;
  values(1, 2) = MissingValue;
  DumpIndicatorValues(values);
  const std::string lines = Read("plv_indvalues.txt");
  EXPECT_EQ(lines.substr(0, 20), "\t   12.500\t        *");
  // A row has 30 cells of 10 characters: a tab, then the value right-aligned in 9.
  EXPECT_EQ(lines.substr(0, lines.find("\r\n")).size(), 30u * 10u);

  TIndicatorArray indicators;
  indicators[1] = 7;
  indicators[3] = 9;  // beyond the list's end at entry 2
  DumpIndicators(indicators);
  // The 0 in entry 2 ends the list, so the 9 after it is written as 0.
  EXPECT_EQ(Read("plv_indicators.txt").substr(0, 12), "7\r\n0\r\n0\r\n0\r\n");

  TVector variance(3);
  variance.SetVal(1, 61.5);
  variance.SetVal(2, 20);
  DumpExplainedVariance(2, variance);
  // Only the 2 requested entries appear, although the vector holds 3.
  EXPECT_EQ(Read("vector_expl_var.txt"), "61.5\r\n20\r\n");
}

TEST_F(DebugDumps, ReplacesTheFileButNeverFollowsALink) {
  WriteFileNoFollow(FDir / "a.txt", "long old text");
  WriteFileNoFollow(FDir / "a.txt", "new");
  EXPECT_EQ(Read("a.txt"), "new");

  const fs::path target = FDir / "target.txt";
  WriteFileNoFollow(target, "keep");
  // The link sits at the very name DumpYears writes, so following it would overwrite target.txt.
  fs::create_symlink(target, FDir / "plv_years.txt");
  EXPECT_THROW(DumpYears(TYearArray{}), std::system_error);
  EXPECT_EQ(Read("target.txt"), "keep");
}

}  // namespace
