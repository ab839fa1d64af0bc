/*
 * Runs the modal dialog that stores or removes one year's exclusion for an area and crop. The
 * caller sets mode, codes, year and yield and then calls ShowModal, which prepares the reason
 * field and starts the event loop or the installed runner. The OK button leads to BitBtnOkClick,
 * which writes through statregionexclusions and turns the number of rows touched into a message
 * and a result code.
 */
#include "app/UExcludedYearSaveForm.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "app/UStatRegionExclusions.h"
#include "framework/UEntities.h"
#include "framework/UUserMessage.h"
#include "framework/UTextUtilities.h"
#include "ui/UDialogs.h"
#include "ui/UWindowCaption.h"

namespace {

TExcludedYearSaveForm* gForm = nullptr;

TExcludedYearSaveForm::TRunner& Runner() {
  // One runner serves all instances. It is empty until SetRunner supplies one, and an empty
  // std::function tests false in ShowModal.
  static TExcludedYearSaveForm::TRunner runner;
  return runner;
}

std::string YearMessage(const char* aFormat, int aYear) {
  char text[160];
  // The format must hold exactly one %d. snprintf cuts at 159 characters; a database error text is
  // appended afterwards, so neither its length nor a percent sign in it matters here.
  std::snprintf(text, sizeof text, aFormat, aYear);
  return text;
}

}  // namespace

// Just the pointer is kept: whoever made the form owns it and has to set this back to nullptr when
// the form goes.
TExcludedYearSaveForm* ExcludedYearSaveForm() { return gForm; }
void SetExcludedYearSaveForm(TExcludedYearSaveForm* aForm) { gForm = aForm; }

void TExcludedYearSaveForm::SetRunner(TRunner aRunner) { Runner() = std::move(aRunner); }

TExcludedYearSaveForm::TExcludedYearSaveForm(QWidget* aParent) : QDialog(aParent) {
  setObjectName("ExcludedYearSaveForm");
  setWindowTitle("Save excluded year");
  auto* values = new QFrame(this);
  values->setEnabled(false);  // year and yield only display
  auto* grid = new QGridLayout(values);
  AdvEditYear = new QLineEdit(values);
  AdvEditYear->setObjectName("AdvEditYear");
  AdvEditYield = new QLineEdit(values);
  AdvEditYield->setObjectName("AdvEditYield");
  for (QLineEdit* edit : {AdvEditYear, AdvEditYield}) edit->setAlignment(Qt::AlignRight);
  grid->addWidget(new QLabel("Year:", values), 0, 0);
  grid->addWidget(AdvEditYear, 0, 1);
  grid->addWidget(new QLabel("Yield:", values), 1, 0);
  grid->addWidget(AdvEditYield, 1, 1);
  grid->setContentsMargins(0, 0, 0, 0);

  edtReason = new QLineEdit(this);
  edtReason->setObjectName("edtReason");
  edtReason->setMinimumWidth(320);
  // Lets eventFilter see the keys typed into the reason, which start the length timer.
  edtReason->installEventFilter(this);
  auto* reasonLabel = new QLabel("&Reason:", this);
  reasonLabel->setBuddy(edtReason);

  BitBtnOk = new QPushButton("Save", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setDefault(true);
  BitBtnCancel = new QPushButton("Cancel", this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  connect(BitBtnOk, &QPushButton::clicked, this, [this] { BitBtnOkClick(); });
  // The button answers 2, while Escape goes through QDialog::reject and answers 0, so a caller
  // that looks for kCancel alone misses Escape.
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(kCancel); });

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtnCancel);
  buttons->addWidget(BitBtnOk);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(values);
  layout->addWidget(reasonLabel);
  layout->addWidget(edtReason);
  layout->addLayout(buttons);
  // Has to follow the creation of the buttons and the reason field, because it writes to them.
  SetSaveMode(smSave);
}

