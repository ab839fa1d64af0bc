// Axis rules of the charts: order of magnitude, year ticks and their labels, widened bounds and
// the value axis of the data pages, also for negative minima.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/UGraphHelper.h"

// The order is the power of ten at or below the magnitude: 250 lies between 10^2 and 10^3 and
// gives 2, 0.05 lies between 10^-2 and 10^-1 and gives -2. Exact powers belong to the higher
// order, so 10 gives 1 while 9.999 still gives 0.
TEST(GraphHelper, GetOrderIsTheDecimalOrderOfTheSpread) {
  struct Case {
    double min, max;
    int order;
    const char* why;
  };
  const Case cases[] = {
      {0, 0.05, -2, "below 1: multiplications"},
      {0, 250, 2, "above 1: divisions"},
      {0, 0, 0, "no spread"},
      {0, 1, 0, "exactly 1"},
      {0, 10, 1, "exactly 10"},
      {0, 9.999, 0, "just below 10"},
      {3.2, 7.9, 0, "a range that does not start at 0"},
      {250, 0, 2, "bounds in reverse order count by their magnitude"},
      {0, -0.35, -1, "a negative minimum against 0 takes its magnitude"},
      {-4000, 0, 3, "a negative lower bound"},
      {0, 2e-7, -7, "small spreads"},
  };
  for (const auto& c : cases) EXPECT_EQ(TGraphHelper::GetOrder(c.min, c.max), c.order) << c.why;
  // Infinity divided by 10 stays infinity, so a scaling loop could not end on it; both non-finite
  // inputs are expected to give 0, like a range without spread.
  EXPECT_EQ(TGraphHelper::GetOrder(0, std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(TGraphHelper::GetOrder(0, std::nan("")), 0);
}

TEST(GraphHelper, MinTicksFollowTheRangeRoundedHalfToEven) {
  struct Case {
    double range;
    int ticks;
  };
  // The range is rounded first and then looked up: 14.5 becomes 14 and gives 2, 15.5 becomes 16
  // and gives 3, 20.5 becomes 20 and stays at 3. Ranges above 60, and those that round to 0 or
  // less, give 10.
  const Case cases[] = {{1, 2},   {14.5, 2}, {15.5, 3}, {16, 3},  {20, 3},  {20.5, 3}, {21, 4},
                        {30, 4},  {31, 5},   {40, 5},   {41, 6},  {50, 6},  {51, 7},   {60, 7},
                        {61, 10}, {0, 10},   {0.4, 10}, {-5, 10}};
  for (const auto& c : cases) EXPECT_EQ(TGraphHelper::GetMinTicksX(c.range), c.ticks) << c.range;
}

TEST(GraphHelper, RangeBoundsKeepAQuarterOfMargin) {
  EXPECT_EQ(TGraphHelper::GetRangeHigh(7.8), 9);
  EXPECT_EQ(TGraphHelper::GetRangeHigh(7.7), 8);
  EXPECT_EQ(TGraphHelper::GetRangeHigh(7.0), 8);
  EXPECT_EQ(TGraphHelper::GetRangeLow(3.2), 2);
  EXPECT_EQ(TGraphHelper::GetRangeLow(3.3), 3);
  EXPECT_EQ(TGraphHelper::GetRangeLow(3.0), 2);
  EXPECT_EQ(TGraphHelper::GetRangeLow(-0.1), -1);  // truncation toward zero
}

TEST(GraphHelper, TickTextsLabelEverySecondOrFifthYear) {
  struct Case {
    int start, end, offset;
    const char* text;
  };
  const Case cases[] = {
      {1990, 1998, 0, "90|92|94|96|98|"},
      {1990, 2005, 0, "90|95|00|05|"},           // span above 10: every fifth
      {1991, 1991, 0, ""},                       // an odd single year has no label
      {2000, 1999, 0, ""},                       // end before start
      {9, 57, 1965, "75|80|85|90|95|00|05|10|15|20|"},  // x values of year - 1965
      {75, 119, 0, "75|80|85|90|95|00|05|10|15|"},      // two-digit years past 99
      {2, 8, 0, "2|4|6|8|"},                     // short texts stay whole
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TGraphHelper::GetTickText(c.start, c.end, c.offset), c.text) << c.start << "-" << c.end;
    int labels = 0;
    for (char ch : std::string(c.text)) labels += ch == '|';
    // Every label ends in a bar, so the bars count the labels. GetTickValues gets no offset; the
    // counts still agree for 1965 because it is itself a multiple of five.
    EXPECT_EQ(static_cast<int>(TGraphHelper::GetTickValues(c.start, c.end).size()), labels);
  }
}

TEST(GraphHelper, ValueAxisEndsOnWholeMultiplesOfTheOrder) {
  struct Case {
    double min, max, low, high, step;
    const char* why;
  };
  // Each end is rounded outwards by its own order: -350 has order 2 and goes to -400, 12 has order
  // 1 and goes to 20, and the grid steps by 100, the order of the negative part.
  const Case cases[] = {
      {3.2, 7.9, 3, 8, 1, "yields in t/ha"},
      {0, 250, 0, 300, 100, "from zero"},
      {1200, 6800, 1000, 7000, 1000, "yields in kg/ha"},
      {-3.5, 7.9, -4, 8, 1, "negative minimum: its own order below, that of the maximum above"},
      {-350, 12, -400, 20, 100, "a large negative minimum against a small maximum"},
      {-0.35, 0.8, -0.4, 0.9, 0.1, "negative minimum below 1"},
      {-11.25, 20.25, -20, 30, 10, "the fences of the values 1 to 8"},
      {-3.1, 50.2, -4, 60, 1, "a small negative minimum: the grid steps by the order of the negative part"},
  };
  for (const auto& c : cases) {
    const TValueAxis axis = TGraphHelper::GetValueAxis(c.min, c.max);
    EXPECT_NEAR(axis.Low, c.low, 1e-9) << c.why;
    EXPECT_NEAR(axis.High, c.high, 1e-9) << c.why;
    EXPECT_NEAR(axis.GridStep, c.step, 1e-12) << c.why;
    // Checked without a tolerance, since an axis even slightly too short would cut off a data
    // point.
    EXPECT_LE(axis.Low, c.min) << c.why;
    EXPECT_GE(axis.High, c.max) << c.why;
  }
}
