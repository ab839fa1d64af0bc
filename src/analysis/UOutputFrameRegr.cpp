/*
 * Shows the regression models of a run in a grid and lets the user select, copy, save or export
 * them. The computing is left to FOutput: ShowOutput hands it the parameters and the library
 * routines, and ShowGrid turns its rows into cells, links, hints and colours. FOutput also owns
 * the selected row, while the radio buttons mirror it, so a change of selection has to go through
 * SelectModel. A model's grid row is its index in FOutput.Rows() plus kHeaderRows.
 */
#include "analysis/UOutputFrameRegr.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "framework/UUserMessage.h"
#include "platform/LibraryLoader.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

namespace {

// Pairs setting and restoring the cursor, so that it is also restored when a run ends with an
// exception.
struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// A frameless read-only field serves as a colour sample. Its minimum width is measured from the
// text plus 12 pixels, so the wording is not cut off.
QLineEdit* Legend(QWidget* aParent, const QString& aText, const QColor& aColour) {
  auto* edit = new QLineEdit(aText, aParent);
  edit->setFrame(false);
  edit->setReadOnly(true);
  edit->setStyleSheet(QString("background-color: %1;").arg(aColour.name()));
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(aText) + 12);
  return edit;
}

}  // namespace

// The lowest byte is red and the third is blue, the reverse of the usual RRGGBB notation: 0xFF8000
// gives red 0, green 128, blue 255.
QColor TOutputFrameRegr::Colour(TColourBgr aColour) {
  return QColor(static_cast<int>(aColour & 0xFF), static_cast<int>((aColour >> 8) & 0xFF),
                static_cast<int>((aColour >> 16) & 0xFF));
}

TOutputFrameRegr::TOutputFrameRegr(QWidget* aParent)
    : TOutputFrame(aParent),
      AdvStringGridOutput(new TGridView(this)),
      GridModel(new TGridModel(this)),
      BitBtnCopy(new QPushButton("Copy to clipboard", this)),
      BitBtnSave(new QPushButton("Save", this)),
      BitBtnExport(new QPushButton("Export", this)) {
  AdvStringGridOutput->setObjectName("AdvStringGridOutput");
  BitBtnCopy->setObjectName("BitBtnCopy");
  BitBtnSave->setObjectName("BitBtnSave");
  BitBtnExport->setObjectName("BitBtnExport");
  AdvStringGridOutput->SetGridModel(GridModel);
  AdvStringGridOutput->setWordWrap(true);
  // A library that cannot be loaded must not keep the page from being built, so the exception ends
  // here and Routines() answers null from then on.
  try {
    FLibrary = std::make_unique<platform::QuenlibLibrary>();
  } catch (const std::exception&) {
    FLibrary.reset();  // a run reports the missing library
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdvStringGridOutput, 1);
  auto* legend = new QHBoxLayout;
  legend->addWidget(new QLabel("Legend:", this));
  legend->addWidget(Legend(this, "       wrong sign", Colour(kOutputWrongSign)));
  legend->addWidget(Legend(this, "     not significant", Colour(kOutputNotSignificant)));
  legend->addWidget(Legend(this, "     both not good", Colour(kOutputBothNotGood)));
  legend->addStretch();
  layout->addLayout(legend);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtnCopy);
  buttons->addWidget(BitBtnSave);
  buttons->addWidget(BitBtnExport);
  layout->addLayout(buttons);
  Reset();

  ConnectGuarded(BitBtnSave, &QPushButton::clicked, this, [this] { SendToMainWindow(UM_SaveModel, this); });
  ConnectGuarded(BitBtnExport, &QPushButton::clicked, this, [this] { SendToMainWindow(UM_ExportSettings, this); });
  ConnectGuarded(BitBtnCopy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(GridModel->ToCsv()); });
  // The grid reports its own row number; taking off the heading rows gives the index of the model.
  ConnectGuarded(GridModel, &TGridModel::RadioClicked, this, [this](int, int aRow) { SelectModel(aRow - kHeaderRows); });
  ConnectGuarded(GridModel, &TGridModel::AnchorClicked, this,
                 [this](int, int, const QString& aAnchor) { emit AnchorClicked(aAnchor); });
}

// Destroying FLibrary needs the full library type, which this file includes.
TOutputFrameRegr::~TOutputFrameRegr() = default;

// The pointer refers into FLibrary, so it is valid no longer than this frame and must not be
// deleted by the caller.
const quenlib::TQuenlibRoutines* TOutputFrameRegr::Routines() const {
  return FLibrary ? &FLibrary->Routines() : nullptr;
}