void TExcludedYearSaveForm::SetSaveMode(TSaveMode aValue) {
  FSaveMode = aValue;
  // Every mode other than smSave gets the remove texts and a locked reason.
  const bool save = aValue == smSave;
  setWindowTitle(save ? "Save year exclusion to database" : "Remove year exclusion from database");
  KeepCaptionWhole(*this);
  BitBtnOk->setText(save ? "Save" : "Remove");
  edtReason->setEnabled(save);
}

void TExcludedYearSaveForm::SetYear(int aValue) {
  FYear = aValue;
  AdvEditYear->setText(QString::number(aValue));
}

void TExcludedYearSaveForm::SetYield(float aValue) {
  FYield = aValue;
  AdvEditYield->setText(QString::number(aValue, 'f', 3));
}

std::string TExcludedYearSaveForm::GetReason() const { return edtReason->text().toStdString(); }
void TExcludedYearSaveForm::SetReason(const std::string& aValue) { edtReason->setText(QString::fromStdString(aValue)); }

void TExcludedYearSaveForm::Prepare() {
  // In save mode each showing starts with an empty reason. In the other modes a reason set by the
  // caller beforehand stays visible.
  if (FSaveMode == smSave) edtReason->clear();
  setResult(0);
}

void TExcludedYearSaveForm::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  edtReason->setFocus();
}

int TExcludedYearSaveForm::ShowModal() {
  Prepare();
  if (Runner()) return Runner()(*this);
  return exec();
}

bool TExcludedYearSaveForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Starting the timer only while it is idle keeps steady typing from restarting the interval and
  // putting off the check.
  if (aWatched == edtReason && aEvent->type() == QEvent::KeyPress && !Timer1->isActive()) Timer1->start();
  return QDialog::eventFilter(aWatched, aEvent);
}

void TExcludedYearSaveForm::Timer1Timer() {
  if (edtReason->text().size() > statregionexclusions::kMaxReasonLength) {
    // A reason of 130 characters loses its last 2.
    edtReason->setText(edtReason->text().left(statregionexclusions::kMaxReasonLength));
    QApplication::beep();
  }
}

void TExcludedYearSaveForm::BitBtnOkClick() {
  if (FSaveMode == smNone) return;
  TStatRegionExclusion exclusion;
  exclusion.SetNutsCode(NutsCode);
  exclusion.SetStatCropNo(StatCropNo);
  exclusion.SetYear(FYear);
  // What reaches the table is the trimmed reason within the column's 128 characters, also when
  // OK comes before the timer has cut it.
  exclusion.SetReason(QString::fromStdString(Trim(GetReason())).left(statregionexclusions::kMaxReasonLength).toStdString());
  const bool save = FSaveMode == smSave;
  // Tested after trimming, so blanks alone count as empty. A removal needs no reason.
  if (save && exclusion.GetReason().empty()) {
    ShowError("Reason cannot be empty!");
    return;
  }
  long long rows = 0;
  try {
    rows = save ? statregionexclusions::Store(exclusion) : statregionexclusions::Remove(exclusion);
  } catch (const std::exception& e) {
    GetUserMessage().setText(YearMessage(save ? "Exclusion of year %d could not be saved to the database: "
                                              : "Exclusion of year %d could not be removed from the database: ",
                                         FYear) + e.what(),
                             umtError);
    done(kFailed);
    return;
  }
  // A write can succeed without touching a row, for instance when the year to remove is not
  // stored. That ends with kFailed just like an exception.
  if (rows < 1) {
    GetUserMessage().setText(YearMessage(save ? "Exclusion of year %d was not saved to the database: no row was written."
                                              : "Exclusion of year %d was not removed from the database: it is not stored there.",
                                         FYear),
                             umtError);
    done(kFailed);
    return;
  }
  GetUserMessage().setText(YearMessage(save ? "Exclusion of year %d was saved successfully to the database."
                                            : "Exclusion of year %d was removed successfully from the database.",
                                       FYear),
                           umtInfo);
  done(kOk);
}
