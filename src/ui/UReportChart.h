#pragma once
// A chart of a report picture: the program's chart at a fixed size in pixels, on which the
// models draw through their chart interface (models/URChart.h) and which they copy to a bitmap
// file of that size. It is never shown; it lives as long as the picture is drawn.

#include <memory>

#include "models/URChart.h"
#include "ui/UChart.h"

class TReportChart : public IRChart {
 public:
  TReportChart(int aWidth, int aHeight);
  ~TReportChart() override;

  void ClearGraf() override;
  void SetCaption(const std::string& aCaption) override;
  void SetAxesVisible(bool aHorizontal, bool aVertical) override;
  void SetRange(double aXLow, double aYLow, double aXHigh, double aYHigh) override;
  void SetDottedGrid(double aXSpacing, double aYSpacing) override;
  void DrawLine(double aX1, double aY1, double aX2, double aY2, TChartColour aColour) override;
  void MarkAt(double aX, double aY, int aSymbol) override;
  bool AddText(double aX, double aY, const std::string& aText, TChartColour aColour, int aSize,
               TChartTextAlign aAlign) override;
  void DrawEllipse(double aCentreX, double aCentreY, double aRadiusX, double aRadiusY,
                   TChartColour aColour) override;
  void ResetTextsAndGrid() override;
  // Raises "Cannot write " + file when the bitmap is not written.
  void CopyToBitmap(const std::string& aFileName) override;

  TChart& Chart() { return *FChart; }
  static QColor ColourOf(TChartColour aColour);

 private:
  std::unique_ptr<TChart> FChart;
  int FWidth, FHeight;
};
