// The checks a settings file passes before File > Open takes it into the settings store.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "TestFolders.h"
#include "app/USettingsFileCheck.h"

namespace fs = std::filesystem;

namespace {

// Writes small files into a test folder, runs CheckSettingsFile on them and compares the verdict
// and the number of data lines. The table's contents are put together from this quoted header and
// from Lines, so a refused file differs from a good one mainly in the point under test. The second
// test fills a TSettingsFileCheck by hand to find the exact limits of its rules and checks the
// refusal texts.
const std::string kHeader = "\"REG_MAP_ID\",\"STAT_CROP_NO\",\"DECADE\",\"ANALYSIS\",\"SETTING_NAME\",\"VALUE\"\r\n";

// The running number keeps the setting names apart, so two lines hold Name0 and Name1.
std::string Lines(int aCount) {
  std::string text;
  for (int i = 0; i < aCount; ++i) text += "\"8\",\"1\",\"15\",\"R\",\"Name" + std::to_string(i) + "\",\"v\"\r\n";
  return text;
}

TEST(SettingsFileCheck, VerdictsInTheOrderTheyAreReported) {
  const fs::path root = testfolders::ProcessRoot("korvana-settings-check");
  struct TCase {
    const char* name;
    std::string content;
    TSettingsFileVerdict verdict;
    // A refused file reports 0 even where a data line follows the header, as in semicolons.csv.
    int dataLines;
  } cases[] = {
      {"quoted.csv", kHeader + Lines(2), TSettingsFileVerdict::Good, 2},
      {"plain-header.csv", "REG_MAP_ID,STAT_CROP_NO,DECADE,ANALYSIS,SETTING_NAME,VALUE\n" + Lines(1),
       TSettingsFileVerdict::Good, 1},
      {"upper.CSV", kHeader + Lines(1), TSettingsFileVerdict::WrongExtension, 0},
      {"settings.txt", kHeader + Lines(1), TSettingsFileVerdict::WrongExtension, 0},
      {"empty.csv", "", TSettingsFileVerdict::Empty, 0},
      {"semicolons.csv", "REG_MAP_ID;STAT_CROP_NO;DECADE;ANALYSIS;SETTING_NAME;VALUE\r\n" + Lines(1),
       TSettingsFileVerdict::BadHeader, 0},
      {"header-only.csv", kHeader, TSettingsFileVerdict::NoSecondLine, 0},
      {"unquoted.csv", kHeader + "8,1,15,R,Name,v\r\n", TSettingsFileVerdict::BadQuoting, 0},
  };
  for (const TCase& c : cases) {
    const fs::path file = root / c.name;
    testfiles::WriteFile(file, c.content);
    const TSettingsFileCheck check = CheckSettingsFile(file.string());
    EXPECT_EQ(check.Verdict, c.verdict) << c.name;
    EXPECT_EQ(check.DataLines, c.dataLines) << c.name;
  }
  EXPECT_EQ(CheckSettingsFile((root / "absent.csv").string()).Verdict, TSettingsFileVerdict::Missing);
  // With an error code a failed cleanup does not throw and so cannot fail the test.
  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST(SettingsFileCheck, OneModelAndSize) {
  TSettingsFileCheck check;
  check.DataLines = 30;
  EXPECT_TRUE(check.OneModel()) << "30 data lines: one model's settings, offered to apply";
  check.DataLines = 31;
  EXPECT_FALSE(check.OneModel()) << "31: loaded without asking";
  // 20000 * 1024 = 20480000 is the greatest size that does not count as large.
  check.Size = 20000LL * 1024;
  EXPECT_FALSE(check.Large());
  check.Size += 1;
  EXPECT_TRUE(check.Large());
  // This text names the file that stays in use, whereas the one for an empty file names the
  // refused file.
  EXPECT_EQ(SettingsFileRefusalText(TSettingsFileVerdict::WrongExtension, "a.CSV", "Korvana.csv"),
            "Warning: only files with extension \"csv\" can be opened; continuing with file Korvana.csv");
  EXPECT_EQ(SettingsFileRefusalText(TSettingsFileVerdict::Empty, "e.csv", ""), "Empty file detected! Rejecting file e.csv ...");
}

}  // namespace
