/*
 * Shows one indicator at a time as a grid column and as a chart with fences, and lets the analyst
 * tick years in or out. ShowData does the full build: it fills the combo box, loads the arrays,
 * sizes the grid by the period, then fills, ticks, colours and draws. Choosing another indicator
 * reloads the matrix and refreshes values, colours and chart, relying on FCropYears, FNumObs and
 * FFirstYear as ShowData left them. A tick goes through IncludeClicked, which changes the excluded
 * years in FSheet and updates that row and its point.
 */
#include "app/UDataCheckFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "analysis/UChartAxes.h"
#include "app/UDataPageLegend.h"
#include "framework/UArrayManager.h"
#include "framework/UPersistentObject.h"
#include "framework/UStringList.h"
#include "ui/UChart.h"
#include "ui/UClock.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UGuardedSlot.h"

namespace {

constexpr int kOffset = TDataDefSubFrame::kYearOffset;
// The share of the plot's height at its top that the quartile labels take.
constexpr double kLabelRoom = 0.2;

// The entries of a comma text (quoted where an entry holds a blank).
std::vector<std::string> SplitComma(const std::string& aText) {
  TStringList list;
  list.SetCommaText(aText);
  return list.ToVector();
}

// Text whose first two characters are no number gives 0, which the callers treat as no indicator.
int NameNumber(const QString& aName) {
  bool ok = false;
  const int number = aName.left(2).toInt(&ok);
  return ok ? number : 0;
}

}  // namespace

TDataCheckFrame::TDataCheckFrame(QWidget* aParent) : TDataDefSubFrame(aParent) {
  setObjectName("DataCheckFrame");
  NewCheckChart("Indicator value", "datachk.bmp");
  RChart->AddLabel("Label 1", 0.8, 0.85);
  RChart->AddLabel("Label 2", 0.8, 0.90);
  RChart->AddLabel("Label 3", 0.8, 0.95);

  CbIndicators = new QComboBox(PanelForAdvStringGrid);
  CbIndicators->setObjectName("CbIndicators");
  CbIndicators->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CbIndicators->setMinimumContentsLength(18);
  BtnRew = new QPushButton("<", PanelForAdvStringGrid);
  BtnRew->setObjectName("BtnRew");
  BtnFwd = new QPushButton(">", PanelForAdvStringGrid);
  BtnFwd->setObjectName("BtnFwd");
  for (QPushButton* b : {BtnRew, BtnFwd}) b->setFixedWidth(28);
  auto* chooser = new QHBoxLayout;
  chooser->addWidget(BtnRew);
  chooser->addWidget(CbIndicators, 1);
  chooser->addWidget(BtnFwd);
  auto* left = new QVBoxLayout(PanelForAdvStringGrid);
  left->setContentsMargins(0, 0, 0, 0);
  left->addLayout(chooser);
  left->addWidget(AdvStringGrid, 1);

  NewNextButton();
  QHBoxLayout* buttons = NewLegendRow("Interquartile range * 1.5 resp. 3.0");
  buttons->addStretch();
  buttons->addWidget(BitBtnNext);
  PanelForButtons->setLayout(buttons);
  LayOutCheckTab();

  // Qt emits activated for a choice by the user and not for setCurrentIndex, so the two buttons
  // call IndicatorChanged themselves.
  ConnectGuarded(CbIndicators, &QComboBox::activated, this, [this] { IndicatorChanged(); });
  ConnectGuarded(BtnFwd, &QPushButton::clicked, this, [this] { BtnFwdClick(); });
  ConnectGuarded(BtnRew, &QPushButton::clicked, this, [this] { BtnRewClick(); });
}

// The flag goes up before the combo box is emptied, so that IncludeClicked ignores a tick that
// arrives during teardown.
TDataCheckFrame::~TDataCheckFrame() {
  FDestroying = true;
  CbIndicators->clear();
}

// The fences are reset too, so that Fences() does not go on reporting those of an earlier
// indicator.
void TDataCheckFrame::ResetChart() {
  RChart->ClearChart();
  FFences = {};
}

int TDataCheckFrame::SelectedIndicator() const {
  return CbIndicators->currentIndex() < 0 ? 0 : NameNumber(CbIndicators->currentData().toString());
}

// The loop stops before FNumObs because the last entry is the target year, not an observation.
// Year 0 is what RowYear gives here for a cell without a number.
bool TDataCheckFrame::IsCropYear(int aYear) const {
  if (aYear == 0) return false;
  for (int k = 1; k < FNumObs; ++k)
    if (std::lround(FCropYears[k]) == aYear) return true;
  return false;
}

// The count is capped at kMaxYears, which keeps the row loops of the callers within the arrays.
void TDataCheckFrame::LoadArrays(TIndicatorMatrix& aMatrix, int& n) {
  TArrayManager& arrays = SelectedArrays();
  arrays.SetIncludedIndicators(FCodes);
  aMatrix = arrays.GetIndicatorData();
  n = std::min(arrays.NumObservations(), kMaxYears);
}

