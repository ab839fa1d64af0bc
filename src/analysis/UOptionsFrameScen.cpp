/*
 * Builds a form of five number edits with spin buttons and one On/Off choice, and turns its text
 * into typed values for callers. The edits themselves hold the state: getters parse the text on
 * every call and setters format into it. Input by the analyst passes through Changed, which marks
 * the page dirty and emits the signal, while setters called from code do neither. ResetPanels
 * reloads four numbers from the INI file, whereas Activate and SaveState exchange the cut-off and
 * its optimisation with the preference file.
 */
#include "analysis/UOptionsFrameScen.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "framework/UCookieTool.h"
#include "framework/UFixedFormat.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/UStringList.h"
#include "framework/UTextUtilities.h"
#include "ui/UGuardedSlot.h"

namespace {

constexpr const char* kSection = "OptionsFrameScen";
// Infinity lets SpinStep compare and clamp without a special case for a missing upper stop.
constexpr double kNoStop = std::numeric_limits<double>::infinity();

// Null means that no preferences apply, so callers must test the result before using it.
std::unique_ptr<TCookieTool> RelevantCookie() {
  auto cookie = std::make_unique<TCookieTool>(TCookieTool::getIniDir() + "Cookie.ini");
  if (!cookie->HasFile() || !cookie->isRelevant()) return nullptr;
  return cookie;
}

// An INI default: absent keeps aCurrent, present must be a number (an integer when aInteger).
double IniDefault(const char* aKey, bool aInteger, double aCurrent) {
  const std::string text = Trim(TIniObject::Instance().getValue(aKey));
  if (text.empty()) return aCurrent;
  if (aInteger) {
    long long value = 0;
    if (!TryStrToIntFixed(text, value)) throw std::runtime_error("'" + text + "' is not a valid integer value");
    return static_cast<double>(value);
  }
  double value = 0;
  if (!TryStrToFloatFixed(text, value)) throw std::runtime_error("'" + text + "' is not a valid floating point value");
  return value;
}

// aStored tells a stored score of 0 from no score at all, since both return 0. Text that is no
// number raises, which also ends the caller's work.
double StoredScore(const TCookieTool& aCookie, bool& aStored) {
  const std::string text = Trim(aCookie.getSetting(kSection, "CutoffScore"));
  aStored = !text.empty();
  if (!aStored) return 0;
  double value = 0;
  if (!TryStrToFloatFixed(text, value)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return value;
}

}  // namespace

TOptionsFrameScen::TOptionsFrameScen(QWidget* aParent)
    : TOptionsFrame(aParent),
      GrpBoxParameters(new QGroupBox("Parameters", this)),
      CbOptimiseCutoff(new QComboBox(this)),
      BitBtnNext(new QPushButton("Next", this)) {
  GrpBoxParameters->setObjectName("GrpBoxParameters");
  CbOptimiseCutoff->setObjectName("CbOptimiseCutoff");
  BitBtnNext->setObjectName("BitBtnNext");
  CbOptimiseCutoff->addItems({"Off", "On"});
  CbOptimiseCutoff->setCurrentIndex(1);

  // The grid must be installed on the group box before the first AddRow, which fetches it back
  // through layout().
  auto* grid = new QGridLayout(GrpBoxParameters);
  AdvEditMinNumPComps = AddRow(0, "Min. number of principal components to process:", "AdvEditMinNumPComps", "2", 0, 1,
                               1, kNoStop);
  AdvEditMinPercOfVar = AddRow(1, "Minimum percentage of variance:", "AdvEditMinPercOfVar", "9000.0", 1, 1, 0.1, 100);
  AdvEditCutoffScore1 = AddRow(2, "Cutoff score distance:", "AdvEditCutoffScore1", "10000.00", 2, 0.25, 0, kNoStop);
  auto* optimise = new QLabel("Cutoff score optimisation:", GrpBoxParameters);
  optimise->setBuddy(CbOptimiseCutoff);
  grid->addWidget(optimise, 3, 0);
  grid->addWidget(CbOptimiseCutoff, 3, 1);
  AdvEditMinNumSimYears = AddRow(4, "Minimum number of similar years:", "AdvEditMinNumSimYears", "2", 0, 1, 1, kNoStop);
  AdvEditMinN = AddRow(5, "Minimum number of observations:", "AdvEditMinN", "10", 0, 1, 1, kNoStop);
  // Column 3 holds nothing and takes the spare width, keeping captions, edits and spin buttons
  // together on the left.
  grid->setColumnStretch(3, 1);
  // Matches the initial "On" choice, because a score is entered by hand only without optimisation.
  AdvEditCutoffScore1->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GrpBoxParameters);
  layout->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(BitBtnNext);
  layout->addLayout(bottom);

