/*
 * Edits three whole numbers and keeps them consistent while the user steps or types. The text of
 * the edits is the only store of the values: the getters parse it and the setters write it. Spin
 * steps check the limits before they write, whereas typed text is corrected by KeepRules when the
 * edit is left. Typing and accepted steps set FDirty; the public setters do not, and they check
 * only the lower limit of 3, not the numbers against each other.
 */
#include "analysis/UOptionsFrameMavg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "ui/UGuardedSlot.h"

namespace {

constexpr int kLeast = 3;

QLineEdit* NumberEdit(QWidget* aParent, const char* aName) {
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(aName);
  edit->setAlignment(Qt::AlignRight);
  // Zero digits must match too: QLineEdit emits editingFinished only for acceptable text, and
  // KeepRules needs that signal to replace an emptied edit.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), edit));
  edit->setMaximumWidth(60);
  return edit;
}

QToolButton* Spin(QWidget* aParent, const char* aName, bool aUp) {
  auto* button = new QToolButton(aParent);
  button->setObjectName(aName);
  button->setArrowType(aUp ? Qt::UpArrow : Qt::DownArrow);
  button->setAutoRaise(true);
  button->setFixedSize(18, 12);
  return button;
}

QWidget* WithSpin(QWidget* aParent, QLineEdit* aEdit, QToolButton* aUp, QToolButton* aDown) {
  auto* box = new QWidget(aParent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  row->addWidget(aEdit);
  auto* spin = new QVBoxLayout;
  spin->setSpacing(0);
  spin->addWidget(aUp);
  spin->addWidget(aDown);
  row->addLayout(spin);
  row->addStretch(1);
  return box;
}

}  // namespace

TOptionsFrameMavg::TOptionsFrameMavg(QWidget* aParent)
    : TOptionsFrame(aParent),
      GrpBoxParameters(new QGroupBox(this)),
      AdvEditWindowsSize(NumberEdit(this, "AdvEditWindowsSize")),
      AdvEditMinNumYearsWithData(NumberEdit(this, "AdvEditMinNumYearsWithData")),
      AdvEditMinimumNumWindows(NumberEdit(this, "AdvEditMinimumNumWindows")),
      SpinWindowSizeUp(Spin(this, "SpinWindowSizeUp", true)),
      SpinWindowSizeDown(Spin(this, "SpinWindowSizeDown", false)),
      SpinMinNumYearsWithDataUp(Spin(this, "SpinMinNumYearsWithDataUp", true)),
      SpinMinNumYearsWithDataDown(Spin(this, "SpinMinNumYearsWithDataDown", false)),
      SpinMinimumNumWindowsUp(Spin(this, "SpinMinimumNumWindowsUp", true)),
      SpinMinimumNumWindowsDown(Spin(this, "SpinMinimumNumWindowsDown", false)),
      LblMovingAverageType(new QLabel("Moving average approach:", this)),
      rbSimpleMovingAverage(new QRadioButton("Simple Moving Average", this)),
      BitBtnNext(new QPushButton("Next", this)),
      FBeep([] { QApplication::beep(); }) {
  GrpBoxParameters->setObjectName("GrpBoxParameters");
  LblMovingAverageType->setObjectName("LblMovingAverageType");
  rbSimpleMovingAverage->setObjectName("rbSimpleMovingAverage");
  BitBtnNext->setObjectName("BitBtnNext");
  rbSimpleMovingAverage->setChecked(true);
  LblMovingAverageType->hide();
  rbSimpleMovingAverage->hide();

  long long size = 0;
  // A number below 3 is refused like an unreadable one and leaves the member's initial 5: 2 gives
  // 5, 8 gives 8.
  if (TryStrToIntFixed(TIniObject::Instance().getValue("RecentYearsWindowSize"), size) && size >= kLeast)
    FDefaultWindowSize = static_cast<int>(size);

  auto* grid = new QGridLayout(GrpBoxParameters);
  const auto row = [&](int aRow, const char* aLabel, QLineEdit* aEdit, QToolButton* aUp, QToolButton* aDown) {
    auto* label = new QLabel(aLabel, GrpBoxParameters);
    label->setBuddy(aEdit);
    grid->addWidget(label, aRow, 0);
    grid->addWidget(WithSpin(GrpBoxParameters, aEdit, aUp, aDown), aRow, 1);
  };
  row(0, "Window size:", AdvEditWindowsSize, SpinWindowSizeUp, SpinWindowSizeDown);
  row(1, "Minimum number of years with data in a window:", AdvEditMinNumYearsWithData, SpinMinNumYearsWithDataUp,
      SpinMinNumYearsWithDataDown);
  row(2, "Minimum number of windows:", AdvEditMinimumNumWindows, SpinMinimumNumWindowsUp, SpinMinimumNumWindowsDown);
  grid->setColumnStretch(2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GrpBoxParameters);
  layout->addWidget(LblMovingAverageType);
  layout->addWidget(rbSimpleMovingAverage);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnNext);
  layout->addLayout(buttons);

  const auto wire = [this](QToolButton* aButton, bool (TOptionsFrameMavg::*aStep)()) {
    // The step's result is not looked at, so OptionStepped is emitted even after a refused step.
    ConnectGuarded(aButton, &QToolButton::clicked, this, [this, aStep] {
      (this->*aStep)();
      emit OptionStepped();
    });
  };
  wire(SpinWindowSizeUp, &TOptionsFrameMavg::WindowSizeUp);
  wire(SpinWindowSizeDown, &TOptionsFrameMavg::WindowSizeDown);
  wire(SpinMinNumYearsWithDataUp, &TOptionsFrameMavg::MinNumYearsWithDataUp);
  wire(SpinMinNumYearsWithDataDown, &TOptionsFrameMavg::MinNumYearsWithDataDown);
  wire(SpinMinimumNumWindowsUp, &TOptionsFrameMavg::MinNumWindowsUp);
  wire(SpinMinimumNumWindowsDown, &TOptionsFrameMavg::MinNumWindowsDown);

