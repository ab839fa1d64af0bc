/*
 * Lets the analyst sort indicators into free and forced ones by moving rows between three lists,
 * and hands the choice on as comma-joined codes. A row sits in one list at a time, so the lists
 * themselves are the state: GetStatus, SetButtons and the getters read them afresh and nothing is
 * cached. The moves go through the base's helpers inside Handle. Calibration mode is held in the
 * selection, the check box and the settings manager, and changing the check box empties and
 * refills the lists.
 */
#include "analysis/UIndicatorsFrameRegr.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <stdexcept>

#include "analysis/UFormCorrelation.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "ui/UGuardedSlot.h"

namespace {

// Joins the codes in list order. Rows coded A, empty and B give "A,B" when empty codes are skipped
// and "A,,B" when they are kept.
std::string CodesOf(QTreeWidget* aList, bool aSkipEmpty) {
  std::string codes;
  for (int i = 0; i < aList->topLevelItemCount(); ++i) {
    const std::string code = TIndicatorsFrame::CodeOf(aList->topLevelItem(i));
    if (aSkipEmpty && code.empty()) continue;
    codes += (codes.empty() ? "" : ",") + code;
  }
  return codes;
}

}  // namespace

TIndicatorsFrameRegr::TIndicatorsFrameRegr(QWidget* aParent)
    : TIndicatorsFrame(aParent),
      ColumnListBoxFree(NewList(this, "ColumnListBoxFree", false)),
      ColumnListBoxForced(NewList(this, "ColumnListBoxForced", false)),
      SpeedButtonAddToFree(NewMoveButton(this, "SpeedButtonAddToFree", ">")),
      SpeedButtonRemFromFree(NewMoveButton(this, "SpeedButtonRemFromFree", "<")),
      SpeedButtonAddAllToFree(NewMoveButton(this, "SpeedButtonAddAllToFree", ">>")),
      SpeedButtonRemAllFromFree(NewMoveButton(this, "SpeedButtonRemAllFromFree", "<<")),
      SpeedButtonAddToForced(NewMoveButton(this, "SpeedButtonAddToForced", ">")),
      SpeedButtonRemFromForced(NewMoveButton(this, "SpeedButtonRemFromForced", "<")),
      SpeedButtonAddAllToForced(NewMoveButton(this, "SpeedButtonAddAllToForced", ">>")),
      SpeedButtonRemAllFromForced(NewMoveButton(this, "SpeedButtonRemAllFromForced", "<<")),
      BitBtnNext(new QPushButton("Next", this)),
      BtnCorrelation(new QPushButton("Correlation matrix", this)),
      BitBtnSync(new QPushButton("Sync time trend", this)),
      ChkCalibrationMode(new QCheckBox("Calibration mode", this)) {
  BitBtnNext->setObjectName("BitBtnNext");
  BtnCorrelation->setObjectName("BtnCorrelation");
  BitBtnSync->setObjectName("BitBtnSync");
  ChkCalibrationMode->setObjectName("ChkCalibrationMode");
  BitBtnSync->hide();
  BitBtnSync->setEnabled(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Available indicators:", this), 0, 0);
  grid->addWidget(ColumnListBoxAvailable, 1, 0, 2, 1);
  auto* freeButtons = new QVBoxLayout;
  for (QPushButton* b : {SpeedButtonAddToFree, SpeedButtonRemFromFree, SpeedButtonAddAllToFree, SpeedButtonRemAllFromFree})
    freeButtons->addWidget(b);
  freeButtons->addStretch();
  auto* forcedButtons = new QVBoxLayout;
  for (QPushButton* b :
       {SpeedButtonAddToForced, SpeedButtonRemFromForced, SpeedButtonAddAllToForced, SpeedButtonRemAllFromForced})
    forcedButtons->addWidget(b);
  forcedButtons->addStretch();
  grid->addLayout(freeButtons, 1, 1);
  grid->addLayout(forcedButtons, 2, 1);
  auto* freeColumn = new QVBoxLayout;
  freeColumn->addWidget(new QLabel("Free indicators:", this));
  freeColumn->addWidget(ColumnListBoxFree);
  auto* forcedColumn = new QVBoxLayout;
  forcedColumn->addWidget(new QLabel("Forced indicators:", this));
  forcedColumn->addWidget(ColumnListBoxForced);
  grid->addLayout(freeColumn, 1, 2);
  grid->addLayout(forcedColumn, 2, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(ChkCalibrationMode);
  bottom->addWidget(BtnCorrelation);
  bottom->addWidget(BitBtnSync);
  bottom->addStretch();
  bottom->addWidget(BitBtnNext);
  grid->addLayout(bottom, 3, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  // Just the check box and the correlation button are connected here. The move buttons are left to
  // the owner of the page, because the regression frame puts its missing-value check in front of
  // the adding ones.
  ConnectGuarded(ChkCalibrationMode, &QCheckBox::toggled, this, [this] { ChkCalibrationModeClick(); });
  ConnectGuarded(BtnCorrelation, &QPushButton::clicked, this, [this] { BtnCorrelationClick(); });
  // The lists' key presses pass through eventFilter first, which turns modified arrow keys into
  // moves.
  for (QTreeWidget* list : {ColumnListBoxAvailable, ColumnListBoxFree, ColumnListBoxForced}) list->installEventFilter(this);
  SetButtons();
}

// Searches the lists in the order available, free, forced, and the first hit decides the answer.
int TIndicatorsFrameRegr::GetStatus(const std::string& aIndicatorCode) {
  if (ListHoldsCode(aIndicatorCode, ColumnListBoxAvailable)) return 0;
  if (ListHoldsCode(aIndicatorCode, ColumnListBoxFree)) return 1;
  if (ListHoldsCode(aIndicatorCode, ColumnListBoxForced)) return 2;
  return -1;
}

// Enables each move button by whether its source list has rows, not by whether a row is selected.
// It has to run after any change to the lists, as Reset does here.
void TIndicatorsFrameRegr::SetButtons() {
  const bool available = ColumnListBoxAvailable->topLevelItemCount() > 0;
  for (QPushButton* b : {SpeedButtonAddToFree, SpeedButtonAddAllToFree, SpeedButtonAddToForced, SpeedButtonAddAllToForced})
    b->setEnabled(available);
  SpeedButtonRemFromFree->setEnabled(ColumnListBoxFree->topLevelItemCount() > 0);
  SpeedButtonRemAllFromFree->setEnabled(ColumnListBoxFree->topLevelItemCount() > 0);
  SpeedButtonRemFromForced->setEnabled(ColumnListBoxForced->topLevelItemCount() > 0);
  SpeedButtonRemAllFromForced->setEnabled(ColumnListBoxForced->topLevelItemCount() > 0);
}

// The base call sets the flag even when the check box already has this value and so emits no
// signal. When the value does change, the handler empties all three lists, so free and forced
// indicators must be set after this call or they are lost.
void TIndicatorsFrameRegr::SetCalibrationMode(bool aValue) {
  TIndicatorsFrame::SetCalibrationMode(aValue);
  ChkCalibrationMode->setChecked(aValue);  // a change runs the check box's handler
}

void TIndicatorsFrameRegr::ChkCalibrationModeClick() {
  const bool state = ChkCalibrationMode->isChecked();
  TIndicatorsFrame::SetCalibrationMode(state);
  TSettingsManager::Instance().SetCalibrationMode(state);
  // Passing the check box as sender keeps Reset from unchecking it again. The reset has to come
  // before ShowIndicators, which adds rows without emptying the list and would otherwise show them
  // twice.
  Reset(ChkCalibrationMode);
  ShowIndicators();
}

std::string TIndicatorsFrameRegr::GetSelectedIndicators() {
  // Pairs of code and name, in that order, gathered from the free list and then the forced list.
  // SortedByNumber decides the final order, so it does not tell free from forced.
  std::vector<std::pair<std::string, std::string>> chosen;
  for (QTreeWidget* list : {ColumnListBoxFree, ColumnListBoxForced})
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      chosen.emplace_back(CodeOf(list->topLevelItem(i)), list->topLevelItem(i)->text(0).toStdString());
  return TIndicatorSelection::SortedByNumber(chosen);
}

void TIndicatorsFrameRegr::Reset(QObject* aSender) {
  TIndicatorsFrame::Reset(aSender);
  ColumnListBoxFree->clear();
  ColumnListBoxForced->clear();
  // A null sender means the host resets the page, which also ends calibration mode. If the box was
  // checked, unchecking it runs ChkCalibrationModeClick, which calls Reset again with the box as
  // sender and then ShowIndicators, so the available list can hold rows when this returns.
  // FTerminating prevents that refill while the page is being closed down.
  if (aSender == nullptr && !FTerminating) ChkCalibrationMode->setChecked(false);
  SetButtons();
}

// Free codes leave out rows without a code, while forced codes keep them as empty entries.
std::string TIndicatorsFrameRegr::GetFreeIndicators() const { return CodesOf(ColumnListBoxFree, true); }
std::string TIndicatorsFrameRegr::GetForcedIndicators() const { return CodesOf(ColumnListBoxForced, false); }

void TIndicatorsFrameRegr::BtnCorrelationClick() {
  Handle([&] {
    TFormCorrelation* form = FormCorrelation();
    if (form == nullptr) throw std::runtime_error("The correlation window is not available.");
    // Without a region in the settings the window does not open at all, unlike on the scenario
    // page.
    if (!PrepareCorrelationForm(*form)) return;
    form->SetIncludedIndicators(GetSelectedIndicators());
    // Comes after PrepareCorrelationForm on purpose: that call takes the target year from the
    // settings, and the page's own selection must have the last word.
    form->SetTargetYear(Selection().TargetYear);
    form->SetCalibrationMode(ChkCalibrationMode->isChecked());
    form->ShowCorrelation(form->FilterValue(), form->Partial());
    form->ShowModal();
  });
}

void TIndicatorsFrameRegr::AddToFree() { Handle([&] { AddSelected(ColumnListBoxFree); }); }
void TIndicatorsFrameRegr::AddToForced() { Handle([&] { AddSelected(ColumnListBoxForced); }); }
// The row goes back where the insertion rule puts it; the available list is not sorted again.
void TIndicatorsFrameRegr::RemFromFree() { Handle([&] { RemoveSelected(ColumnListBoxFree, false); }); }

// Unlike RemFromFree, this leaves the available list sorted after the row has come back.
void TIndicatorsFrameRegr::RemFromForced() {
  Handle([&] {
    RemoveSelected(ColumnListBoxForced);
    SortList(ColumnListBoxAvailable);
  });
}

void TIndicatorsFrameRegr::AddAllToFree() { Handle([&] { MoveAll(ColumnListBoxAvailable, ColumnListBoxFree); }); }
void TIndicatorsFrameRegr::RemAllFromFree() { Handle([&] { MoveAll(ColumnListBoxFree, ColumnListBoxAvailable); }); }
void TIndicatorsFrameRegr::AddAllToForced() { Handle([&] { MoveAll(ColumnListBoxAvailable, ColumnListBoxForced); }); }
void TIndicatorsFrameRegr::RemAllFromForced() { Handle([&] { MoveAll(ColumnListBoxForced, ColumnListBoxAvailable); }); }

// Shift or Ctrl with the right arrow moves rows out of the available list, and with the left arrow
// back from the free or forced list. Other events and keys go to the base filter.
bool TIndicatorsFrameRegr::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() != QEvent::KeyPress) return TIndicatorsFrame::eventFilter(aWatched, aEvent);
  const auto* key = static_cast<QKeyEvent*>(aEvent);
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  const bool shift = key->modifiers() & Qt::ShiftModifier;
  bool handled = false;
  // Exceptions must not escape from a Qt event handler, hence the guard around the moves.
  RunGuarded(this, [&] {
    if (aWatched == ColumnListBoxAvailable && key->key() == Qt::Key_Right && (ctrl || shift)) {
      // Ctrl is tested first, so Ctrl+Shift+Right adds to the forced list.
      ctrl ? AddToForced() : AddToFree();
      handled = true;
    } else if (aWatched == ColumnListBoxFree && key->key() == Qt::Key_Left && (ctrl || shift)) {
      RemFromFree();
      handled = true;
    } else if (aWatched == ColumnListBoxForced && key->key() == Qt::Key_Left && (ctrl || shift)) {
      RemFromForced();
      handled = true;
    }
  });
  // A true result stops the list from also handling the arrow key itself. The flag is set after
  // the move has returned, so a move that throws does not count as handled.
  return handled || TIndicatorsFrame::eventFilter(aWatched, aEvent);
}