  // The activated signal comes only from a choice by the user, so SetCutoffOpt has to update the
  // edit's enabled state itself.
  ConnectGuarded(CbOptimiseCutoff, &QComboBox::activated, this, [this] {
    AdvEditCutoffScore1->setEnabled(CbOptimiseCutoff->currentIndex() != 1);
    Changed();
  });
}

QLineEdit* TOptionsFrameScen::AddRow(int aRow, const QString& aCaption, const char* aName, const QString& aDesign,
                                     int aDecimals, double aStep, double aLow, double aHigh) {
  auto* grid = static_cast<QGridLayout*>(GrpBoxParameters->layout());
  auto* edit = new QLineEdit(aDesign, GrpBoxParameters);
  edit->setObjectName(aName);
  edit->setAlignment(Qt::AlignRight);
  edit->setMaximumWidth(90);
  // The validator needs a finite top, so an infinite stop becomes 1e12 here, while the spin
  // buttons keep the real infinity.
  auto* validator = new QDoubleValidator(aLow, std::isinf(aHigh) ? 1e12 : aHigh, aDecimals, edit);
  // The C locale makes the decimal separator a point whatever the system's regional settings.
  validator->setLocale(QLocale::c());
  validator->setNotation(QDoubleValidator::StandardNotation);
  edit->setValidator(validator);
  auto* label = new QLabel(aCaption, GrpBoxParameters);
  label->setBuddy(edit);
  auto* up = new QToolButton(GrpBoxParameters);
  up->setObjectName(QString(aName) + "Up");
  up->setArrowType(Qt::UpArrow);
  auto* down = new QToolButton(GrpBoxParameters);
  down->setObjectName(QString(aName) + "Down");
  down->setArrowType(Qt::DownArrow);
  auto* spins = new QHBoxLayout;
  spins->setSpacing(0);
  spins->addWidget(up);
  spins->addWidget(down);
  grid->addWidget(label, aRow, 0);
  grid->addWidget(edit, aRow, 1);
  grid->addLayout(spins, aRow, 2);
  // The lambdas copy this structure, so it stays valid after AddRow returns.
  const TSpinEdit spin{edit, aDecimals, aStep, aLow, aHigh};
  ConnectGuarded(up, &QToolButton::clicked, this, [this, spin] { Spin(spin, true); });
  ConnectGuarded(down, &QToolButton::clicked, this, [this, spin] { Spin(spin, false); });
  // textEdited is not emitted by setText, so values shown from code do not count as changes by the
  // analyst.
  ConnectGuarded(edit, &QLineEdit::textEdited, this, [this] { Changed(); });
  return edit;
}

// The dirty flag lets the next ResetPanels put the INI values back over the edits. It is set
// before the signal, so a connected slot already sees it.
void TOptionsFrameScen::Changed() {
  FDirty = true;
  emit OptionChanged();
}

// With step 1 and stops 0.1 and 100, 99.5 goes up to 100 and a further press is refused; 0.5 goes
// down to 0.1, not to -0.5. On refusal aResult is left untouched.
bool TOptionsFrameScen::SpinStep(double aValue, double aStep, bool aUp, double aLowStop, double aHighStop,
                                 double& aResult) {
  if (aUp) {
    if (aValue >= aHighStop) return false;
    aResult = std::min(aValue + aStep, aHighStop);
  } else {
    if (aValue <= aLowStop) return false;
    aResult = std::max(aValue - aStep, aLowStop);
  }
  return true;
}

void TOptionsFrameScen::Spin(const TSpinEdit& aSpin, bool aUp) {
  double value = 0;
  if (!SpinStep(Read(aSpin.Edit), aSpin.Step, aUp, aSpin.Low, aSpin.High, value)) {
    QApplication::beep();
    return;
  }
  Show(aSpin.Edit, value, aSpin.Decimals);
  // Show raises no edit signal, so the change has to be reported here.
  Changed();
}

void TOptionsFrameScen::Show(QLineEdit* aEdit, double aValue, int aDecimals) {
  aEdit->setText(QString::fromStdString(FormatFixed(aValue, 0, aDecimals)));
}

