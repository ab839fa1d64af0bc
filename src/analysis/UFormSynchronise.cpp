/*
 * Asks the analyst what to do about missing values and turns the reply into one of three answers.
 * Each button ends the dialog through done with its TAnswer value, and exec hands that number back
 * to Ask. An installed answerer takes the place of the whole dialog, so Ask then sends the
 * data-analysis message itself for a No.
 */
#include "analysis/UFormSynchronise.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"
#include "ui/UWindowCaption.h"

namespace {

// The function-local static is built on first use, so SetAnswerer works whatever the order in
// which other static objects are initialised. An empty function means that the real dialog is
// shown.
std::function<TFormSynchronise::TAnswer()>& Answerer() {
  static std::function<TFormSynchronise::TAnswer()> answerer;
  return answerer;
}

void BackToDataAnalysis(QObject* aSender) { SendToMainWindow(UM_ShowDataAnalysis, aSender); }

}  // namespace

TFormSynchronise::TFormSynchronise(QWidget* aParent) : QDialog(aParent) {
  setObjectName("FormSynchronise");
  setWindowTitle("Synchronise?");
  KeepCaptionWhole(*this);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* picture = new QLabel(this);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  top->addWidget(picture, 0, Qt::AlignTop);
  auto* text = new QLabel(
      "At least one of the indicators you want to include has one or more missing values for the selected years. \n"
      "It is impossible to continue the analysis, unless the years will be excluded for which there are no data.\n"
      "You can go back to the data analysis tab and exclude more years there yourself first, or have more \n"
      "years excluded and the data analysis tab and the time trend synchronised automatically at the same time.\n"
      "Of course you can also cancel your action. Please indicate what you want to do.",
      this);
  top->addWidget(text, 1);
  layout->addLayout(top);
  auto* buttons = new QHBoxLayout;
  auto* back = new QPushButton("Back to data analysis tab", this);
  back->setObjectName("BitBtnBack");
  auto* synch = new QPushButton("Synchronise the time trend", this);
  synch->setObjectName("BitBtnSynch");
  synch->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("BitBtnCancel");
  buttons->addStretch();
  for (QPushButton* b : {back, synch, cancel}) buttons->addWidget(b);
  layout->addLayout(buttons);
  ConnectGuarded(back, &QPushButton::clicked, this, [this] {
    BackToDataAnalysis(this);
    done(saNo);
  });
  ConnectGuarded(synch, &QPushButton::clicked, this, [this] { done(saYes); });
  ConnectGuarded(cancel, &QPushButton::clicked, this, [this] { done(saCancel); });
}

void TFormSynchronise::SetAnswerer(std::function<TAnswer()> aAnswerer) { Answerer() = std::move(aAnswerer); }

TFormSynchronise::TAnswer TFormSynchronise::Ask(QWidget* aParent) {
  if (Answerer()) {
    const TAnswer answer = Answerer()();
    // No dialog exists on this path, so aParent is passed as the sender instead of the dialog.
    if (answer == saNo) BackToDataAnalysis(aParent);
    return answer;
  }
  TFormSynchronise dialog(aParent);
  const int result = dialog.exec();
  // Escape or the title bar's close button makes exec return 0, which is no TAnswer value. The
  // mapping turns it, like everything but 1 and 2, into saCancel, so callers can switch on the
  // enum.
  return result == saYes ? saYes : (result == saNo ? saNo : saCancel);
}
