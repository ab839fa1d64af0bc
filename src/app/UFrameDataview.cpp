/*
 * Loads one region, crop and dekad into a year-by-year grid, lets the analyst tick the years to
 * use and hands the resulting exclusions on. ShowData needs the selection set first; it asks
 * TArrayManager for the data, sizes the sheet FSheet, fills it and renders it into the grid model.
 * Clicks and buttons then change the sheet, and rows are rendered again afterwards. The same frame
 * runs embedded in a host or inside the dialog TFormDataview, and FShowLabels decides which way OK
 * takes. The full-screen path copies the selection into the dialog, runs it modally and takes back
 * only the excluded years.
 */
#include "app/UFrameDataview.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "framework/UArrayManager.h"
#include "framework/UCalendar.h"
#include "framework/UIniObject.h"
#include "framework/UMissingDataHandler.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "ui/UClock.h"
#include "ui/UDialogs.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UGuardedSlot.h"

namespace {

// Set by the constructor of TFormDataview and cleared by its destructor, so it never owns the
// window.
TFormDataview* gFormDataview = nullptr;

// Holds an empty function until SetRunner fills it, and ShowModal tests for that. The local static
// is built on first use, so a call during static initialisation also works.
TFormDataview::TRunner& Runner() {
  static TFormDataview::TRunner runner;
  return runner;
}

const char* const kTooFewYears = "You are left with less than 4 years of data. Please include more years!";

// The indicator number in the first two characters of a column header; 0 when there is none.
int HeaderNumber(const std::string& aHeader) {
  // A header that starts with "07" gives 7; one shorter than two characters, or without a number
  // there, gives 0, which callers treat as no indicator.
  long long number = 0;
  return aHeader.size() >= 2 && TryStrToIntFixed(aHeader.substr(0, 2), number) ? static_cast<int>(number) : 0;
}

// The entries of a comma text (quoted where an entry holds a blank).
std::vector<std::string> SplitComma(const std::string& aText) {
  TStringList list;
  list.SetCommaText(aText);
  return list.ToVector();
}


}  // namespace

TFrameDataview::TFrameDataview(QWidget* aParent, bool aShowLabels) : TDataDefSubFrame(aParent), FShowLabels(aShowLabels) {
  setObjectName(aShowLabels ? "FrameDataview1" : "FrameDataview");
  FIndicatorCodes.SetDelimiter(',');
  PanelForLabels = new QWidget(this);
  PanelForLabels->setObjectName("PanelForLabels");
  auto* labels = new QFormLayout(PanelForLabels);
  LblActualNutsname = new QLabel(PanelForLabels);
  LblActualCrop = new QLabel(PanelForLabels);
  LblActualDecade = new QLabel(PanelForLabels);
  LblActualYears = new QLabel(PanelForLabels);
  labels->addRow("Area:", LblActualNutsname);
  labels->addRow("Crop:", LblActualCrop);
  labels->addRow("Dekad:", LblActualDecade);
  labels->addRow("Included years:", LblActualYears);

  // The object names let a button be found by name; the parent PanelForButtons owns the buttons.
  auto button = [this](const char* aName, const QString& aCaption) {
    auto* b = new QPushButton(aCaption, PanelForButtons);
    b->setObjectName(aName);
    return b;
  };
  BitBtnExcludeMissing = button("BitBtnExcludeMissing", "Exclude &missing");
  BitBtnReset = button("BitBtnReset", "&Reset");
  BitBtnCopy = button("BitBtnCopy", "&Copy to clipboard");
  BitBtnFullScreen = button("BitBtnFullScreen", "&Full Screen");
  BitBtnCancel = button("BitBtnCancel", "Cancel");
  BitBtnOk = button("BitBtnOk", aShowLabels ? "OK" : "&Next");
  BitBtnOk->setDefault(true);
  auto* buttons = new QHBoxLayout(PanelForButtons);
  for (QPushButton* b : {BitBtnExcludeMissing, BitBtnReset, BitBtnCopy, BitBtnFullScreen}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BitBtnCancel);
  buttons->addWidget(BitBtnOk);
  PanelForLabels->setVisible(aShowLabels);
  BitBtnCancel->setVisible(aShowLabels);
  BitBtnFullScreen->setVisible(!aShowLabels);

  (new QVBoxLayout(PanelForAdvStringGrid))->addWidget(AdvStringGrid);
  PanelForAdvStringGrid->layout()->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelForLabels);
  layout->addWidget(PanelForIntro);
  layout->addWidget(PanelForAdvStringGrid, 1);
  layout->addWidget(PanelForButtons);

  // On the dialog the click is handled here. Embedded, the frame only emits OkClicked, so the
  // choice is checked and committed only when a receiver calls BitBtnOkClick.
  ConnectGuarded(BitBtnOk, &QPushButton::clicked, this, [this] {
    if (FShowLabels) BitBtnOkClick();
    else emit OkClicked();
  });
  // Dirty is cleared before the dialog closes, so the abandoned choice no longer counts as a
  // change.
  ConnectGuarded(BitBtnCancel, &QPushButton::clicked, this, [this] {
    SetDirty(false);
    if (auto* form = qobject_cast<QDialog*>(window())) form->reject();
  });
  ConnectGuarded(BitBtnFullScreen, &QPushButton::clicked, this, [this] { emit FullScreenClicked(); });
  ConnectGuarded(BitBtnReset, &QPushButton::clicked, this, [this] { BitBtnResetClick(); });
  ConnectGuarded(BitBtnExcludeMissing, &QPushButton::clicked, this, [this] { BitBtnExcludeMissingClick(); });
  ConnectGuarded(BitBtnCopy, &QPushButton::clicked, this, [this] { BitBtnCopyClick(); });
}

