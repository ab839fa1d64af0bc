/*
 * Shows the yields of a region and crop as a table and a chart with confidence bands, and lets the
 * analyst switch single years on and off. ShowData rebuilds everything from the selected arrays:
 * it fills the grid, attaches the stored reasons to the yield cells, has the bands computed and
 * calls DrawChart, which relies on the years, yields and bands ShowData has just stored.
 * IncludeClicked changes one year afterwards without a new computation, so the bands stay as they
 * were until the next ShowData.
 */
#include "app/UYieldCheckFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "analysis/UChartAxes.h"
#include "app/UDataPageLegend.h"
#include "app/UExcludedYearSaveForm.h"
#include "framework/UArrayManager.h"
#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"
#include "ui/UChart.h"
#include "ui/UClock.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UGuardedSlot.h"

namespace {

constexpr int kOffset = TDataDefSubFrame::kYearOffset;

std::string YearMessage(const char* aFormat, int aYear, const char* aInsert) {
  char text[160];
  std::snprintf(text, sizeof text, aFormat, aYear, aInsert);
  return text;
}

}  // namespace

TYieldCheckFrame::TYieldCheckFrame(QWidget* aParent)
    : TDataDefSubFrame(aParent), FTrend(std::make_unique<TYieldCheckBands>()) {
  setObjectName("YieldCheckFrame");
  FStatRegionExclusions.SetDelimiter(',');
  FStatRegionExclusions.SetQuoteChar('"');

  NewCheckChart("Yield", "yieldchk.bmp");

  CheckBoxUseTimeTrend = new QCheckBox("&Use time trend if significant", PanelForButtons);
  CheckBoxUseTimeTrend->setObjectName("CheckBoxUseTimeTrend");
  ChkAllowSaving = new QCheckBox("&Allow saving of exclusions", PanelForButtons);
  ChkAllowSaving->setObjectName("ChkAllowSaving");
  NewNextButton();
  // The legend on a line of its own, the check boxes and Next below it: on one line they would
  // not fit the page at the window's default size.
  auto* panel = new QVBoxLayout(PanelForButtons);
  panel->setContentsMargins(0, 0, 0, 0);
  QHBoxLayout* legend = NewLegendRow("Confidence interval 5% resp. 1%");
  legend->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBoxUseTimeTrend);
  buttons->addWidget(ChkAllowSaving);
  buttons->addStretch();
  buttons->addWidget(BitBtnNext);
  panel->addLayout(legend);
  panel->addLayout(buttons);

  (new QVBoxLayout(PanelForAdvStringGrid))->addWidget(AdvStringGrid);
  PanelForAdvStringGrid->layout()->setContentsMargins(0, 0, 0, 0);
  LayOutCheckTab();

  // The check box is read only inside ShowData, so a click on it runs the whole refresh.
  ConnectGuarded(CheckBoxUseTimeTrend, &QCheckBox::clicked, this, [this] { ShowData(); });
}

TYieldCheckFrame::~TYieldCheckFrame() { FDestroying = true; }

void TYieldCheckFrame::SetStatRegionExclusions(const std::string& aSource) {
  FStatRegionExclusions.SetDelimitedText(aSource);
}

// This page shows yields only, so the indicator values are ignored and the call just lets pending
// events run.
void TYieldCheckFrame::FillIndicatorValues(const TYearArray&, const TIndicatorMatrix&, int) {
  QApplication::processEvents();
}

void TYieldCheckFrame::ResetChart() { RChart->ClearChart(); }

