#pragma once
// TOutputFrame: the abstract "Output" sub-page of every analysis frame. It holds the run
// parameters the host writes before the output step, hands the selection to the array manager,
// turns indicator codes into the library's indicator numbers, names the selected model and offers
// a text-input dialog with an optional "Append to current settings file" check box.

#include <QWidget>
#include <functional>
#include <string>

#include "framework/UModelHelpers.h"
#include "framework/UStringList.h"

class QDialog;

class TOutputFrame : public QWidget {
  Q_OBJECT
 public:
  // YearOffset from the INI key of that name ('.' as decimal separator), 1965 when absent or no
  // number.
  explicit TOutputFrame(QWidget* aParent = nullptr);

  // --- for the descendants
  // The residual mean square of the full model of the last run.
  virtual double GetResidualMeanSquareFull() = 0;
  // Empties the page and forgets the last run.
  virtual void Reset() = 0;
  // True when a model is selected; then its prediction for the target year (the missing value in
  // calibration mode) and its link text (at most 255 characters). Neither is written otherwise.
  virtual bool ResultIsAvailable(double& Prediction, std::string& Anchor) = 0;
  // Runs the analysis and shows its results; descendants call the base first, which hands the
  // selection to the array manager. A failure goes to the user-message sink as an error and ends
  // with "Operation initiated by the user was aborted.".
  virtual void ShowOutput();

  int NutsCode = 0, StatCropNo = 0, Decade = 0, StartYear = 0, EndYear = 0, TargetYear = 0;
  std::string GetExcludedYears() const;
  // Takes the years of aSource; "1900" goes when other years are there.
  void SetExcludedYears(const std::string& aSource);
  TTransformType TransformType() const { return FTransformType; }
  void SetTransformType(TTransformType aValue) { FTransformType = aValue; }
  double YearOffset() const { return FYearOffset; }
  void SetYearOffset(double aValue) { FYearOffset = aValue; }
  int Timetrend() const { return FTimetrend; }
  void SetTimetrend(int aValue) { FTimetrend = aValue; }
  void SetDebugLevel(int aValue) { FDebugLevel = aValue; }
  bool AppendSettings() const { return FAppendSettings; }
  bool CalibrationMode = false;

  // For each code of aList, in order, the indicator's number (the first two characters of its
  // name) into the next element of IndicatorArray; a name that does not begin with a number
  // raises the conversion error.
  static void FillIndicatorsArray(const TStringList& aList, TIndicatorArray& IndicatorArray);
  // The trimmed text as a number with '.'; else raises aText + " is not a valid floating point
  // number!".
  static double ParseFloat(const std::string& aText);
  // The link text of the selected model; empty when none is selected.
  std::string GetModelSpec();
  // A dialog asking for one line of text: OK answers the text; Cancel, Escape and the window's
  // close button answer "Canceled". Mode "X" adds "Append to current settings file" (ticked),
  // whose state becomes AppendSettings however the dialog is left.
  std::string WideInputBox(const std::string& ACaption, const std::string& APrompt,
                           const std::string& ADefault, const std::string& AMode);
  // Test seam: how the input dialog is run (by default its exec()); the answer is its result
  // (QDialog::Accepted for OK; anything else, Cancel or a close, is cancelled).
  using TDialogRunner = std::function<int(QDialog& aDialog)>;
  static void SetDialogRunner(TDialogRunner aRunner);

 protected:
  double FResidualMeanSquareFull = MissingValue;
  int FDebugLevel = 0;

 private:
  TStringList FExcludedYears;
  TTransformType FTransformType = tfNone;
  double FYearOffset = 1965;
  int FTimetrend = 0;
  bool FAppendSettings = false;
};
