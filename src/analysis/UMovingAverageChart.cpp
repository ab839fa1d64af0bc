/*
 * Turns the figures of a moving-average run into the points, limits and year labels of its chart,
 * drawing nothing itself. Observations are read from slot 1, and the last one, the target year, is
 * left out of the observed points and of the yield range. Each X is a calendar year less the year
 * offset, so points and limits share one scale.
 */
#include "analysis/UMovingAverageChart.h"

#include <algorithm>
#include <cmath>

#include "analysis/UGraphHelper.h"
#include "batch/UYearStatistics.h"

std::string LogarithmicOffsetProblem(TTransformType aTransform, double aYearOffset, int aFirstYear) {
  if (aTransform != tfLogarithmic || aYearOffset < aFirstYear) return {};
  const long long offset = std::llround(aYearOffset);
  return "The year offset " + std::to_string(offset) + " does not lie before the first year " +
         std::to_string(aFirstYear) +
         ", as the logarithmic transform needs; choose a smaller year offset on the time-trend page.";
}

TMavgChart BuildMovingAverageChart(const TMavgChartInput& aInput) {
  TMavgChart c;
  const double offset = aInput.YearOffset;
  const int past = std::max(0, aInput.NumObs - 1);
  c.Logarithmic = aInput.Transform == tfLogarithmic;
  // One unit of margin on either side: first year 1990, target 2010 and offset 1980 give 9 to 31.
  c.XLower = aInput.FirstYear - offset - 1;
  c.XUpper = aInput.TargetYear + 1 - offset;

  // The yield axis spans the observed yields, as on the time-trend chart.
  const double smallest = past > 0 ? CalcMin(aInput.Yields, past) : 0;
  // Without past observations the axis is built on the range 0 to 1.
  const double largest = past > 0 ? CalcMax(aInput.Yields, past) : 1;
  const TValueAxis axis = TGraphHelper::GetValueAxis(smallest, largest);
  c.YLower = axis.Low;
  c.YUpper = axis.High;
  c.YGridStep = axis.GridStep;

  // Offset 1990, first year 1995 and target 2001 give 5 < 7 and 6 <= 6, so the logarithmic axis
  // gets no labels.
  const bool unlabelled = c.Logarithmic && aInput.FirstYear - offset < 7 && aInput.TargetYear - aInput.FirstYear <= 6;
  if (!unlabelled) {
    c.TickStart = static_cast<int>(std::lround(c.XLower));
    c.TickEnd = static_cast<int>(std::lround(c.XUpper));
    c.TickText = TGraphHelper::GetTickText(c.TickStart, c.TickEnd, static_cast<int>(std::lround(offset)));
  }

  for (int i = 1; i <= past; ++i) c.Observed.push_back({aInput.Years[i] - offset, aInput.Yields[i]});
  c.HasMovingAverage = aInput.MovingAverageComputed;
  if (aInput.MovingAverageComputed) {
    // With target 2010, window 5 and last observed year 2009 the level runs from 2005 to 2009.
    c.MovingAverage = {{aInput.TargetYear - aInput.WindowSize - offset, aInput.MovingAverageForecast},
                       {aInput.LastObsYear - offset, aInput.MovingAverageForecast}};
    c.MovingAverageForecast = {aInput.TargetYear - offset, aInput.MovingAverageForecast};
  }
  if (past >= 1 && aInput.TrendComputed) {
    if (aInput.TrendOrder == 2) {
      for (int i = 1; i <= past; ++i) c.Trend.push_back({aInput.Years[i] - offset, aInput.FittedTrend[i]});
    } else {
      // Only the end points are kept; with a single past observation both are the same point.
      c.Trend = {{aInput.Years[1] - offset, aInput.FittedTrend[1]},
                 {aInput.Years[past] - offset, aInput.FittedTrend[past]}};
    }
    c.TrendForecast = {aInput.TargetYear - offset, aInput.TrendForecast};
  }
  return c;
}