// IncludeClicked returns at once when this flag is set, so a late box signal does not reach the
// sheet or the host.
TFrameDataview::~TFrameDataview() { FDestroying = true; }

// This frame resets nothing of its own here. Pending events are handled before the call returns,
// so other handlers can run inside it.
void TFrameDataview::ResetChart() { QApplication::processEvents(); }

// Both end years count: 2001 to 2004 is 4 years and passes with a minimum of 4.
bool TFrameDataview::IsPeriodLongEnough() const { return EndYear() - StartYear() + 1 >= FMinWindowSize; }

// Row 0 is the header, and a row without a box counts as not ticked. The count is taken from the
// boxes on the grid, so it includes clicks not yet written to the excluded years.
bool TFrameDataview::EnoughYearsIncluded() const {
  int ticked = 0;
  for (int row = 1; row < FSheet.Grid.RowCount(); ++row) ticked += FSheet.Grid.Check(row).value_or(false) ? 1 : 0;
  return ticked >= FMinWindowSize;
}

// Without a region the grid stays as it was. Otherwise everything is loaded again, and
// FMinWindowSize and FIndicatorCodes are renewed, which the OK check and "Exclude missing" rely
// on.
void TFrameDataview::ShowData() {
  if (NutsCode() == 0) return;
  if (FShowLabels) {
    TSettingsManager& manager = TSettingsManager::Instance();
    LblActualCrop->setText(QString::fromStdString(manager.GetStatCropName()));
    LblActualNutsname->setText(QString::fromStdString(manager.GetNutsName()));
    LblActualDecade->setText(QString::fromStdString(DekadLabel(Decade())));
    LblActualYears->setText(QString("%1-%2").arg(StartYear()).arg(EndYear()));
  }
  TBusyCursor busy;
  long long minSize = 4;
  // The default is set again on failure because the failed conversion may have changed minSize.
  if (!TryStrToIntFixed(TIniObject::Instance().getValue("ShrinkingWindowMinimumSize"), minSize)) minSize = 4;
  FMinWindowSize = static_cast<int>(minSize);

  std::string names, codes;
  RetrieveGoodIndicators(names, codes);

  std::vector<std::string> headers{"Included", "Campaign Year", "Official Yield"};
  FIndicatorCodes.Clear();
  const auto nameList = SplitComma(names);
  const auto codeList = SplitComma(codes);
  for (std::size_t i = 0; i < nameList.size(); ++i) {
    const int number = HeaderNumber(nameList[i]);
    // A name without a usable number is dropped together with its code. Skipping both keeps the
    // grid columns from 3 on and FIndicatorCodes in step.
    if (number < 1 || number > kMaxIndicators) continue;
    headers.push_back(nameList[i]);
    if (i < codeList.size()) FIndicatorCodes.Add(codeList[i]);
  }

  int endYear = 0, targetYear = 0;
  DataPeriodByCalendarStart(endYear, targetYear);
  TArrayManager& arrays = TArrayManager::Instance();
  // The whole query is set before the first Get call below, since TArrayManager is a shared
  // instance and may still hold the settings of another user.
  arrays.SetNutsCode(NutsCode());
  arrays.SetStatCropNo(StatCropNo());
  arrays.SetDecade(Decade());
  arrays.SetStartYear(1975);
  arrays.SetEndYear(endYear);
  arrays.SetTargetYear(targetYear);
  // 1900 lies before the start year 1975, so no year of the loaded period is excluded here.
  // Excluded years must still get a row, with their box unticked.
  arrays.SetExcludedYears("1900");
  std::string included;
  for (int i = 0; i < FIndicatorCodes.Count(); ++i) included += (i ? "," : "") + FIndicatorCodes[i];
  arrays.SetIncludedIndicators(included);
  arrays.SetIncludeDataWhenYieldMissing(true);
  TYearArray years = arrays.GetCropYears();
  const TYieldArray yields = arrays.GetYields();
  const TIndicatorMatrix matrix = arrays.GetIndicatorData();
  // The cap keeps the row loops within the fixed size of the year arrays.
  int n = std::min(arrays.NumObservations(), kMaxYears);

  // With no observations the frame's own period sizes an empty grid; otherwise the first year
  // comes from the loaded years and the last row is the target year.
  int firstYear = StartYear(), lastYear = EndYear();
  if (n >= 1) {
    firstYear = FSheet.TakePeriod(years, n);
    lastYear = TargetYear();
  }
  // One row for each year, both ends included, plus the header: 1995 to 2010 gives 2010 - 1995 + 2
  // = 17 rows. The lower bound of 1 keeps the header when the period is reversed.
  FSheet.Grid.SetSize(std::max(lastYear - firstYear + 2, 1), static_cast<int>(headers.size()));
  FSheet.Grid.Clear();
  FSheet.RemoveIncludeCheckBoxes();
  SetHeaders(headers);
  if (n >= 1) {
    FSheet.Dirty = true;  // the arrays were loaded again: the lists follow them
    FSheet.AddIncludeCheckBoxes(years, yields, n);
    FSheet.FillYearColumn(years, yields, n);
    FSheet.FillYieldColumn(years, yields, n);
    FillIndicatorValues(years, matrix, n);
    // The include states come before the colours, because a row's colour depends on whether its
    // year is included.
    FSheet.ApplyIncludeStates();
    FSheet.ColourRows();
  }
  RenderGrid();
  for (int col = 3; col < FGridModel->ColCount(); ++col) {
    const std::string& header = FHeaders[static_cast<std::size_t>(col)];
    // Columns with "term" in the header get no hint from this loop.
    if (header.find("term") == std::string::npos) {
      const int number = HeaderNumber(header);
      FGridModel->SetHint(col, 0, QString::fromStdString(arrays.GetIndicatorName(number > 0 ? number : 31)));
    }
  }
  AdvStringGrid->SetRowHeight(0, 3 * AdvStringGrid->verticalHeader()->defaultSectionSize());
  // The indicator names wrap in the high header row: the columns are as wide as their values.
  AdvStringGrid->FitColumnsToCells(0, 40);
}

