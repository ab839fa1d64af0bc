/*
 * Passes drawing calls in axis coordinates on to an off-screen chart widget and finally writes it
 * to a bitmap of the constructor's size. The x and y axes carry the scale, while the second pair
 * carries only the dotted grid, so both pairs must hold the same range. What is drawn gathers in
 * the chart until CopyToBitmap renders it; ResetTextsAndGrid hides the texts and the grid and
 * leaves the rest.
 */
#include "ui/UReportChart.h"

#include <stdexcept>

namespace {

// The line at zero has a pen of its own and would keep its old look if only the grid's pen
// changed.
void SetGridPen(QCPAxis* aAxis, const QPen& aPen) {
  aAxis->grid()->setPen(aPen);
  aAxis->grid()->setZeroLinePen(aPen);
}

// ssNone keeps the step exactly as given: a step of 10 over a range of 3 to 35 gives ticks at 10,
// 20 and 30. A step of zero or less brings back automatic ticks.
void SetFixedTicks(QCPAxis* aAxis, double aStep) {
  if (aStep > 0) {
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(aStep);
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    aAxis->setTicker(ticker);
  } else {
    aAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
  }
}

}  // namespace

TReportChart::TReportChart(int aWidth, int aHeight)
    : FChart(std::make_unique<TChart>()), FWidth(aWidth), FHeight(aHeight) {
  // A widget is not resized below its minimum size, so the minimum goes first to let small
  // pictures through.
  FChart->setMinimumSize(0, 0);
  FChart->resize(aWidth, aHeight);
}

TReportChart::~TReportChart() = default;

QColor TReportChart::ColourOf(TChartColour aColour) {
  switch (aColour) {
    case ccRed: return QColor(200, 0, 0);
    case ccGreen: return QColor(0, 140, 0);
    case ccBlue: return QColor(0, 0, 200);
    case ccGray: return QColor(128, 128, 128);
    default: return Qt::black;
  }
}

void TReportChart::ClearGraf() { FChart->ClearChart(); }

void TReportChart::SetCaption(const std::string& aCaption) { FChart->SetCaption(QString::fromStdString(aCaption)); }

void TReportChart::SetAxesVisible(bool aHorizontal, bool aVertical) {
  FChart->xAxis->setVisible(aHorizontal);
  FChart->yAxis->setVisible(aVertical);
}

void TReportChart::SetRange(double aXLow, double aYLow, double aXHigh, double aYHigh) {
  FChart->SetXRange(aXLow, aXHigh);
  FChart->SetYRange(aYLow, aYHigh);
  FChart->xAxis2->setRange(aXLow, aXHigh);
  FChart->yAxis2->setRange(aYLow, aYHigh);
}

// The grid lines stand at their own spacing on the second axes, which are not shown, so that the
// axes shown keep a scale with readable steps whatever the spacing of the grid.
void TReportChart::SetDottedGrid(double aXSpacing, double aYSpacing) {
  const QPen dotted(Qt::black, 0, Qt::DotLine);
  for (QCPAxis* axis : {FChart->xAxis, FChart->yAxis}) {
    SetGridPen(axis, QPen(Qt::NoPen));
    SetFixedTicks(axis, 0);
  }
  const auto place = [&](QCPAxis* aAxis, const QCPAxis* aShown, double aSpacing) {
    aAxis->setRange(aShown->range());
    aAxis->setVisible(aSpacing > 0);  // its grid is drawn only with it
    // Without base line, ticks and labels a visible axis shows nothing but its grid.
    aAxis->setBasePen(Qt::NoPen);
    aAxis->setTicks(false);
    aAxis->setTickLabels(false);
    aAxis->grid()->setVisible(aSpacing > 0);
    SetGridPen(aAxis, aSpacing > 0 ? dotted : QPen(Qt::NoPen));
    SetFixedTicks(aAxis, aSpacing);
  };
  place(FChart->xAxis2, FChart->xAxis, aXSpacing);
  place(FChart->yAxis2, FChart->yAxis, aYSpacing);
}

void TReportChart::DrawLine(double aX1, double aY1, double aX2, double aY2, TChartColour aColour) {
  FChart->AddSegment(aX1, aY1, aX2, aY2, ColourOf(aColour));
}

void TReportChart::MarkAt(double aX, double aY, int aSymbol) { FChart->AddPoint(aX, aY, aSymbol, Qt::black); }

bool TReportChart::AddText(double aX, double aY, const std::string& aText, TChartColour aColour, int aSize,
                           TChartTextAlign aAlign) {
  QCPItemText* label = FChart->AddLabel(QString::fromStdString(aText), aX, aY, ColourOf(aColour), true);
  if (label == nullptr) return false;
  QFont font = label->font();
  font.setPointSize(aSize);
  label->setFont(font);
  label->setBrush(Qt::NoBrush);
  // Without padding the text's own edge stands at aX: taRight ends the text there, any other value
  // starts it there.
  label->setPadding(QMargins());
  label->setPositionAlignment((aAlign == taRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return true;
}

void TReportChart::DrawEllipse(double aCentreX, double aCentreY, double aRadiusX, double aRadiusY,
                               TChartColour aColour) {
  QCPItemEllipse* ellipse = FChart->AddEllipse(aCentreX, aCentreY, aRadiusX, aRadiusY, ColourOf(aColour));
  ellipse->setBrush(Qt::NoBrush);
}

void TReportChart::ResetTextsAndGrid() {
  for (QCPItemText* label : FChart->Labels()) label->setVisible(false);
  SetDottedGrid(0, 0);
}

void TReportChart::CopyToBitmap(const std::string& aFileName) {
  FChart->replot();
  if (!FChart->saveBmp(QString::fromStdString(aFileName), FWidth, FHeight))
    throw std::runtime_error("Cannot write " + aFileName);
}