void TYieldCheckFrame::ShowData() {
  if (NutsCode() == 0) return;
  TBusyCursor busy;
  try {
    // The grid is cut down to its header row first, so that a selection without observations,
    // which returns early below, shows an empty table and not the previous rows.
    FSheet.Grid.SetSize(1, 3);
    FSheet.Grid.Clear();
    FSheet.RemoveIncludeCheckBoxes();
    const std::vector<std::string> headers{"Included", "Year", "Official Yield"};
    SetHeaders(headers);
    TArrayManager& arrays = SelectedArrays();
    FCropYears = arrays.GetCropYears();
    FYields = arrays.GetYields();
    const int n = std::min(arrays.NumObservations(), kMaxYears);
    FNumObs = n;
    if (n == 0) {
      RenderGrid();
      return;
    }
    FFirstYear = FSheet.TakePeriod(FCropYears, n);
    FLastYear = TargetYear();
    // One header row plus a row for each year from the first to the target year: 1990 to 2000
    // gives 2000 - 1990 + 2 = 12 rows.
    FSheet.Grid.SetSize(TargetYear() - FFirstYear + 2, 3);
    FSheet.Grid.Clear();
    SetHeaders(headers);
    FSheet.Dirty = true;  // the arrays were loaded again: the lists follow them
    FSheet.AddIncludeCheckBoxes(FCropYears, FYields, n);
    FSheet.FillYearColumn(FCropYears, FYields, n);
    FSheet.FillYieldColumn(FCropYears, FYields, n);
    for (int i = 0; i < FStatRegionExclusions.Count(); ++i) {
      long long year = 0;
      // Entries read year=reason: the name is the year, the value the reason. An entry whose name
      // is no number is skipped. The reason becomes the comment of the yield cell, which
      // IncludeClicked later reads to tell whether the exclusion is stored.
      if (!TryStrToIntFixed(FStatRegionExclusions.Names(i), year)) continue;
      for (int row = 1; row < FSheet.Grid.RowCount(); ++row)
        if (FSheet.RowYear(row, 0) >= year) {
          FSheet.Grid.SetComment(2, row, FStatRegionExclusions.ValueFromIndex(i));
          break;
        }
    }
    FSheet.ApplyIncludeStates();
    FSheet.ColourRows();
    RenderGrid();
    AdvStringGrid->SetRowHeight(0, AdvStringGrid->verticalHeader()->defaultSectionSize() * 3 / 2);
    const int colWidth = AdvStringGrid->horizontalHeader()->defaultSectionSize();
    AdvStringGrid->SetColWidth(0, static_cast<int>(std::lround(colWidth * 0.875)));
    AdvStringGrid->SetColWidth(1, static_cast<int>(std::lround(colWidth * 0.625)));
    AdvStringGrid->SetColWidth(2, colWidth);
    PanelForAdvStringGrid->setFixedWidth(AdvStringGrid->FullSize().width() + 24);

    TYearArray x;
    x.Fill(MissingValue);
    for (int k = 1; k < n; ++k) x[k] = FCropYears[k] - kOffset;
    // Observation n stands for the target year and has no yield; its x is taken from TargetYear()
    // and not from the crop years. Unused slots keep MissingValue.
    x[n] = TargetYear() - kOffset;
    FBands = FTrend->Compute(x, FYields, n, CheckBoxUseTimeTrend->isChecked());
    if (!FBands.Notice.empty()) GetUserMessage().setText(FBands.Notice, umtInfo);
    DrawChart();
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}

void TYieldCheckFrame::DrawChart() {
  const int n = FNumObs;
  // The year axis ends one year beyond observation n, in the same offset units as the points.
  ClearCheckChart(std::trunc(FCropYears[n]) + 1 - kOffset, FBands.Min, FBands.Max);
  for (int k = 1; k < n; ++k) {
    if (FYields[k] == MissingValue) continue;
    const int year = static_cast<int>(std::lround(FCropYears[k]));
    AddYearPoint(FCropYears[k] - kOffset, FYields[k], year, IsYearIncluded(year));
  }
  if (n >= 2) {
    const struct {
      double HalfWidth;
      QColor Colour;
      TChartPen Pen;
    } bands[] = {{FBands.HalfWidth1, OuterLineColour(), TChartPen::Solid}, {FBands.HalfWidth5, Qt::red, TChartPen::Dotted}};
    for (const auto& band : bands)
      for (double sign : {-1.0, 1.0}) {
        QVector<double> xs, ys;
        for (int k = 1; k < n; ++k) {
          // Around the mean or a linear trend the bands are straight, so the first and last
          // observation are enough; a quadratic trend needs a point at every observation.
          if (FBands.Trend != 2 && k != 1 && k != n - 1) continue;
          xs << FCropYears[k] - kOffset;
          // Fitted counts from 0 while the year and yield arrays count from 1, hence k - 1.
          ys << FBands.Fitted[static_cast<std::size_t>(k - 1)] + sign * band.HalfWidth;
        }
        RChart->AddLine(xs, ys, band.Colour, band.Pen);
      }
  }
  RChart->replot();
}

void TYieldCheckFrame::IncludeClicked(int aRow, bool aChecked) {
  if (FDestroying) return;
  try {
    const int year = FSheet.RowYear(aRow, EndYear());
    const std::string& yieldText = FSheet.Grid.Cell(2, aRow);
    // Years outside the period and rows without a yield cannot be switched. The box has already
    // changed when this runs, so it is set back.
    if (year < StartYear() || year > EndYear() || yieldText.empty() || yieldText == "*") {
      QApplication::beep();
      RevertBox(aRow, !aChecked);
      return;
    }
    TSaveMode mode = smNone;
    int result = 0;
    TExcludedYearSaveForm* dialog = ExcludedYearSaveForm();
    if (ChkAllowSaving->isChecked() && dialog) {
      // The cell comment stands for the stored exclusion. Unticking a year without a comment asks
      // to save one, ticking a year with a comment asks to remove it; the other two combinations
      // leave the database alone and open no dialog.
      const std::string stored = FSheet.Grid.Comment(2, aRow);
      if (!aChecked && stored.empty()) mode = smSave;
      else if (aChecked && !stored.empty()) mode = smRestore;
      dialog->NutsCode = NutsCode();
      dialog->StatCropNo = StatCropNo();
      dialog->SetYear(year);
      double yield = 0;
      TryStrToFloatFixed(yieldText, yield);
      dialog->SetYield(static_cast<float>(yield));
      if (mode != smNone) {
        dialog->SetSaveMode(mode);
        if (mode == smRestore) dialog->SetReason(stored);
        result = dialog->ShowModal();
        if (result == TExcludedYearSaveForm::kFailed) {
          // The database kept what it had: so do the box and the comment.
          RevertBox(aRow, !aChecked);
          return;
        }
        // An answer other than kOk is reported as "not saved" or "not removed", but the click
        // still counts: the year changes on the page only.
        const bool ok = result == TExcludedYearSaveForm::kOk;
        GetUserMessage().setText(YearMessage(mode == smSave ? "Exclusion of year %d was %ssaved to database."
                                                            : "Exclusion of year %d was %sremoved from database.",
                                             year, ok ? "" : "not "),
                                 umtInfo);
      }
    }
    // The page's own state changes only from here on, after the exits above, so a reverted click
    // leaves the included years untouched.
    SetDirty(true);
    FSheet.SetYearIncluded(year, aChecked);
    FSheet.ColourRow(aRow, aChecked);
    // The comment follows the database and not the box, so that the next click on this row finds
    // the right mode. A mode other than smNone also implies that dialog is not null.
    if (mode != smNone && result == TExcludedYearSaveForm::kOk)
      FSheet.Grid.SetComment(2, aRow, aChecked ? std::string() : dialog->GetReason());
    RenderRow(aRow);
    // Only the point of the clicked year is added again, with its new state; a missing yield has
    // no point to update.
    for (int k = 1; k < FNumObs; ++k)
      if (std::lround(FCropYears[k]) == year && FYields[k] != MissingValue)
        AddYearPoint(FCropYears[k] - kOffset, FYields[k], year, aChecked);
    RChart->replot();
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}