// The matrix column comes from the number in the header, not from the grid position, because
// indicators without data have no column. If column 3 is headed "07", it shows matrix column 7.
// Grid row and matrix row are the same number, so row 1 must be the first loaded year.
void TFrameDataview::FillIndicatorValues(const TYearArray&, const TIndicatorMatrix& aMatrix, int) {
  for (int col = 3; col < FSheet.Grid.ColCount(); ++col) {
    const int k = HeaderNumber(FSheet.Grid.Cell(col, 0));
    if (k < 1 || k > kMaxIndicators) continue;
    for (int row = 1; row < FSheet.Grid.RowCount() && row <= kMaxYears; ++row)
      FSheet.Grid.SetCell(col, row, ValueText(aMatrix(row, k)));
  }
}

// Column 2 holds the official yield; a year whose cell is empty or "*" keeps its box as it is.
bool TFrameDataview::CanToggle(int aRow) const {
  const std::string& value = FSheet.Grid.Cell(2, aRow);
  return !value.empty() && value != "*";
}

// A refused click is undone by putting the box back to the opposite of the clicked state. An
// accepted one marks the frame and the host as changed and sets the host's reached page back to 0,
// since later pages build on the choice of years.
void TFrameDataview::IncludeClicked(int aRow, bool aChecked) {
  if (FDestroying) return;
  if (!CanToggle(aRow)) {
    RevertBox(aRow, !aChecked);
    return;
  }
  SetDirty(true);
  FSheet.ColourRow(aRow, aChecked);
  RenderRow(aRow);
  if (IDataDefHost* host = GetHostFrame()) {
    host->SetPageReachedByUser(0);
    host->SetDirty(true);
  }
}

