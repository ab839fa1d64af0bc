/*
 * Checks the arithmetic on dekads, the ten-day periods numbered 1 to 36 with three to a month, in
 * independent tests that compare fixed inputs with expected labels, months and year shifts.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/UCalendar.h"
#include "framework/UObject.h"

namespace {

TEST(Calendar, DekadLabelsFollowTheMonthLengths) {
  const struct {
    int dekad;
    const char* label;
  } cases[] = {
      {1, "Jan. 01-10"}, {5, "Feb. 11-20"},
      {6, "Feb. 21-28"},  // February always ends at 28
      {12, "Apr. 21-30"}, {18, "Jun. 21-30"}, {21, "Jul. 21-31"}, {36, "Dec. 21-31"},
  };
  for (const auto& c : cases) EXPECT_EQ(DekadLabel(c.dekad), c.label) << c.dekad;
}

TEST(Calendar, DekadToMonthRefusesDekadsOutsideTheYear) {
  EXPECT_EQ(DekadToMonth(1), 1);
  EXPECT_EQ(DekadToMonth(3), 1);
  EXPECT_EQ(DekadToMonth(4), 2);
  EXPECT_EQ(DekadToMonth(36), 12);
  // Caught by hand because the message is checked too; ADD_FAILURE is reached only when a bad
  // dekad raises nothing.
  for (int bad : {0, 37, -1}) {
    try {
      DekadToMonth(bad);
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid dekad number!");
    }
  }
  EXPECT_THROW(DekadLabel(37), std::runtime_error);
}

TEST(Calendar, DateToDekad) {
  // 20 June gives 5 * 3 + 2 = 17; the 31st still counts to the third dekad, so 31 March gives 9.
  const struct {
    const char* date;
    int dekad;
  } cases[] = {
      {"20190331", 9}, {"20190620", 17}, {"20190101", 1}, {"20191011", 29},
      {"20190300", 1},  // day 0 and day 32 are no day of a dekad
      {"20190332", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(DateToDekad(c.date), c.dekad) << c.date;
  // Unlike an impossible day, text without a readable month or day raises.
  EXPECT_THROW(DateToDekad("2019MA01"), EConvertError);
  EXPECT_THROW(DateToDekad("2019"), EConvertError);
}

// Numbers count from 1 and indexes from 0, so "no match" is 13 for the one and 12 for the other.
TEST(Calendar, MonthNamesAndNumbersMatchTheUpperCaseAbbreviationOnly) {
  EXPECT_EQ(MonthNumberOf("OCT"), 10);
  EXPECT_EQ(MonthNumberOf("Oct"), 13);
  EXPECT_EQ(MonthIndexOf("Oct"), 12);
  EXPECT_EQ(MonthIndexOf("JAN"), 0);
  EXPECT_EQ(MonthIndexOf(" JAN"), 12);
  EXPECT_EQ(MonthNumberToIndex(0), 12);
  EXPECT_EQ(MonthNumberToIndex(13), 12);
  EXPECT_EQ(MonthNumberToIndex(12), 11);
  EXPECT_EQ(MonthAbbreviation(static_cast<int>(TMonth::Sep)), "Sep");
  EXPECT_EQ(MonthName(1), "February");
  EXPECT_EQ(MonthName(12), "");
  EXPECT_EQ(MonthName(-1), "");
}

TEST(Calendar, AgriculturalYearShiftsTheDekadsFromTheStartMonthOn) {
  // October starts at dekad 9 * 3 + 1 = 28, where the shift becomes 1; a January start shifts
  // nothing.
  const int oct = MonthNumberOf("OCT");
  for (int d = 1; d <= 27; ++d) EXPECT_EQ(CalendarYearShift(oct, d), 0) << d;
  for (int d = 28; d <= 36; ++d) EXPECT_EQ(CalendarYearShift(oct, d), 1) << d;
  for (int d = 1; d <= 36; ++d) EXPECT_EQ(CalendarYearShift(MonthNumberOf("JAN"), d), 0) << d;
}

}  // namespace