void TDataCheckFrame::ShowData() {
  if (NutsCode() == 0) return;
  TBusyCursor busy;
  const std::vector<std::string> headers{"Included", "Year", "Indicator value"};
  // Down to the heading row first, so that a selection without values leaves no rows of the
  // previous one.
  FSheet.Grid.SetSize(1, 3);
  FSheet.Grid.Clear();
  FSheet.RemoveIncludeCheckBoxes();

  std::string names, codes;
  RetrieveGoodIndicators(names, codes);
  FCodes = codes;
  CbIndicators->clear();
  for (const std::string& name : SplitComma(names)) {
    const QString full = QString::fromStdString(name);
    const int number = NameNumber(full);
    // The number serves as a matrix column later, so names outside the range are left out. The
    // item shows the name without its two digits and keeps the full text as data, from which
    // SelectedIndicator reads the number.
    if (number < 1 || number > kMaxIndicators) continue;
    CbIndicators->addItem(full.mid(2).trimmed(), full);
  }
  if (CbIndicators->count() > 0) {
    CbIndicators->setCurrentIndex(0);
    CbIndicators->setToolTip(CbIndicators->currentData().toString());
  }
  SetHeaders(headers);

  TIndicatorMatrix matrix;
  int n = 0;
  LoadArrays(matrix, n);
  FCropYears = TArrayManager::Instance().GetCropYears();
  FNumObs = n;
  const int k = SelectedIndicator();
  bool values = false;
  if (n > 0) {
    // Besides giving the first year, TakePeriod sets the sheet's period and writes the target year
    // into FCropYears[n], so it comes before the sizing and the filling.
    FFirstYear = FSheet.TakePeriod(FCropYears, n);
    // A column of nothing but zeros counts as no data: the grid then stays at its heading and the
    // chart is cleared.
    for (int row = 1; row <= n && k >= 1; ++row) values = values || matrix(row, k) != 0;
  }
  if (values) {
    // One heading row plus a row for each year up to and including the target year: 2000 to 2025
    // gives 2025 - 2000 + 2 = 27 rows.
    FSheet.Grid.SetSize(TargetYear() - FFirstYear + 2, 3);
    FSheet.Grid.Clear();
    SetHeaders(headers);
    const TYieldArray yields = TArrayManager::Instance().GetYields();
    FSheet.Dirty = true;  // the arrays were loaded again: the lists follow them
    FSheet.AddIncludeCheckBoxes(FCropYears, yields, n);
    FSheet.FillYearColumn(FCropYears, yields, n);
    FillIndicatorValues(FCropYears, matrix, n);
    DrawIndicatorChart(matrix, n);
    // Ticks and colours are worked out from the year column, so both steps follow its filling.
    ApplyIncludeStates();
    ColourRows();
  } else {
    ResetChart();
  }
  RenderGrid();
  AdvStringGrid->resizeColumnsToContents();
  PanelForAdvStringGrid->setFixedWidth(std::max(AdvStringGrid->FullSize().width() + 24, 240));
}

void TDataCheckFrame::FillIndicatorValues(const TYearArray&, const TIndicatorMatrix& aMatrix, int) {
  const int k = SelectedIndicator();
  if (k < 1 || k > kMaxIndicators) return;
  for (int row = 1; row < FSheet.Grid.RowCount() && row <= kMaxYears; ++row)
    FSheet.Grid.SetCell(2, row, TIndicatorCheckFences::IsMissing(aMatrix(row, k)) ? "*" : ValueText(aMatrix(row, k)));
}

void TDataCheckFrame::ApplyIncludeStates() {
  for (int row = 1; row < FSheet.Grid.RowCount(); ++row) {
    if (!FSheet.Grid.Check(row)) continue;
    const int y = FSheet.RowYear(row, 0);
    FSheet.Grid.SetChecked(row, IsYearIncluded(y) && IsCropYear(y));
  }
}

// The last row, the target year, is left out. A year that is excluded or has no observation turns
// silver over its whole width.
void TDataCheckFrame::ColourRows() {
  for (int row = 1; row < FSheet.Grid.RowCount() - 1; ++row) {
    const int y = FSheet.RowYear(row, 0);
    if (IsYearIncluded(y) && IsCropYear(y)) {
      FSheet.ColourRow(row, true);
    } else {
      for (int col = 0; col < FSheet.Grid.ColCount(); ++col) FSheet.Grid.SetColour(col, row, TCellColour::Silver);
    }
  }
}