// Blank or unreadable text counts as 0. In a row with low stop 1 and step 1, an empty edit
// therefore spins up to 1, and pressing down only beeps.
double TOptionsFrameScen::Read(const QLineEdit* aEdit) {
  double value = 0;
  return TryStrToFloatFixed(Trim(aEdit->text().toStdString()), value) ? value : 0;
}

int TOptionsFrameScen::MinPCompCount() const { return static_cast<int>(std::lround(Read(AdvEditMinNumPComps))); }
void TOptionsFrameScen::SetMinPCompCount(int aValue) { Show(AdvEditMinNumPComps, aValue, 0); }
// An edit showing 95.0 gives 0.95. The setter keeps one decimal of the percentage, so 0.1234 is
// shown as 12.3 and reads back as 0.123.
double TOptionsFrameScen::MinExplVariance() const { return Read(AdvEditMinPercOfVar) / 100; }
void TOptionsFrameScen::SetMinExplVariance(double aValue) { Show(AdvEditMinPercOfVar, aValue * 100, 1); }
double TOptionsFrameScen::CutoffD1() const { return Read(AdvEditCutoffScore1); }
void TOptionsFrameScen::SetCutoffD1(double aValue) { Show(AdvEditCutoffScore1, aValue, 2); }
int TOptionsFrameScen::MinSimYears() const { return static_cast<int>(std::lround(Read(AdvEditMinNumSimYears))); }
void TOptionsFrameScen::SetMinSimYears(int aValue) { Show(AdvEditMinNumSimYears, aValue, 0); }
int TOptionsFrameScen::MinObs() const { return static_cast<int>(std::lround(Read(AdvEditMinN))); }
void TOptionsFrameScen::SetMinObs(int aValue) { Show(AdvEditMinN, aValue, 0); }

void TOptionsFrameScen::SetCutoffOpt(bool aValue) {
  CbOptimiseCutoff->setCurrentIndex(aValue ? 1 : 0);
  AdvEditCutoffScore1->setEnabled(!aValue);
}

void TOptionsFrameScen::ResetPanels() {
  if (!FDirty) return;
  try {
    SetMinPCompCount(static_cast<int>(IniDefault("MinNumPComps", true, MinPCompCount())));
    // The INI value is already a percentage, so it goes straight to the edit, bypassing the setter
    // that multiplies by 100.
    Show(AdvEditMinPercOfVar, IniDefault("MinPercOfVar", false, Read(AdvEditMinPercOfVar)), 1);
    SetMinSimYears(static_cast<int>(IniDefault("MinNumSimYears", true, MinSimYears())));
    SetMinObs(static_cast<int>(IniDefault("MinN", true, MinObs())));
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
  // Cleared only after all four values are read: if one raises, the page stays dirty and the next
  // call tries again, though rows set before the failure keep their new values.
  FDirty = false;
}

void TOptionsFrameScen::RetrieveState(double& aCutoffScore, bool& aCutoffOpt) const {
  const std::unique_ptr<TCookieTool> cookie = RelevantCookie();
  if (!cookie) return;
  bool stored = false;
  const double score = StoredScore(*cookie, stored);
  if (stored) aCutoffScore = score;
  // Unlike the score, the optimisation has no "not stored" case: anything other than "Y" switches
  // it off.
  aCutoffOpt = cookie->getSetting(kSection, "CutoffOptimisation") == "Y";
}

void TOptionsFrameScen::Activate() {
  // The page's present values go in as the starting point, so whatever RetrieveState leaves alone
  // is simply shown again.
  double score = CutoffD1();
  bool optimise = CutoffOpt();
  RetrieveState(score, optimise);
  SetCutoffD1(score);
  SetCutoffOpt(optimise);
}

void TOptionsFrameScen::SaveState() {
  const std::unique_ptr<TCookieTool> cookie = RelevantCookie();
  if (!cookie) return;
  bool stored = false;
  const double score = StoredScore(*cookie, stored);
  const bool optimise = cookie->getSetting(kSection, "CutoffOptimisation") == "Y";
  // Without a stored score the file is written even if the page shows 0. The tolerance keeps tiny
  // differences from text conversion from counting as a change.
  if (stored && std::fabs(score - CutoffD1()) < 1e-7 && optimise == CutoffOpt()) return;
  TStringList values;
  values.Add("CutoffScore=" + FloatToStrGeneral(CutoffD1()));
  values.Add(std::string("CutoffOptimisation=") + (CutoffOpt() ? "Y" : "N"));
  cookie->updateFile(kSection, &values);
}
