// TGrep: positions count from 1; the end position lies just after the match.

#include <gtest/gtest.h>

#include "framework/UGrep.h"

TEST(Grep, MatchesFromAStartPosition) {
  TGrep grep;
  grep.SetRegExp("#[A-Za-z0-9_()]+#");
  struct TCase {
    const char* Text;
    int From;
    bool Found;
    int Start, End;
  } cases[] = {
      {"a = #Year# and #Crop#", 0, true, 5, 11},   // 0 searches the whole text
      {"a = #Year# and #Crop#", 1, true, 5, 11},
      {"a = #Year# and #Crop#", 6, true, 16, 22},  // at or after the position
      {"#x#", 4, false, 0, 0},                     // text shorter than the position
      {"", 0, false, 0, 0},
      {"no placeholder # here", 1, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " from " + std::to_string(c.From));
    int pos = c.From;
    ASSERT_EQ(grep.MatchString(c.Text, pos), c.Found);
    EXPECT_EQ(pos, c.From) << "the start position is left as it was";
    if (!c.Found) continue;
    EXPECT_EQ(grep.MatchStartPos(), c.Start);
    EXPECT_EQ(grep.MatchEndPos(), c.End);
  }
  EXPECT_THROW(grep.SetRegExp("(unclosed"), std::runtime_error);
  EXPECT_EQ(grep.RegExp(), "#[A-Za-z0-9_()]+#") << "a pattern that does not compile is not taken";
}
