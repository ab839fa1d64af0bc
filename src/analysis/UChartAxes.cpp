/*
 * Sets the ranges of a chart's two axes and derives tick positions, tick labels and grid spacing
 * from the shared graph helper, so callers supply only the data limits.
 */
#include "analysis/UChartAxes.h"

#include <QMap>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "ui/UChart.h"

void ApplyYearAxis(TChart& aChart, double aLow, double aHigh, int aOffset) {
  aChart.SetXRange(aLow, aHigh);
  const int first = static_cast<int>(std::lround(aLow));
  const int last = static_cast<int>(std::lround(aHigh));
  const QStringList labels =
      QString::fromStdString(TGraphHelper::GetTickText(first, last, aOffset)).split('|', Qt::SkipEmptyParts);
  const std::vector<int> values = TGraphHelper::GetTickValues(first, last);
  QMap<double, QString> ticks;
  // Positions and labels are paired by index, and the loop stops at the shorter list, so surplus
  // entries on either side are ignored.
  for (std::size_t i = 0; i < values.size() && i < static_cast<std::size_t>(labels.size()); ++i)
    ticks.insert(values[i], labels[static_cast<int>(i)]);
  aChart.SetXTickTexts(ticks);
}

TValueAxis ApplyValueAxis(TChart& aChart, double aMin, double aMax) {
  const TValueAxis axis = TGraphHelper::GetValueAxis(aMin, aMax);
  aChart.SetYRange(axis.Low, axis.High);
  aChart.SetYGridStep(std::max(aChart.BaseYGridStep(), axis.GridStep));
  return axis;
}