// Ticks again the boxes that are off, but only for years inside the current period and not where
// the yield is "*". Only the boxes change here; the excluded years follow when the choice is taken
// over.
void TFrameDataview::BitBtnResetClick() {
  for (int row = 1; row < FSheet.Grid.RowCount(); ++row) {
    // The second argument is the year counted from the start of the period, for a row without its
    // own: with a start year of 1995, row 3 stands for 1997.
    const int year = FSheet.RowYear(row, StartYear() + row - 1);
    const auto box = FSheet.Grid.Check(row);
    if (year < StartYear() || year > EndYear() || !box || *box || FSheet.Grid.Cell(2, row) == "*") continue;
    FSheet.Grid.SetChecked(row, true);
    SetDirty(true);
    FSheet.ColourRow(row, true);
  }
  RenderGrid();
}

// Clicks not yet taken over are first written into the sheet's years; otherwise GetExcludedYears
// below would miss them and the boxes would fall back to the older state.
void TFrameDataview::BitBtnExcludeMissingClick() {
  if (Dirty())
    for (int row = 1; row < FSheet.Grid.RowCount(); ++row)
      if (const auto box = FSheet.Grid.Check(row)) FSheet.SetYearIncluded(FSheet.RowYear(row, StartYear() + row - 1), *box);
  TMissingDataHandler handler;
  const int last = FSheet.Grid.RowCount() - 1;
  // The indicators are handled one at a time, and each pass starts from the exclusions left by the
  // passes before it. The result therefore gathers the years with gaps in at least one shown
  // indicator, on top of the analyst's own exclusions.
  for (int i = 0; i < FIndicatorCodes.Count(); ++i) {
    handler.Clear();
    handler.SetStartYear(FSheet.RowYear(1, StartYear()));
    handler.SetEndYear(FSheet.RowYear(last, ClockToday().year()));
    handler.SetNutsCode(NutsCode());
    handler.SetStatCropNo(StatCropNo());
    handler.SetDecade(Decade());
    handler.SetExcludedYears(GetExcludedYears());
    handler.ExcludeYearsWithMissingData(FIndicatorCodes[i]);
    std::string found = handler.GetExcludedYears();
    std::string mine = GetExcludedYears();
    // Only a real change of the list makes the frame dirty, so a second click that finds nothing
    // new leaves the flag alone.
    if (TMissingDataHandler::ModifyDelimitedText(found, mine)) SetDirty(true);
    SetExcludedYears(mine);
    FSheet.ApplyIncludeStates();
    FSheet.ColourRows();
  }
  RenderGrid();
}

// The text comes from the grid model, so it holds what was last rendered, not sheet changes still
// waiting for RenderGrid.
void TFrameDataview::BitBtnCopyClick() { QGuiApplication::clipboard()->setText(FGridModel->ToCsv()); }

// An unchanged dialog closes as rejected but still returns true, so its opener takes nothing over.
// Otherwise both the length of the period and the number of ticked years must reach the minimum;
// on failure the view stays open and nothing is written.
bool TFrameDataview::BitBtnOkClick() {
  auto* form = FShowLabels ? qobject_cast<QDialog*>(window()) : nullptr;
  if (form && !Dirty()) {
    form->reject();
    return true;
  }
  if (!IsPeriodLongEnough() || !EnoughYearsIncluded()) {
    ShowError(kTooFewYears);
    return false;
  }
  // This must come before accept, because the opener reads ExcludedYears as soon as the dialog has
  // closed.
  UpdateExcludedYears();
  if (form) {
    form->accept();
    return true;
  }
  // The embedded frame commits only a changed choice, but moves the host to its page 1 in both
  // cases.
  if (Dirty()) CommitResult();
  if (IDataDefHost* host = GetHostFrame()) host->SetActivePageIndex(1);
  return true;
}