  for (QLineEdit* edit : {AdvEditWindowsSize, AdvEditMinNumYearsWithData, AdvEditMinimumNumWindows}) {
    // textEdited reports the user's typing and not setText, so Put can write an edit without
    // marking the page dirty.
    ConnectGuarded(edit, &QLineEdit::textEdited, this, [this] {
      FDirty = true;
      emit OptionStepped();
    });
    ConnectGuarded(edit, &QLineEdit::editingFinished, this, [this, edit] { KeepRules(edit); });
  }

  // FDirty stays true here, so the first ResetPanels still runs.
  Put(AdvEditWindowsSize, FDefaultWindowSize);
  Put(AdvEditMinNumYearsWithData, kLeast);
  Put(AdvEditMinimumNumWindows, kLeast);
}

// Corrects one edit after typing, measuring it against the other, which is left alone. With 4
// years required, a typed window of 2 becomes 3 and then 4; with a window of 5, 9 typed years
// become 5.
void TOptionsFrameMavg::KeepRules(QLineEdit* aEdited) {
  const int typed = Value(aEdited);
  int value = std::max(typed, kLeast);
  if (aEdited == AdvEditWindowsSize) value = std::max(value, MinNumYearsWithData());
  if (aEdited == AdvEditMinNumYearsWithData) value = std::min(value, WindowSize());
  // An emptied edit reads as 3, which can equal the corrected value, so emptiness is tested apart
  // to give the beep.
  const bool broken = value != typed || aEdited->text().trimmed().isEmpty();
  // Compares texts, not numbers: "007" is rewritten as "7" without a beep.
  if (aEdited->text() != QString::number(value)) Put(aEdited, value);
  if (broken) Refuse();
}

// Text that does not parse counts as 3, so the getters return a usable number even while an edit
// is empty.
int TOptionsFrameMavg::Value(const QLineEdit* aEdit) {
  long long value = 0;
  return TryStrToIntFixed(aEdit->text().trimmed().toStdString(), value) ? static_cast<int>(value) : kLeast;
}

void TOptionsFrameMavg::Put(QLineEdit* aEdit, int aValue) { aEdit->setText(QString::number(aValue)); }

int TOptionsFrameMavg::WindowSize() const { return Value(AdvEditWindowsSize); }
int TOptionsFrameMavg::MinNumYearsWithData() const { return Value(AdvEditMinNumYearsWithData); }
int TOptionsFrameMavg::MinNumWindows() const { return Value(AdvEditMinimumNumWindows); }

void TOptionsFrameMavg::SetWindowSize(int aValue) {
  if (aValue >= kLeast) Put(AdvEditWindowsSize, aValue);
}
void TOptionsFrameMavg::SetMinNumYearsWithData(int aValue) {
  if (aValue >= kLeast) Put(AdvEditMinNumYearsWithData, aValue);
}
void TOptionsFrameMavg::SetMinNumWindows(int aValue) {
  if (aValue >= kLeast) Put(AdvEditMinimumNumWindows, aValue);
}

void TOptionsFrameMavg::ResetPanels() {
  if (!FDirty) return;
  Put(AdvEditWindowsSize, FDefaultWindowSize);
  Put(AdvEditMinNumYearsWithData, kLeast);
  Put(AdvEditMinimumNumWindows, kLeast);
  FDirty = false;
}

void TOptionsFrameMavg::SetCalibrationMode(bool) { QApplication::processEvents(); }

// Returns false so that a refused step can beep and report in one statement. An empty FBeep makes
// it silent.
bool TOptionsFrameMavg::Refuse() {
  if (FBeep) FBeep();
  return false;
}

bool TOptionsFrameMavg::WindowSizeUp() {
  // No upper limit applies, and a larger window cannot break the rule on years with data.
  Put(AdvEditWindowsSize, WindowSize() + 1);
  FDirty = true;
  return true;
}

bool TOptionsFrameMavg::WindowSizeDown() {
  // The size must stay at or above both limits after the step: at 5 with 4 years required, one
  // step to 4 is accepted and the next is refused.
  if (WindowSize() <= kLeast || WindowSize() <= MinNumYearsWithData()) return Refuse();
  Put(AdvEditWindowsSize, WindowSize() - 1);
  FDirty = true;
  return true;
}

bool TOptionsFrameMavg::MinNumYearsWithDataUp() {
  FDirty = true;
  // A window of 5 lets the number rise from 4 to 5 and no further.
  if (MinNumYearsWithData() >= WindowSize()) return Refuse();
  Put(AdvEditMinNumYearsWithData, MinNumYearsWithData() + 1);
  return true;
}

bool TOptionsFrameMavg::MinNumYearsWithDataDown() {
  // Lowering needs no look at the window size, since it only widens the gap.
  if (MinNumYearsWithData() <= kLeast) return Refuse();
  Put(AdvEditMinNumYearsWithData, MinNumYearsWithData() - 1);
  FDirty = true;
  return true;
}

bool TOptionsFrameMavg::MinNumWindowsUp() {
  // This number is not tied to the other two, so it has a lower limit only.
  Put(AdvEditMinimumNumWindows, MinNumWindows() + 1);
  FDirty = true;
  return true;
}

bool TOptionsFrameMavg::MinNumWindowsDown() {
  if (MinNumWindows() <= kLeast) return Refuse();
  Put(AdvEditMinimumNumWindows, MinNumWindows() - 1);
  FDirty = true;
  return true;
}
