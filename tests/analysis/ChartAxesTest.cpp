// The axis rules applied to a chart: year labels at their x values, value bounds and the grid
// step that never falls below the chart's own spacing.
#include <gtest/gtest.h>

#include "UiTestApplication.h"
#include "analysis/UChartAxes.h"
#include "ui/UChart.h"

TEST(ChartAxes, YearAxisLabelsReadAsYears) {
  uitest::Application();
  TChart chart;
  ApplyYearAxis(chart, 1990 - 1 - 1965, 2021 + 1 - 1965, 1965);
  EXPECT_DOUBLE_EQ(chart.XRange().lower, 24);
  EXPECT_DOUBLE_EQ(chart.XRange().upper, 57);
  const auto ticks = chart.XTickTexts();
  ASSERT_EQ(ticks.size(), 7);  // 25, 30, ..., 55
  EXPECT_EQ(ticks.value(25), "90");
  EXPECT_EQ(ticks.value(35), "00");
  EXPECT_EQ(ticks.value(55), "20");
  ApplyYearAxis(chart, 24.4, 31.6, 1965);  // a short span: every second year
  EXPECT_EQ(chart.XTickTexts().keys(), (QList<double>{24, 26, 28, 30, 32}));
}

TEST(ChartAxes, ValueAxisTakesTheRuleAndTheLargerGridStep) {
  uitest::Application();
  TChart chart;
  ApplyValueAxis(chart, 3.2, 7.9);
  EXPECT_DOUBLE_EQ(chart.YRange().lower, 3);
  EXPECT_DOUBLE_EQ(chart.YRange().upper, 8);
  EXPECT_DOUBLE_EQ(chart.YGridStep(), 1);
  chart.SetBaseYGridStep(2);
  ApplyValueAxis(chart, -3.5, 7.9);
  EXPECT_DOUBLE_EQ(chart.YRange().lower, -4);
  EXPECT_DOUBLE_EQ(chart.YGridStep(), 2);
  ApplyValueAxis(chart, 0, 250);  // a larger order than the base spacing
  EXPECT_DOUBLE_EQ(chart.YGridStep(), 100);
}
