/*
 * Holds what the three data-analysis tabs share and keeps the widget-free sheet and the grid on
 * screen in step. Texts, boxes and colours go into FSheet.Grid first; RenderGrid or RenderRow then
 * copies them into the grid model. A click on a box runs the other way: the new state enters the
 * sheet, the tab's IncludeClicked judges it, and a state that stands marks the host as changed.
 * CommitResult later passes the sheet's excluded years and period on, but only for a changed host.
 * RChart must exist before LayOutCheckTab places it.
 */
#include "app/UDataDefSubFrame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "analysis/UChartAxes.h"
#include "app/UDataPageLegend.h"
#include "framework/UArrayManager.h"
#include "framework/UCalendar.h"
#include "framework/UMissingDataHandler.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "ui/UChart.h"
#include "ui/UClock.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

namespace {

QColor ColourOf(TCellColour aColour) {
  switch (aColour) {
    case TCellColour::LightYellow: return QColor(0xFF, 0xFF, 0x99);
    case TCellColour::Silver: return QColor(0xC0, 0xC0, 0xC0);
    default: return QColor(Qt::white);
  }
}

}  // namespace

void DataPeriodByCalendarStart(int& aEndYear, int& aTargetYear) {
  const int start = MonthNumberOf(GetAgriculturalYearStart());
  const QDate today = ClockToday();
  // The test for 1 stands apart because no month lies below January. With a start in October,
  // March (3 < 10) gives last year and this year, November this year and the next.
  if (start == 1 || today.month() < start) {
    aEndYear = today.year() - 1;
    aTargetYear = today.year();
  } else {
    aEndYear = today.year();
    aTargetYear = today.year() + 1;
  }
}

TBusyCursor::TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

// Override cursors stack in Qt, so a nested TBusyCursor takes off only its own. The queued events
// run inside this destructor: slots may have changed the tab's state by the time the scope has
// closed.
TBusyCursor::~TBusyCursor() {
  QGuiApplication::restoreOverrideCursor();
  QCoreApplication::processEvents();
}

TDataDefSubFrame::TDataDefSubFrame(QWidget* aParent) : QWidget(aParent) {
  FGridModel = new TGridModel(this);
  FGridModel->SetFixed(0, 1);

  PanelForIntro = new QWidget(this);
  PanelForIntro->setObjectName("PanelForIntro");
  LblIntro = new QLabel(
      "Below available data are listed for the selected area, crop and decade. Exclude data for particular "
      "years by unchecking the boxes on the left.",
      PanelForIntro);
  LblIntro->setObjectName("LblIntro");
  LblIntro->setWordWrap(true);
  (new QVBoxLayout(PanelForIntro))->addWidget(LblIntro);

  PanelForAdvStringGrid = new QWidget(this);
  PanelForAdvStringGrid->setObjectName("PanelForAdvStringGrid");
  AdvStringGrid = new TGridView(PanelForAdvStringGrid);
  AdvStringGrid->setObjectName("AdvStringGrid");
  AdvStringGrid->SetGridModel(FGridModel);
  PanelForButtons = new QWidget(this);
  PanelForButtons->setObjectName("PanelForButtons");

  ConnectGuarded(FGridModel, &TGridModel::CheckBoxClicked, this, [this](int aCol, int aRow, bool aChecked) {
    if (aCol != 0 || aRow < 1 || aRow >= FSheet.Grid.RowCount()) return;
    FSheet.Grid.SetChecked(aRow, aChecked);
    // A click the tab undoes (a year without a yield, outside the period) changes nothing.
    const auto taken = [this, aRow, aChecked] {
      const auto box = FSheet.Grid.Check(aRow);
      return box && *box == aChecked;
    };
    // IncludeClicked may throw after the sheet has taken the new state. The host is then marked
    // before the exception goes on, since CommitResult skips an unmarked host and the click would
    // be lost.
    try {
      IncludeClicked(aRow, aChecked);
    } catch (...) {
      if (taken()) SetHostDirty();
      throw;
    }
    if (taken()) SetHostDirty();
  });
}

