// Analysis letters and names, two-digit texts and the fourteen-digit time stamps.

#include <gtest/gtest.h>

#include <stdexcept>

#include "ExpectError.h"
#include "framework/USettingsManagerBase.h"

namespace {

using M = TSettingsManagerBase;

// Tables of inputs and expected results drive the static conversions between analysis kinds,
// numbers, time stamps and text. Tests whose result depends on the current time use a fixture that
// stops the clock at 23:59:58.250 on 29 February 2024. The clock function is shared by the process
// and reads FNow, so SetUp fills FNow before installing it and TearDown removes it before the
// fixture is destroyed.
class TimeStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TryEncodeDateTime(2024, 2, 29, 23, 59, 58, 250, FNow));
    SetClockForTesting([this] { return FNow; });
  }
  void TearDown() override { SetClockForTesting(nullptr); }
  TDateTime FNow{};
};

TEST(AnalysisLettersTest, LettersAndNamesOfTheKinds) {
  struct Case {
    TAnalysisType type;
    char letter;
    const char* name;
  };
  const Case cases[] = {{atRegression, 'R', "Regression"},
                        {atScenario, 'S', "Scenario"},
                        {atMovingAverage, 'M', "MovingAverage"},
                        {atNone, 'N', "None"}};
  for (const auto& c : cases) {
    EXPECT_EQ(M::AnalysisTypeToChar(c.type), c.letter);
    EXPECT_EQ(M::AnalysisTypeToStr(c.type), c.name);
    EXPECT_EQ(M::AnalysisCharToStr(c.letter), c.name);
  }
  EXPECT_EQ(M::AnalysisCharToStr('m'), "None") << "letters compare exactly";
  EXPECT_EQ(M::AnalysisCharToStr('X'), "None");
  // A letter that is not known reads as "None", but a kind outside the enumeration raises.
  EXPECT_THROW(M::AnalysisTypeToChar(static_cast<TAnalysisType>(9)), EConvertError);
}

TEST(AnalysisLettersTest, TwoDigits) {
  // The sign counts as a character, so -3 already has its two and gets no zero.
  const std::pair<int, const char*> cases[] = {{7, "07"}, {42, "42"}, {0, "00"}, {-3, "-3"}, {99, "99"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(M::TwoDigits(value), text);
  EXPECT_EQ(ErrorOf<std::runtime_error>([&] { M::TwoDigits(100); }),
            "Input value exceeds maximum");
}

TEST_F(TimeStampTest, ReadsFourteenDigitsOrFallsBackToNow) {
  // The fraction is 0 although the clock stands at 250 ms, because this fallback drops the
  // milliseconds.
  const TSQLTimeStamp now{2024, 2, 29, 23, 59, 58, 0};
  struct Case {
    const char* why;
    const char* text;
    TSQLTimeStamp expected;
  };
  const Case cases[] = {
      {"11 October 2019, 14:30:05", "20191011143005", {2019, 10, 11, 14, 30, 5, 0}},
      {"characters after the fourteenth are ignored", "20191011143005999", {2019, 10, 11, 14, 30, 5, 0}},
      {"a year alone", "2019", now},
      {"month 13", "20191311143005", now},
      {"30 February", "20190230120000", now},
      {"a field that is no number", "2019101114300x", now},
      {"empty", "", now},
  };
  for (const auto& c : cases) EXPECT_EQ(M::StrToSQLTimeStamp(c.text), c.expected) << c.why;
  EXPECT_EQ(M::StrToDatetime("20191011143005"), (SQLTimeStampToDateTime({2019, 10, 11, 14, 30, 5, 0})));
  // This fallback returns the clock's value complete with its milliseconds.
  EXPECT_EQ(M::StrToDatetime("short"), FNow);
}

TEST_F(TimeStampTest, RunCodeIsTheCurrentMoment) {
  EXPECT_EQ(M::GetRunCode(), (TSQLTimeStamp{2024, 2, 29, 23, 59, 58, 250}));
  // The real clock is running again, so only a lower bound can be checked.
  SetClockForTesting(nullptr);
  const TSQLTimeStamp real = M::GetRunCode();
  EXPECT_GE(real.Year, 2024);
}

}  // namespace
