#pragma once
// The chart of every page and report: a QCustomPlot with the drawing vocabulary the pages use —
// point symbols by their chart codes, solid and dotted lines, text labels placed by a fraction of
// the plot area, user tick texts on the year axis, a fixed value-grid step — and the pop-up
// "Save to file", which proposes the page's fixed file name in the folder remembered under
// `SaveChartToFolder` in the page's section of the preference file and saves a bitmap of the
// chart's size. The axis rules themselves (TGraphHelper) are applied by src/analysis/UChartAxes.

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "qcustomplot.h"

class QMenu;
class QAction;

enum class TChartPen { Solid, Dotted };

// Point symbols by the codes of the chart component the pages name: 5 a cross, 17 a circle,
// 6 a filled dot, 3 a plus, 11 a diamond, 26 a square; any other code a filled dot.
QCPScatterStyle::ScatterShape ChartSymbolShape(int aSymbol);

class TChart : public QCustomPlot {
  Q_OBJECT
 public:
  explicit TChart(QWidget* aParent = nullptr);

  // Removes every point, line, label and the caption; keeps axis captions, ranges and ticks.
  void ClearChart();
  void SetCaption(const QString& aCaption);
  QString Caption() const;
  void SetAxisCaptions(const QString& aX, const QString& aY);

  void SetXRange(double aLow, double aHigh);
  void SetYRange(double aLow, double aHigh);
  QCPRange XRange() const { return xAxis->range(); }
  QCPRange YRange() const { return yAxis->range(); }
  void SetXLogarithmic(bool aLogarithmic);
  // The year axis shows exactly these labels at these positions.
  void SetXTickTexts(const QMap<double, QString>& aTicks);
  QMap<double, QString> XTickTexts() const;
  // The value axis ticks (and grid lines) at multiples of aStep; 0 lets the axis choose.
  void SetYGridStep(double aStep);
  double YGridStep() const { return FYGridStep; }
  // The smallest grid step a page's value axis takes (the chart's own spacing).
  double BaseYGridStep() const { return FBaseYGridStep; }
  void SetBaseYGridStep(double aStep) { FBaseYGridStep = aStep; }

  // A point; with a key, the point of that key (say, a year) is replaced when drawn again.
  QCPGraph* AddPoint(double aX, double aY, int aSymbol, const QColor& aColour, int aKey = -1);
  QCPGraph* Point(int aKey) const;
  // A line through the points, in order (a segment for two).
  QCPCurve* AddLine(const QVector<double>& aX, const QVector<double>& aY, const QColor& aColour,
                    TChartPen aPen = TChartPen::Solid, double aWidth = 1);
  QCPCurve* AddSegment(double aX1, double aY1, double aX2, double aY2, const QColor& aColour,
                       TChartPen aPen = TChartPen::Solid, double aWidth = 1);
  // A text label with its right edge at fractions of the plot area's width and height from its
  // bottom left corner (0.9 and 0.95: near the top right); aAtData places it at data coordinates.
  QCPItemText* AddLabel(const QString& aText, double aX, double aY, const QColor& aColour = Qt::black,
                        bool aAtData = false);
  QCPItemEllipse* AddEllipse(double aCentreX, double aCentreY, double aRadiusX, double aRadiusY,
                             const QColor& aColour, TChartPen aPen = TChartPen::Solid);

  // What is drawn, for the pages and their tests.
  std::vector<QCPGraph*> Points() const;
  std::vector<QCPCurve*> Lines() const;
  std::vector<QCPItemText*> Labels() const;

  // Offers "Save to file" in the pop-up menu: aFileName proposed in the folder remembered under
  // aCookieSection (empty: none remembered).
  void EnableSaveToFile(const QString& aCookieSection, const QString& aFileName);
  QMenu* PopupMenu() const { return FPopupMenu; }
  QAction* SaveToFileAction() const { return FSaveAction; }
  // The menu action: asks for the file; OK saves and remembers the folder, Cancel writes nothing.
  // True when a file was written.
  bool SaveToFileInteractive();
  // Writes the chart as a bitmap of its size; false when it cannot be written.
  bool SaveBitmap(const QString& aFile);
  // The folder the save dialog opens in: the remembered one, else the user's home folder.
  QString ProposedFolder() const;

 private:
  void ShowPopup(const QPoint& aPos);
  void TakeFolder(const QString& aFolder) const;

  QCPTextElement* FCaption = nullptr;
  QMenu* FPopupMenu = nullptr;
  QAction* FSaveAction = nullptr;
  QString FCookieSection, FFileName;
  double FYGridStep = 0, FBaseYGridStep = 0;
  std::map<int, QCPGraph*> FKeyedPoints;
  std::vector<QCPItemText*> FLabels;
};
