#pragma once
// The axis rules of TGraphHelper applied to a chart: the year axis of the data, time-trend and
// analysis pages (x values are years minus an offset; labels the last two digits of the years)
// and the value axis of the data pages.

#include "analysis/UGraphHelper.h"

class TChart;

// The x axis from aLow to aHigh with the tick labels of TGraphHelper::GetTickText from the
// rounded lower to the rounded upper end, so that they read as the years aOffset + x.
void ApplyYearAxis(TChart& aChart, double aLow, double aHigh, int aOffset);
// The y axis for the data range [aMin, aMax] by TGraphHelper::GetValueAxis; its grid step is the
// larger of the chart's own spacing and 10^g.
TValueAxis ApplyValueAxis(TChart& aChart, double aMin, double aMax);
