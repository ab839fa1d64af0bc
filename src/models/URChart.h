#pragma once
// The chart that the scenario model draws its report pictures on (scree plot, score plots,
// dendrogram) and copies to a bitmap file: coordinates are the chart's data coordinates. The
// report lends one (src/ui's chart stands behind it); tests lend a recorder.

#include <string>

enum TChartColour : int { ccBlack, ccRed, ccGreen, ccBlue, ccGray };
// Where a text stands against its anchor: its left or its right edge there.
enum TChartTextAlign : int { taLeft, taRight };

class IRChart {
 public:
  virtual ~IRChart() = default;
  // Removes every line, symbol, text and ellipse and the caption.
  virtual void ClearGraf() = 0;
  virtual void SetCaption(const std::string& aCaption) = 0;
  virtual void SetAxesVisible(bool aHorizontal, bool aVertical) = 0;
  virtual void SetRange(double aXLow, double aYLow, double aXHigh, double aYHigh) = 0;
  // Grid lines of dotted black at these spacings; a spacing of 0 hides the grid.
  virtual void SetDottedGrid(double aXSpacing, double aYSpacing) = 0;
  virtual void DrawLine(double aX1, double aY1, double aX2, double aY2, TChartColour aColour) = 0;
  // A point symbol by the chart's code (11 a diamond, 26 a square).
  virtual void MarkAt(double aX, double aY, int aSymbol) = 0;
  // A text of font size aSize anchored at a point; true when the chart could add it.
  virtual bool AddText(double aX, double aY, const std::string& aText, TChartColour aColour,
                       int aSize, TChartTextAlign aAlign) = 0;
  // An ellipse without fill, centred at a point, with half-axes aRadiusX and aRadiusY.
  virtual void DrawEllipse(double aCentreX, double aCentreY, double aRadiusX, double aRadiusY,
                           TChartColour aColour) = 0;
  // Switches the texts off and the grid to none.
  virtual void ResetTextsAndGrid() = 0;
  // Writes the chart as a bitmap; raises std::runtime_error when it cannot be written.
  virtual void CopyToBitmap(const std::string& aFileName) = 0;
};

// Gathers the points entered into it and keeps their extremes; it is never cleared.
class TCurveFit {
 public:
  void EnterPoint(double aX, double aY);
  int NumPoints() const { return FNumPoints; }
  double MinX() const { return FMinX; }
  double MaxX() const { return FMaxX; }
  double MinY() const { return FMinY; }
  double MaxY() const { return FMaxY; }

 private:
  int FNumPoints = 0;
  double FMinX = 0, FMaxX = 0, FMinY = 0, FMaxY = 0;
};
