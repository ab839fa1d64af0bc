#pragma once
// Scaling rules of the charts' axes: the decimal order of a data range, the tick count and tick
// labels of a year axis, widened bounds, and the value-axis rule of the data pages. Widget-free;
// the chart axes of src/analysis/UChartAxes apply them to a chart.

#include <string>
#include <vector>

// Bounds and grid step of a value axis chosen by TGraphHelper::GetValueAxis.
struct TValueAxis {
  double Low = 0;
  double High = 1;
  int Order = 0;        // the decimal order g that sets the lower bound (of the negative part below 0)
  double GridStep = 1;  // 10^g
};

class TGraphHelper {
 public:
  // The decimal order of magnitude of the range Maxdata - Mindata: floor(log10(|range|)), found by
  // repeated division or multiplication by 10 (at most 4931 multiplications); 0 for an empty or
  // non-finite range. The range counts by its magnitude, so a call with the bounds in either
  // order, or with a negative minimum against 0, gives the order of the values' spread.
  static int GetOrder(double Mindata, double Maxdata);
  // Minimum tick count of a year axis of this range (rounded half to even): 1-15: 2, 16-20: 3,
  // 21-30: 4, 31-40: 5, 41-50: 6, 51-60: 7, anything else 10.
  static int GetMinTicksX(double Range);
  // Whole-number bounds with a margin of at least a quarter: 7.7 gives 8, 7.8 gives 9; 3.3 gives
  // 3, 3.2 gives 2.
  static double GetRangeHigh(double MaxY);
  static double GetRangeLow(double MinY);
  // The tick labels of a year axis from aStartYear to aEndYear: every second value when the span
  // is at most 10, else every fifth, as the last two characters of aOffset + value, each followed
  // by "|"; empty when aEndYear < aStartYear.
  static std::string GetTickText(int aStartYear, int aEndYear, int aOffset);
  // The values that GetTickText labels, in the same order.
  static std::vector<int> GetTickValues(int aStartYear, int aEndYear);
  // The value axis of the data pages for the data range [Min, Max]: below a negative minimum the
  // axis ends at the next multiple of the order of |Min| under it, above at the next multiple of
  // the order of Max over it; a non-negative minimum takes both ends from the order of the spread.
  static TValueAxis GetValueAxis(double Min, double Max);
};