IDataDefHost* TDataDefSubFrame::GetHostFrame() const {
  // Searched anew on each call because the parent can change: the page creates its tabs without a
  // parent and puts them into their sheets afterwards. Tab widget layers may lie between, so the
  // whole chain is climbed.
  for (QObject* p = parent(); p; p = p->parent())
    if (auto* host = dynamic_cast<IDataDefHost*>(p)) return host;
  return nullptr;
}

void TDataDefSubFrame::SetHostDirty() {
  if (IDataDefHost* host = GetHostFrame()) host->SetDirty(true);
}

void TDataDefSubFrame::UpdateExcludedYears() { FSheet.UpdateExcludedYears(); }

void TDataDefSubFrame::CommitResult() {
  IDataDefHost* host = GetHostFrame();
  // The host's flag decides here, not the tab's own Dirty, and it stays set afterwards. The
  // excluded years come from the sheet's list, so box changes count only once UpdateExcludedYears
  // has run.
  if (!host || !host->Dirty()) return;
  const std::string excluded = GetExcludedYears();
  host->SetExcludedYears(excluded);
  TSettingsManager& manager = TSettingsManager::Instance();
  TSettings& settings = manager.Settings();
  if (manager.GetDebugLevel() > 0) {
    char text[200];
    if (settings.GetStartYear() != std::to_string(StartYear())) {
      std::snprintf(text, sizeof text, "StartYear changed from %s to %d in class %s", settings.GetStartYear().c_str(),
                    StartYear(), "TSettingsManager");
      GetUserMessage().setText(text, umtInfo);
    }
    if (settings.GetEndYear() != std::to_string(EndYear())) {
      std::snprintf(text, sizeof text, "EndYear changed from %s to %d in class %s", settings.GetEndYear().c_str(),
                    EndYear(), "TSettingsManager");
      GetUserMessage().setText(text, umtInfo);
    }
  }
  settings.SetStartYear(std::to_string(StartYear()));
  settings.SetEndYear(std::to_string(EndYear()));
  settings.SetExcludedYears(excluded);
  settings.SetNumInclYears(std::to_string(CountIncludedYears()));
  SendToMainWindow(UM_DataChanged, this, 0);
}

void TDataDefSubFrame::ClearGrid() {
  // Nothing is selected after a reset (a change of database): the grid has no cells, as before the
  // first selection, instead of the former selection's rows and columns without their texts.
  FSheet.Grid.SetSize(0, 0);
  FSheet.Grid.Clear();
  FSheet.RemoveIncludeCheckBoxes();
  RenderGrid();
}

void TDataDefSubFrame::SetHeaders(const std::vector<std::string>& aHeaders) {
  FHeaders = aHeaders;
  for (int col = 0; col < FSheet.Grid.ColCount() && col < static_cast<int>(aHeaders.size()); ++col)
    FSheet.Grid.SetCell(col, 0, aHeaders[static_cast<std::size_t>(col)]);
}

void TDataDefSubFrame::RenderRow(int aRow) {
  const TDataGrid& g = FSheet.Grid;
  for (int col = 0; col < g.ColCount(); ++col) {
    TGridCell cell;
    cell.Text = QString::fromStdString(g.Cell(col, aRow));
    if (aRow == 0) {
      cell.Alignment = Qt::AlignCenter;
      cell.Bold = true;
    } else {
      if (col == 0) {
        // A row without a box keeps its column 0 text, such as "Horizon" in the target-year row; a
        // row with one shows the box alone.
        if (const auto box = g.Check(aRow)) {
          cell.Kind = TCellKind::Check;
          cell.Checked = *box;
          cell.Text.clear();
        }
        cell.Alignment = Qt::AlignCenter;
      } else {
        cell.Alignment = Qt::AlignRight | Qt::AlignVCenter;
      }
      cell.Background = ColourOf(g.Colour(col, aRow));
      cell.Foreground = Qt::black;
      cell.Hint = QString::fromStdString(g.Comment(col, aRow));
    }
    FGridModel->SetCell(col, aRow, cell);
  }
}

void TDataDefSubFrame::RenderGrid() {
  const TDataGrid& g = FSheet.Grid;
  FGridModel->SetSize(g.ColCount(), g.RowCount());
  for (int row = 0; row < g.RowCount(); ++row) RenderRow(row);
}

