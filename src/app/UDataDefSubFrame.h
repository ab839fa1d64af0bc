#pragma once
// TDataDefSubFrame: the base of the three tabs of the data-analysis page (data view, yield check,
// indicator check). It holds the selection, the period and the excluded years of its tab, the
// grid of years with their include boxes (the widget-free TDataDefSheet, shown through the grid
// cell model), and commits its excluded years into the current settings when the analyst leaves
// its tab. It speaks to the data-analysis page that holds it through IDataDefHost only. A
// sub-frame placed outside the data-analysis page (the full-screen data view) has no host: then
// it never commits and never touches a host.

#include <QColor>
#include <QWidget>
#include <string>

#include "app/UDataDefSheet.h"
#include "framework/UModelHelpers.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class TArrayManager;
class TChart;
class TGridModel;
class TGridView;

// The period rule of the data pages: with the calendar starting in January, or later in the year
// than the current month, the data end in the previous year and the target is the current year;
// otherwise they end in the current year and the target is the next one.
void DataPeriodByCalendarStart(int& aEndYear, int& aTargetYear);

// The hourglass while a tab loads its data; pending window messages run when it ends.
// What a tab needs of the page that holds it: the page's changed flag, its excluded years, the
// tab the analyst reached and the tab shown.
class IDataDefHost {
 public:
  virtual ~IDataDefHost() = default;
  virtual bool Dirty() const = 0;
  virtual void SetDirty(bool aValue) = 0;
  virtual void SetExcludedYears(const std::string& aYears) = 0;
  virtual void SetPageReachedByUser(int aIndex) = 0;
  virtual void SetActivePageIndex(int aIndex) = 0;
};

class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

class TDataDefSubFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TDataDefSubFrame(QWidget* aParent = nullptr);

  int NutsCode() const { return FSheet.NutsCode; }
  void SetNutsCode(int aValue) { FSheet.NutsCode = aValue; }
  int StatCropNo() const { return FSheet.StatCropNo; }
  void SetStatCropNo(int aValue) { FSheet.StatCropNo = aValue; }
  int Decade() const { return FSheet.Decade; }
  void SetDecade(int aValue) { FSheet.Decade = aValue; }
  int StartYear() const { return FSheet.StartYear; }
  void SetStartYear(int aValue) { FSheet.StartYear = aValue; }
  int EndYear() const { return FSheet.EndYear; }
  void SetEndYear(int aValue) { FSheet.EndYear = aValue; }
  int TargetYear() const { return FSheet.TargetYear; }
  void SetTargetYear(int aValue) { FSheet.TargetYear = aValue; }
  // Whole years only ("Invalid excluded year: ..." otherwise); "1900" alone for none.
  std::string GetExcludedYears() { return FSheet.GetExcludedYears(); }
  void SetExcludedYears(const std::string& aSource) { FSheet.SetExcludedYears(aSource); }
  bool Dirty() const { return FSheet.Dirty; }
  void SetDirty(bool aValue) { FSheet.Dirty = aValue; }

  // Writes the indicator values of the n observations into the grid.
  virtual void FillIndicatorValues(const TYearArray& aYears, const TIndicatorMatrix& aMatrix, int n) = 0;
  virtual void ShowData() = 0;
  virtual void ResetChart() = 0;

  // The include boxes of the period's year rows into the excluded years.
  void UpdateExcludedYears();
  // With a dirty host: the host's and the current settings' period and excluded years become
  // this tab's, and the main window hears of it (UM_DataChanged).
  void CommitResult();
  // Empties the grid and removes its boxes.
  void ClearGrid();
  int CountIncludedYears() const { return FSheet.CountIncludedYears(); }
  bool IsYearIncluded(int aYear) const { return FSheet.IsYearIncluded(aYear); }

  // The nearest ancestor that is a host; nullptr outside the data-analysis page.
  IDataDefHost* GetHostFrame() const;
  const TDataDefSheet& Sheet() const { return FSheet; }
  TGridModel* GridModel() const { return FGridModel; }
  TGridView* AdvStringGrid = nullptr;

  // The check tabs (yield, indicator) draw the years' values into RChart, its year axis counting
  // from YearOffset, and move on with BitBtnNext; both stay null on the data view.
  static constexpr int kYearOffset = 1965;
  double YearOffset() const { return kYearOffset; }
  QPushButton* BitBtnNext = nullptr;
  TChart* RChart = nullptr;

 signals:
  void NextClicked();

 protected:
  // The array manager on this tab's selection and period, no year excluded and the years without
  // a yield kept: ready for the tab's arrays.
  TArrayManager& SelectedArrays() const;
  // The names and codes (comma texts) of the indicators with enough data for this tab's
  // selection, period and excluded years.
  void RetrieveGoodIndicators(std::string& aNames, std::string& aCodes);

  // --- the check tabs' chart and buttons
  // The chart, years 1975 to this year along and aValueCaption up; its picture saves as
  // aFileName, proposed in the home folder each time (unlike the time-trend and analysis charts,
  // no folder is remembered).
  void NewCheckChart(const QString& aValueCaption, const QString& aFileName);
  // The Next button of the button panel; its click raises NextClicked.
  void NewNextButton();
  // A row for the button panel, begun with the legend of the outer (purple) and inner (red,
  // dotted) lines and aLegendText; the tab adds its own controls and places the row.
  QHBoxLayout* NewLegendRow(const QString& aLegendText);
  // The intro above, the grid panel beside the chart, the button panel below.
  void LayOutCheckTab();
  // Empties the chart for a drawing: years from the period's start (at least ten years before
  // the former right end) to aLastX, values from aLow to aHigh.
  void ClearCheckChart(double aLastX, double aLow, double aHigh);
  // A year's value: blue while the year is included, red once it is excluded.
  void AddYearPoint(double aX, double aValue, int aYear, bool aIncluded);
  static QColor OuterLineColour() { return {0x80, 0x00, 0x80}; }

  // The analyst clicked the include box of a row; the sheet has the box's new state.
  virtual void IncludeClicked(int aRow, bool aChecked) = 0;
  // Shows the sheet in the grid (texts, boxes, colours, comments as hints).
  void RenderGrid();
  void RenderRow(int aRow);
  // Sets a box back to its former state (a click that may not change it).
  void RevertBox(int aRow, bool aFormer);
  void SetHostDirty();
  void SetHeaders(const std::vector<std::string>& aHeaders);

  TDataDefSheet FSheet;
  TGridModel* FGridModel = nullptr;
  QWidget* PanelForIntro = nullptr;
  QLabel* LblIntro = nullptr;
  QWidget* PanelForAdvStringGrid = nullptr;
  QWidget* PanelForButtons = nullptr;
  std::vector<std::string> FHeaders;
};
