#pragma once
// What the moving-average output page draws, without widgets: the observed yields, the
// moving-average forecast as a level over the last window with its point in the target year, the
// fitted trend with its point in the target year, and the axes (the year axis in offset units,
// logarithmic under the logarithmic transform, the yield axis as on the time-trend chart).

#include <string>
#include <vector>

#include "framework/UModelHelpers.h"

struct TMavgChartPoint {
  double X = 0;
  double Y = 0;
};

struct TMavgChart {
  bool Logarithmic = false;
  double XLower = 0, XUpper = 1;
  double YLower = 0, YUpper = 1, YGridStep = 1;
  double XGridStep = 5;  // the dotted vertical grid
  // The year axis labels (GetTickText) from TickStart to TickEnd; none when TickText is empty.
  int TickStart = 0, TickEnd = -1;
  std::string TickText;
  std::vector<TMavgChartPoint> Observed;         // blue dots
  std::vector<TMavgChartPoint> MovingAverage;    // green level, two points
  TMavgChartPoint MovingAverageForecast;         // red plus
  std::vector<TMavgChartPoint> Trend;            // navy line
  TMavgChartPoint TrendForecast;                 // red plus
  bool HasMovingAverage = false;
};

struct TMavgChartInput {
  TYearArray Years{};    // calendar years of the selection, the target year last
  TYieldArray Yields{};
  int NumObs = 0;
  TYieldArray FittedTrend{};  // by observation, from 1
  int TrendOrder = 0;
  int FirstYear = 0;    // of the span
  int TargetYear = 0;
  double YearOffset = 0;
  TTransformType Transform = tfNone;
  int WindowSize = 5;
  bool MovingAverageComputed = false;
  double MovingAverageForecast = 0;
  int LastObsYear = 0;
  double TrendForecast = 0;
  bool TrendComputed = true;
};

TMavgChart BuildMovingAverageChart(const TMavgChartInput& aInput);

// Empty when the year offset lies before every year of the span (aFirstYear) or the transform
// is not logarithmic; otherwise the message that refuses the run (the logarithm of a year at or
// before the offset does not exist).
std::string LogarithmicOffsetProblem(TTransformType aTransform, double aYearOffset, int aFirstYear);
