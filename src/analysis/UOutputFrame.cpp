/*
 * Carries the parameters of a run between the host, the array manager and the analysis pages
 * derived from this frame. The host fills the public fields and the excluded years; ShowOutput
 * then passes the selection on and turns a failure into a logged message plus one fixed exception.
 * GetModelSpec reaches the selected model through the descendant's ResultIsAvailable. The input
 * dialog runs through a replaceable function shared by all frames and leaves the check box state
 * in FAppendSettings.
 */
#include "analysis/UOutputFrame.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

#include "framework/UArrayManager.h"
#include "framework/UEntities.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"
#include "framework/UTextUtilities.h"
#include "ui/UWindowCaption.h"

namespace {

// A function-local static is created on first use, so the runner exists however early
// SetDialogRunner is called.
TOutputFrame::TDialogRunner& Runner() {
  static TOutputFrame::TDialogRunner runner;
  return runner;
}

}  // namespace

TOutputFrame::TOutputFrame(QWidget* aParent) : QWidget(aParent) {
  FExcludedYears.SetDelimiter(',');
  double offset = 0;
  // Parsed into a local first, so that text which is no number cannot disturb the default in
  // FYearOffset.
  if (TryStrToFloatFixed(TIniObject::Instance().getValue("YearOffset"), offset)) FYearOffset = offset;
}

std::string TOutputFrame::GetExcludedYears() const {
  std::string text;
  for (int i = 0; i < FExcludedYears.Count(); ++i) text += (i ? "," : "") + FExcludedYears[i];
  return text;
}

void TOutputFrame::SetExcludedYears(const std::string& aSource) {
  FExcludedYears.Clear();
  FExcludedYears.SetCommaText(aSource);
  // "1900,1995" becomes "1995", while "1900" alone is kept.
  const int none = FExcludedYears.IndexOf("1900");
  if (none >= 0 && FExcludedYears.Count() > 1) FExcludedYears.Delete(none);
}

void TOutputFrame::ShowOutput() {
  try {
    TArrayManager& arrays = TArrayManager::Instance();
    arrays.SetNutsCode(NutsCode);
    arrays.SetStatCropNo(StatCropNo);
    arrays.SetDecade(Decade);
    arrays.SetStartYear(StartYear);
    arrays.SetEndYear(EndYear);
    arrays.SetTargetYear(TargetYear);
  } catch (const std::exception& e) {
    // The cause is logged here because the exception that follows replaces its text.
    GetUserMessage().setText(e.what(), umtError);
    throw std::runtime_error("Operation initiated by the user was aborted.");
  }
}

void TOutputFrame::FillIndicatorsArray(const TStringList& aList, TIndicatorArray& IndicatorArray) {
  const TStringList& names = TArrayManager::Instance().GetIndicatorNames();
  // Codes beyond kMaxIndicators are ignored, and elements past the end of the list keep their old
  // values. A name that fails to convert ends the loop with the earlier elements already written.
  for (int i = 0; i < aList.Count() && i < kMaxIndicators; ++i) {
    TIndicator indicator;
    indicator.SetIndicatorCode(aList[i]);
    indicator.assignIndicatorName(&names);
    const std::string number = indicator.GetIndicatorName().substr(0, 2);
    long long value = 0;
    if (!TryStrToIntFixed(number, value)) throw std::runtime_error("'" + number + "' is not a valid integer value");
    // Filled from index 1: a first code whose name begins with "12" puts 12 into element 1, and
    // element 0 is left alone.
    IndicatorArray[i + 1] = static_cast<std::int32_t>(value);
  }
}

double TOutputFrame::ParseFloat(const std::string& aText) {
  double value = 0;
  if (TryStrToFloatFixed(Trim(aText), value)) return value;
  throw std::runtime_error(aText + " is not a valid floating point number!");
}

std::string TOutputFrame::GetModelSpec() {
  double prediction = 0;
  std::string anchor;
  return ResultIsAvailable(prediction, anchor) ? anchor : std::string();
}

void TOutputFrame::SetDialogRunner(TDialogRunner aRunner) { Runner() = std::move(aRunner); }

std::string TOutputFrame::WideInputBox(const std::string& ACaption, const std::string& APrompt,
                                       const std::string& ADefault, const std::string& AMode) {
  QDialog dialog(this);
  dialog.setObjectName("WideInputBox");
  dialog.setWindowTitle(QString::fromStdString(ACaption));
  KeepCaptionWhole(dialog);
  const QFontMetrics metrics(dialog.font());
  // The average letter width; positions below count in quarters of it across and eighths of the
  // font height down. Multiplying before dividing keeps the precision: w = 7 gives 164 * 7 / 4 =
  // 287.
  const int w = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  const int h = metrics.height();

  auto* prompt = new QLabel(QString::fromStdString(APrompt), &dialog);
  prompt->setWordWrap(true);
  const int promptWidth = 164 * w / 4;
  prompt->setGeometry(8 * w / 4, 8 * h / 8, promptWidth, prompt->heightForWidth(promptWidth));
  auto* edit = new QLineEdit(QString::fromStdString(ADefault), &dialog);
  edit->setObjectName("Edit");
  edit->setMaxLength(255);
  // QRect::bottom() is the last pixel row inside the rectangle, so 1 is added to reach the first
  // free row beneath it.
  edit->setGeometry(prompt->x(), prompt->geometry().bottom() + 1 + 5, 246 * w / 4, edit->sizeHint().height());
  edit->selectAll();
  int last = edit->geometry().bottom() + 1;
  QCheckBox* append = nullptr;
  if (AMode == "X") {
    append = new QCheckBox(tr("Append to current settings file"), &dialog);
    append->setChecked(true);
    append->setGeometry(edit->x(), last + 13, edit->width(), append->sizeHint().height());
    last = append->geometry().bottom() + 1;
  }
  const int buttonTop = last + 15, buttonWidth = 50 * w / 4, buttonHeight = std::max(14 * h / 8, 24);
  auto* ok = new QPushButton(tr("OK"), &dialog);
  ok->setDefault(true);
  ok->setGeometry(85 * w / 4, buttonTop, buttonWidth, buttonHeight);
  auto* cancel = new QPushButton(tr("Cancel"), &dialog);
  cancel->setGeometry(138 * w / 4, buttonTop, buttonWidth, buttonHeight);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  dialog.setFixedSize(270 * w / 4, buttonTop + buttonHeight + 13);

  const int answer = Runner() ? Runner()(dialog) : dialog.exec();
  // Escape and the window's close button leave the box as Cancel does: only OK takes the text.
  const std::string result = answer == QDialog::Accepted ? edit->text().toStdString() : "Canceled";
  // Without the check box the state of an earlier dialog is kept.
  if (append) FAppendSettings = append->isChecked();
  return result;
}