void TDataDefSubFrame::RevertBox(int aRow, bool aFormer) {
  FSheet.Grid.SetChecked(aRow, aFormer);
  RenderRow(aRow);
}

void TDataDefSubFrame::NewCheckChart(const QString& aValueCaption, const QString& aFileName) {
  RChart = new TChart(this);
  RChart->setObjectName("RChart");
  RChart->SetAxisCaptions("Year", aValueCaption);
  RChart->EnableSaveToFile("", aFileName);
  // Axis positions are years less kYearOffset: 1975 lies at 10, and 2020 would lie at 55.
  ApplyYearAxis(*RChart, 1975 - kYearOffset, ClockToday().year() - kYearOffset, kYearOffset);
}

void TDataDefSubFrame::NewNextButton() {
  BitBtnNext = new QPushButton("&Next", PanelForButtons);
  BitBtnNext->setObjectName("BitBtnNext");
  ConnectGuarded(BitBtnNext, &QPushButton::clicked, this, [this] { emit NextClicked(); });
}

QHBoxLayout* TDataDefSubFrame::NewLegendRow(const QString& aLegendText) {
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(MakeLineLegend(PanelForButtons, "LineLegend1", Qt::red, TChartPen::Dotted));
  buttons->addWidget(MakeLineLegend(PanelForButtons, "LineLegend2", OuterLineColour(), TChartPen::Solid));
  buttons->addWidget(new QLabel(aLegendText, PanelForButtons));
  return buttons;
}

void TDataDefSubFrame::LayOutCheckTab() {
  auto* middle = new QHBoxLayout;
  middle->addWidget(PanelForAdvStringGrid);
  middle->addWidget(RChart, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelForIntro);
  layout->addLayout(middle, 1);
  layout->addWidget(PanelForButtons);
}

void TDataDefSubFrame::ClearCheckChart(double aLastX, double aLow, double aHigh) {
  // Read before ClearChart so that it is the former drawing's right end. If that was 55, a
  // StartYear of 1990 gives min(24, 45) = 24, while 2015 gives min(49, 45) = 45, the year 2010.
  // aLastX must already have kYearOffset taken off.
  const double previousUpper = RChart->XRange().upper;
  RChart->ClearChart();
  ApplyYearAxis(*RChart, std::min<double>(StartYear() - 1 - kYearOffset, previousUpper - 10), aLastX, kYearOffset);
  ApplyValueAxis(*RChart, aLow, aHigh);
}

void TDataDefSubFrame::AddYearPoint(double aX, double aValue, int aYear, bool aIncluded) {
  RChart->AddPoint(aX, aValue, 6, aIncluded ? Qt::blue : Qt::red, aYear);
}

// The manager is one shared instance, so a later call from another tab overwrites this selection:
// use the arrays straight after this call.
TArrayManager& TDataDefSubFrame::SelectedArrays() const {
  TArrayManager& arrays = TArrayManager::Instance();
  arrays.SetNutsCode(NutsCode());
  arrays.SetStatCropNo(StatCropNo());
  arrays.SetDecade(Decade());
  arrays.SetStartYear(StartYear());
  arrays.SetEndYear(EndYear());
  arrays.SetTargetYear(TargetYear());
  // Excluded years are loaded as well, which keeps their rows in the grid with a box that can be
  // ticked again.
  arrays.SetExcludedYears("1900");
  arrays.SetIncludeDataWhenYieldMissing(true);
  return arrays;
}

void TDataDefSubFrame::RetrieveGoodIndicators(std::string& aNames, std::string& aCodes) {
  TMissingDataHandler handler;
  handler.SetNutsCode(NutsCode());
  handler.SetStatCropNo(StatCropNo());
  handler.SetDecade(Decade());
  handler.SetStartYear(StartYear());
  handler.SetEndYear(EndYear());
  // Unlike SelectedArrays, this passes the real exclusions, so the set of good indicators can
  // change with the boxes. UpdateExcludedYears has to run first for a fresh click to count.
  handler.SetExcludedYears(GetExcludedYears());
  handler.RetrieveGoodIndicatorProps(aNames, aCodes);
}