void TDataCheckFrame::DrawIndicatorChart(const TIndicatorMatrix& aMatrix, int n) {
  const int k = SelectedIndicator();
  if (k < 1) return;
  FFences = TIndicatorCheckFences::Of(TIndicatorCheckFences::Sample(aMatrix, k, n));
  double lo = 0, hi = 0;
  TIndicatorCheckFences::DataRange(FFences, aMatrix, k, n, lo, hi);
  // The labels of the quartiles take the top fifth of the plot: the range reaches that much higher,
  // so that their boxes cover no fence line and no value.
  if (hi > lo) hi += (hi - lo) * kLabelRoom / (1 - kLabelRoom);
  // With lo 0 and hi 80 the step above adds 80 * 0.2 / 0.8 = 20, so the axis ends at 100 and the
  // labels have 80 to 100 to themselves.
  ClearCheckChart(TargetYear() + 1 - kOffset, lo, hi);
  for (int y = FFirstYear; y < TargetYear(); ++y) {
    const int row = y - FFirstYear + 1;
    if (row > kMaxYears || TIndicatorCheckFences::IsMissing(aMatrix(row, k))) continue;
    AddYearPoint(y - kOffset, aMatrix(row, k), y, IsYearIncluded(y) && IsCropYear(y));
  }
  const double from = FFirstYear - kOffset;
  // The fence lines run to one year past the last observation before the target year: 2000 to 2020
  // gives lines from 2000 to 2021, less the offset. With fewer than two observations they span a
  // single year.
  const double to = (FNumObs >= 2 ? std::lround(FCropYears[FNumObs - 1]) + 1 : FFirstYear + 1) - kOffset;
  if (FFences.Computed) {
    for (double v : {FFences.OuterLow, FFences.OuterHigh}) RChart->AddSegment(from, v, to, v, OuterLineColour());
    for (double v : {FFences.InnerLow, FFences.InnerHigh}) RChart->AddSegment(from, v, to, v, Qt::red, TChartPen::Dotted);
  }
  RChart->AddLabel("Q1: " + QString::fromStdString(TIndicatorCheckFences::LabelValue(FFences.Q1)), 0.9, 0.95);
  RChart->AddLabel("Q3: " + QString::fromStdString(TIndicatorCheckFences::LabelValue(FFences.Q3)), 0.9, 0.90);
  RChart->AddLabel("IQR: " + QString::fromStdString(TIndicatorCheckFences::LabelValue(FFences.IQR)), 0.9, 0.85);
  RChart->replot();
}

// Grid size, year column and ticks stay as ShowData made them; with no observations the old values
// stay as well.
void TDataCheckFrame::RefreshData() {
  TIndicatorMatrix matrix;
  int n = 0;
  LoadArrays(matrix, n);
  if (n <= 0) return;
  FillIndicatorValues(FCropYears, matrix, n);
  ColourRows();
  RenderGrid();
}

void TDataCheckFrame::RefreshGraph() {
  TIndicatorMatrix matrix;
  int n = 0;
  LoadArrays(matrix, n);
  if (n < 1) {
    ResetChart();
    return;
  }
  DrawIndicatorChart(matrix, n);
}

void TDataCheckFrame::IndicatorChanged() {
  CbIndicators->setToolTip(CbIndicators->currentData().toString());
  RefreshData();
  RefreshGraph();
}

void TDataCheckFrame::BtnFwdClick() {
  // An empty combo box has index -1 and count 0, so it ends here too.
  if (CbIndicators->currentIndex() + 1 >= CbIndicators->count()) {
    QApplication::beep();
    return;
  }
  TBusyCursor busy;
  CbIndicators->setCurrentIndex(CbIndicators->currentIndex() + 1);
  IndicatorChanged();
}

void TDataCheckFrame::BtnRewClick() {
  if (CbIndicators->currentIndex() <= 0) {
    QApplication::beep();
    return;
  }
  TBusyCursor busy;
  CbIndicators->setCurrentIndex(CbIndicators->currentIndex() - 1);
  IndicatorChanged();
}

// A box whose year lies outside the period or has no observation jumps back to its former state,
// and nothing else changes.
void TDataCheckFrame::IncludeClicked(int aRow, bool aChecked) {
  if (FDestroying) return;
  const int y = FSheet.RowYear(aRow, EndYear());
  if (y < StartYear() || y > EndYear() || !IsCropYear(y)) {
    RevertBox(aRow, !aChecked);
    return;
  }
  FSheet.SetYearIncluded(y, aChecked);
  const std::string& value = FSheet.Grid.Cell(2, aRow);
  // A year without a value has no point to redraw; its exclusion above and the row colour below
  // still apply.
  if (value != "*" && y >= StartYear()) {
    SetDirty(true);
    double v = 0;
    if (TryStrToFloatFixed(value, v)) AddYearPoint(y - kOffset, v, y, aChecked);
    RChart->replot();
  }
  FSheet.ColourRow(aRow, aChecked);
  RenderRow(aRow);
}