// Forgets the result in FOutput as well as the cells, so the selection and the display are cleared
// together.
void TOutputFrameRegr::Reset() {
  FOutput.Reset();
  GridModel->SetSize(7, 5);
  GridModel->SetFixed(0, kHeaderRows);
  GridModel->ClearCells();
  GridModel->SetText(kOutputModelColumn, 0, "Model");
  GridModel->SetText(kOutputFirstStatColumn, 0, "Statistics");
}

bool TOutputFrameRegr::ResultIsAvailable(double& Prediction, std::string& Anchor) {
  return FOutput.ResultIsAvailable(Prediction, Anchor);
}

// The parameters go to FOutput directly and not through TOutputFrame::ShowOutput. They all have to
// be set before FOutput.ShowOutput, which starts the run. Without a result the grid is not
// rebuilt.
void TOutputFrameRegr::ShowOutput() {
  const TBusyCursor busy;
  FOutput.SetSelection(NutsCode, StatCropNo, Decade, StartYear, EndYear, TargetYear);
  FOutput.SetExcludedYears(GetExcludedYears());
  FOutput.SetTransformType(TransformType());
  FOutput.SetYearOffset(YearOffset());
  FOutput.SetTimetrend(Timetrend());
  FOutput.SetCalibrationMode(CalibrationMode);
  FOutput.SetDebugLevel(FDebugLevel);
  FOutput.ShowOutput(Routines());
  if (FOutput.HasResult()) ShowGrid();
}

// Lays out two heading rows and one row per model. Row 0 carries the group headings, row 1 the
// names of the single columns. Sizing and clearing come first, widths and scrolling last, since
// those depend on the filled cells.
void TOutputFrameRegr::ShowGrid() {
  const auto& rows = FOutput.Rows();
  GridModel->SetSize(FOutput.ColumnCount(), static_cast<int>(rows.size()) + kHeaderRows);
  GridModel->SetFixed(0, kHeaderRows);
  GridModel->ClearCells();
  // Spans belong to the view, so clearing the model's cells does not remove those of an earlier
  // run.
  AdvStringGridOutput->clearSpans();
  // Takes row before column, whereas the GridModel methods take column before row.
  const auto set = [&](int aRow, int aColumn, const QString& aText, Qt::Alignment aAlign) {
    GridModel->SetText(aColumn, aRow, aText);
    GridModel->SetAlignment(aColumn, aRow, aAlign | Qt::AlignVCenter);
  };
  set(0, kOutputModelColumn, "Model", Qt::AlignLeft);
  set(0, kOutputFirstStatColumn, "Statistics", Qt::AlignHCenter);
  const int shownStats = static_cast<int>(FOutput.StatisticHeaders().size());
  // With four statistics the heading covers four columns; a single column needs no span.
  if (shownStats > 1) AdvStringGridOutput->setSpan(0, kOutputFirstStatColumn, 1, shownStats);
  if (FOutput.NumTValues() > 0) {
    set(0, kOutputFirstTValueColumn, "t-values", Qt::AlignHCenter);
    if (FOutput.NumTValues() > 1) AdvStringGridOutput->setSpan(0, kOutputFirstTValueColumn, 1, FOutput.NumTValues());
  }
  set(1, kOutputModelColumn, QString::fromStdString(FOutput.ModelHeader()).replace("\r\n", "\n"), Qt::AlignLeft);
  for (std::size_t i = 0; i < FOutput.StatisticHeaders().size(); ++i)
    set(1, kOutputFirstStatColumn + static_cast<int>(i), QString::fromStdString(FOutput.StatisticHeaders()[i]),
        Qt::AlignLeft);
  for (std::size_t j = 0; j < FOutput.CoefficientNames().size(); ++j) {
    // The t-values start at a fixed column however many statistics are shown. The unused columns
    // in between are hidden further down.
    const int column = kOutputFirstTValueColumn + static_cast<int>(j);
    set(1, column, QString::fromStdString(FOutput.CoefficientNames()[j]), Qt::AlignRight);
    GridModel->SetHint(column, 1, QString::fromStdString(FOutput.CoefficientHint(j)));
  }

  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const TOutputModelRow& row = rows[static_cast<std::size_t>(r)];
    const int gridRow = r + kHeaderRows;
    // The button is created already checked for the row that FOutput has selected.
    GridModel->AddRadioButton(0, gridRow, r == FOutput.SelectedRow());
    set(gridRow, kOutputModelColumn, QString::fromStdString(row.Text), Qt::AlignLeft);
    // A click on the model's text passes this target on through the AnchorClicked signal, and the
    // hint is looked up by the same target.
    GridModel->SetAnchor(kOutputModelColumn, gridRow, QString::fromStdString(row.Target));
    GridModel->SetHint(kOutputModelColumn, gridRow, QString::fromStdString(FOutput.LinkHint(row.Target)));
    // Trimmed so that the right alignment, and not padding in the text, places the numbers.
    for (std::size_t i = 0; i < row.Statistics.size(); ++i)
      set(gridRow, kOutputFirstStatColumn + static_cast<int>(i), QString::fromStdString(row.Statistics[i]).trimmed(),
          Qt::AlignRight);
    for (std::size_t j = 0; j < row.TValues.size(); ++j)
      set(gridRow, kOutputFirstTValueColumn + static_cast<int>(j), QString::fromStdString(row.TValues[j]).trimmed(),
          Qt::AlignRight);
    ColourRow(r);
  }
  // The header row of the statistic names is 2.65 times as high as the first; the names wrap in it
  // (it grows when one needs more lines), so that each column is as wide as its numbers and the
  // t-values stay in sight beside the models.
  AdvStringGridOutput->SetRowHeight(1, static_cast<int>(std::lround(2.65 * AdvStringGridOutput->rowHeight(0))));
  // The statistics not chosen leave their columns empty: hidden, so that no headless column stands
  // between the statistics and the t-values.
  for (int i = 0; i < kOutputMaxStats; ++i)
    AdvStringGridOutput->setColumnHidden(kOutputFirstStatColumn + i, i >= shownStats && shownStats > 0);
  // The fit runs before the explicit widths, as it could otherwise undo them. The t-value columns
  // are then widened to at least 56 pixels.
  AdvStringGridOutput->FitColumnsToCells(1, 40);
  AdvStringGridOutput->SetColWidth(0, 28);
  for (int c = kOutputFirstTValueColumn; c < GridModel->ColCount(); ++c)
    AdvStringGridOutput->SetColWidth(c, std::max(AdvStringGridOutput->columnWidth(c), 56));
  // The preselected model is brought into sight, once more after the page's layout has settled.
  ScrollToSelected();
  // A zero timer fires once control is back in the event loop. Passing this as context drops the
  // call if the frame is destroyed before then.
  QTimer::singleShot(0, this, [this] { ScrollToSelected(); });
}

