#pragma once
// The small legend pictures of the data pages' button panels: a line sample in the pen of a band
// or fence.

#include <QColor>

#include "ui/UChart.h"

class QLabel;
class QWidget;

QLabel* MakeLineLegend(QWidget* aParent, const char* aName, const QColor& aColour, TChartPen aPen);
