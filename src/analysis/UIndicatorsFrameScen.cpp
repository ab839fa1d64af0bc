/*
 * Lets the analyst move indicators between an available and a selected list and opens the
 * correlation window on the selected ones. The two lists are the page's state, which GetStatus,
 * SetButtons and GetSelectedIndicators read directly. Mouse and keyboard share one path: the event
 * filter clicks the move buttons instead of calling the moves, so whatever the owner connected to
 * a button also runs for the key.
 */
#include "analysis/UIndicatorsFrameScen.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "analysis/UFormCorrelation.h"
#include "framework/UUserMessage.h"
#include "ui/UGuardedSlot.h"

TIndicatorsFrameScen::TIndicatorsFrameScen(QWidget* aParent)
    : TIndicatorsFrame(aParent),
      ColumnListBoxSelected(NewList(this, "ColumnListBoxSelected", true)),
      SpeedButtonAddSome(NewMoveButton(this, "SpeedButtonAddSome", ">")),
      SpeedButtonRemoveSome(NewMoveButton(this, "SpeedButtonRemoveSome", "<")),
      SpeedButtonAddAll(NewMoveButton(this, "SpeedButtonAddAll", ">>")),
      SpeedButtonRemoveAll(NewMoveButton(this, "SpeedButtonRemoveAll", "<<")),
      BitBtnNext(new QPushButton("Next", this)),
      BtnCorrelation(new QPushButton("Correlation matrix", this)) {
  BitBtnNext->setObjectName("BitBtnNext");
  BtnCorrelation->setObjectName("BtnCorrelation");
  // The two lists share the page's width alike; the names take what the missing counts leave.
  for (QTreeWidget* list : {ColumnListBoxAvailable, ColumnListBoxSelected}) {
    // Qt stretches the last section of a tree's header by default, which would give the spare
    // width to the missing counts instead of the names.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  }

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Available indicators:", this), 0, 0);
  grid->addWidget(ColumnListBoxAvailable, 1, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {SpeedButtonAddSome, SpeedButtonRemoveSome, SpeedButtonAddAll, SpeedButtonRemoveAll})
    buttons->addWidget(b);
  buttons->addStretch();
  grid->addLayout(buttons, 1, 1);
  grid->addWidget(new QLabel("Selected indicators:", this), 0, 2);
  grid->addWidget(ColumnListBoxSelected, 1, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(BtnCorrelation);
  bottom->addStretch();
  bottom->addWidget(BitBtnNext);
  grid->addLayout(bottom, 2, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  for (QTreeWidget* list : {ColumnListBoxAvailable, ColumnListBoxSelected}) list->installEventFilter(this);
  ConnectGuarded(BtnCorrelation, &QPushButton::clicked, this, [this] { BtnCorrelationClick(); });
  SetButtons();
}

int TIndicatorsFrameScen::GetStatus(const std::string& aIndicatorCode) {
  if (ListHoldsCode(aIndicatorCode, ColumnListBoxAvailable)) return 0;
  if (ListHoldsCode(aIndicatorCode, ColumnListBoxSelected)) return 1;
  return -1;
}

// Depends on the lists having rows, not on a selection, and must run whenever rows were added or
// removed. The event filter relies on these states too.
void TIndicatorsFrameScen::SetButtons() {
  const bool available = ColumnListBoxAvailable->topLevelItemCount() > 0;
  const bool selected = ColumnListBoxSelected->topLevelItemCount() > 0;
  SpeedButtonAddSome->setEnabled(available);
  SpeedButtonAddAll->setEnabled(available);
  SpeedButtonRemoveSome->setEnabled(selected);
  SpeedButtonRemoveAll->setEnabled(selected);
}

std::string TIndicatorsFrameScen::GetSelectedIndicators() {
  std::vector<std::pair<std::string, std::string>> rows;  // name, code
  for (int i = 0; i < ColumnListBoxSelected->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ColumnListBoxSelected->topLevelItem(i);
    rows.emplace_back(item->text(0).toStdString(), CodeOf(item));
  }
  // The order follows the names' bytes, so capitals come before small letters, and equal names
  // keep their list order. Rows "Rain" with code 7 and "Biomass" with code 12 give "12,7".
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string codes;
  for (const auto& row : rows) codes += (codes.empty() ? "" : ",") + row.second;
  return codes;
}

// The sender makes no difference here beyond what the base does with it. The buttons are refreshed
// last because they depend on both lists being empty.
void TIndicatorsFrameScen::Reset(QObject* aSender) {
  TIndicatorsFrame::Reset(aSender);
  ColumnListBoxSelected->clear();
  SetButtons();
}

void TIndicatorsFrameScen::BtnCorrelationClick() {
  Handle([&] {
    TFormCorrelation* form = FormCorrelation();
    if (form == nullptr) throw std::runtime_error("The correlation window is not available.");
    // Without a region in the settings the window keeps what it holds and still opens.
    PrepareCorrelationForm(*form);
    // FormCorrelation() gives the regression page its window as well, so the scenario adaptation
    // has to be undone. The destructor does this after ShowModal returns and also when one of the
    // calls in between throws.
    struct TReset {
      TFormCorrelation& Form;
      ~TReset() { Form.ResetForm(); }
    } reset{*form};
    form->AdaptForm(cmScenario);
    form->SetIncludedIndicators(GetSelectedIndicators());
    // Passes 0 as the second argument, where the regression page passes the form's own Partial().
    form->ShowCorrelation(form->FilterValue(), 0);
    form->ShowModal();
  });
}

// These handlers move rows without asking about missing years; that check belongs to whoever
// connects the adding buttons. Handle reports a failure and then aborts.
void TIndicatorsFrameScen::AddSome() { Handle([&] { AddSelected(ColumnListBoxSelected); }); }
void TIndicatorsFrameScen::RemoveSome() { Handle([&] { RemoveSelected(ColumnListBoxSelected); }); }
void TIndicatorsFrameScen::AddAll() { Handle([&] { MoveAll(ColumnListBoxAvailable, ColumnListBoxSelected); }); }
void TIndicatorsFrameScen::RemoveAll() { Handle([&] { MoveAll(ColumnListBoxSelected, ColumnListBoxAvailable); }); }

bool TIndicatorsFrameScen::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() != QEvent::KeyPress) return TIndicatorsFrame::eventFilter(aWatched, aEvent);
  const auto* key = static_cast<QKeyEvent*>(aEvent);
  // Ctrl and Shift mean the same here, as there is just one list to move to.
  const bool modified = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  // The frame's add button runs the missing-value check first; the keys press the buttons.
  if (aWatched == ColumnListBoxAvailable && key->key() == Qt::Key_Right && modified) {
    // With a disabled button nothing moves, but the key is still consumed, so the list does not
    // scroll or react to it.
    if (SpeedButtonAddSome->isEnabled()) SpeedButtonAddSome->click();
    return true;
  }
  if (aWatched == ColumnListBoxSelected && key->key() == Qt::Key_Left && modified) {
    if (SpeedButtonRemoveSome->isEnabled()) SpeedButtonRemoveSome->click();
    return true;
  }
  return TIndicatorsFrame::eventFilter(aWatched, aEvent);
}