// Opens only with a region and at least one included year. The frame's data is not loaded again
// afterwards: the returned exclusions are applied to the rows already there.
int TFrameDataview::BitBtnFullScreenClick() {
  if (NutsCode() == 0 || CountIncludedYears() <= 0) return 0;
  // The boxes are taken over first, so that the dialog starts with the years the analyst sees
  // ticked here.
  if (IDataDefHost* host = GetHostFrame(); host && host->Dirty()) UpdateExcludedYears();
  std::unique_ptr<TFormDataview> owned;
  // A dialog that already exists is used again and left alive. One made here belongs to owned and
  // is destroyed on return, which also clears the global pointer.
  TFormDataview* form = FormDataview();
  if (!form) {
    owned = std::make_unique<TFormDataview>(window());
    form = owned.get();
  }
  form->SetNutsCode(NutsCode());
  form->SetStatCropNo(StatCropNo());
  form->SetStartYear(StartYear());
  form->SetEndYear(EndYear());
  form->SetTargetYear(TargetYear());
  form->SetDecade(Decade());
  form->SetExcludedYears(GetExcludedYears());
  if (form->ShowModal() != QDialog::Accepted) return 0;
  SetExcludedYears(form->ExcludedYears());
  FSheet.ApplyIncludeStates();
  FSheet.ColourRows();
  RenderGrid();
  SetDirty(true);
  return 1;
}

// --- TFormDataview ----------------------------------------------------------------------------

TFormDataview* FormDataview() { return gFormDataview; }

// An empty function brings back the normal modal display.
void TFormDataview::SetRunner(TRunner aRunner) { Runner() = std::move(aRunner); }

TFormDataview::TFormDataview(QWidget* aParent) : QDialog(aParent) {
  setObjectName("FormDataview");
  setWindowTitle("Data view");
  setMinimumSize(736, 736);
  setSizeGripEnabled(true);
  FrameDataview1 = new TFrameDataview(this, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FrameDataview1);
  gFormDataview = this;
}

// The comparison keeps the pointer intact if a later window has registered itself in the meantime.
TFormDataview::~TFormDataview() {
  if (gFormDataview == this) gFormDataview = nullptr;
}

// The getters fall back to neutral values while there is no frame; the setters have no such check
// and need the frame that the constructor makes.
int TFormDataview::NutsCode() const { return FrameDataview1 ? FrameDataview1->NutsCode() : 0; }
void TFormDataview::SetNutsCode(int aValue) { FrameDataview1->SetNutsCode(aValue); }
int TFormDataview::StatCropNo() const { return FrameDataview1 ? FrameDataview1->StatCropNo() : 0; }
void TFormDataview::SetStatCropNo(int aValue) { FrameDataview1->SetStatCropNo(aValue); }
int TFormDataview::Decade() const { return FrameDataview1 ? FrameDataview1->Decade() : 1; }
void TFormDataview::SetDecade(int aValue) { FrameDataview1->SetDecade(aValue); }
int TFormDataview::StartYear() const { return FrameDataview1 ? FrameDataview1->StartYear() : 1900; }
void TFormDataview::SetStartYear(int aValue) { FrameDataview1->SetStartYear(aValue); }
int TFormDataview::EndYear() const { return FrameDataview1 ? FrameDataview1->EndYear() : 1900; }
void TFormDataview::SetEndYear(int aValue) { FrameDataview1->SetEndYear(aValue); }
int TFormDataview::TargetYear() const { return FrameDataview1 ? FrameDataview1->TargetYear() : 1900; }
void TFormDataview::SetTargetYear(int aValue) { FrameDataview1->SetTargetYear(aValue); }
std::string TFormDataview::ExcludedYears() const { return FrameDataview1 ? FrameDataview1->GetExcludedYears() : "1900"; }
void TFormDataview::SetExcludedYears(const std::string& aValue) { FrameDataview1->SetExcludedYears(aValue); }

// The selection must be set before this call, as ShowData reads it. Marking the frame dirty makes
// OK run the checks and accept, even if the analyst clicks nothing.
void TFormDataview::FormShow() {
  FrameDataview1->BitBtnCancel->setVisible(true);
  FrameDataview1->BitBtnOk->setVisible(true);
  FrameDataview1->BitBtnOk->setText("OK");
  FrameDataview1->BitBtnFullScreen->setVisible(false);
  FrameDataview1->SetDirty(true);
  FrameDataview1->ShowData();
}

// The data is loaded in either case. A runner then replaces the modal loop, and its result is read
// like that of exec: only QDialog::Accepted makes the opener take the exclusions over.
int TFormDataview::ShowModal() {
  FormShow();
  if (Runner()) return Runner()(*this);
  setWindowState(windowState() | Qt::WindowMaximized);
  return exec();
}