// A negative row means that nothing is selected. The upper bound matters for the delayed call, as
// Reset may have shrunk the grid in the meantime.
void TOutputFrameRegr::ScrollToSelected() {
  if (FOutput.SelectedRow() < 0 || FOutput.SelectedRow() + kHeaderRows >= GridModel->RowCount()) return;
  AdvStringGridOutput->scrollTo(AdvStringGridOutput->model()->index(FOutput.SelectedRow() + kHeaderRows, 0));
}

// Position c in the row's colours is grid column c, counted from the radio button column, so no
// column offset is added.
void TOutputFrameRegr::ColourRow(int aIndex) {
  const TOutputModelRow& row = FOutput.Rows()[static_cast<std::size_t>(aIndex)];
  for (int c = 0; c < static_cast<int>(row.Colours.size()); ++c)
    GridModel->SetColors(c, aIndex + kHeaderRows, Colour(row.Colours[static_cast<std::size_t>(c)]));
}

// FOutput is told first, so the loop paints the colours the rows hold after the change. An index
// that matches no row leaves every button unchecked.
void TOutputFrameRegr::SelectModel(int aIndex) {
  FOutput.SelectRow(aIndex);
  for (int r = 0; r < static_cast<int>(FOutput.Rows().size()); ++r) {
    ColourRow(r);
    GridModel->SetChecked(0, r + kHeaderRows, r == aIndex);
  }
}

// Writes an "x" beside the selected model to mark it on paper. ResetAfterPrinting looks up the
// selected row anew, so the selection must not change between the two calls or the mark stays
// behind.
void TOutputFrameRegr::PrepareForPrinting() {
  if (FOutput.SelectedRow() >= 0) GridModel->SetText(0, FOutput.SelectedRow() + kHeaderRows, "x");
}

// Does nothing without a selection, just as PrepareForPrinting then wrote no mark.
void TOutputFrameRegr::ResetAfterPrinting() {
  if (FOutput.SelectedRow() >= 0) GridModel->SetText(0, FOutput.SelectedRow() + kHeaderRows, "");
}
