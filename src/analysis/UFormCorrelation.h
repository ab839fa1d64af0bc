#pragma once
// TFormCorrelation: the modal window "Correlation matrix of selected indicators". The indicator
// pages of the regression and scenario analyses hand it their selection; it shows the lower
// triangle of the correlations of the yield, the chosen indicators and the year (computed by
// TCorrelationMatrix through CORRELATION), optionally corrected for a linear or quadratic trend,
// and hides correlations whose absolute value does not exceed the filter. One instance is made at
// start-up and reached through FormCorrelation(); it holds the numerical library while it lives.
//
// The filter starts from the INI key CorrelationFilterValue. When that key holds no number, the
// window is made without the library, and every computation raises the reason.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "analysis/UCorrelationMatrix.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TGridModel;
class TGridView;
namespace platform { class QuenlibLibrary; }

class TFormCorrelation : public QDialog {
  Q_OBJECT
 public:
  explicit TFormCorrelation(QWidget* aParent = nullptr);
  ~TFormCorrelation() override;

  // --- the selection, set by the indicator pages before ShowCorrelation
  void SetNutsCode(int aValue) { FMatrix.NutsCode = aValue; }
  int NutsCode() const { return FMatrix.NutsCode; }
  void SetStatCropNo(int aValue) { FMatrix.StatCropNo = aValue; }
  int StatCropNo() const { return FMatrix.StatCropNo; }
  void SetDecade(int aValue) { FMatrix.Decade = aValue; }
  int Decade() const { return FMatrix.Decade; }
  void SetStartYear(int aValue) { FMatrix.StartYear = aValue; }
  int StartYear() const { return FMatrix.StartYear; }
  void SetEndYear(int aValue) { FMatrix.EndYear = aValue; }
  int EndYear() const { return FMatrix.EndYear; }
  void SetTargetYear(int aValue) { FMatrix.TargetYear = aValue; }
  int TargetYear() const { return FMatrix.TargetYear; }
  void SetExcludedYears(const std::string& aSource) { FMatrix.SetExcludedYears(aSource); }
  std::string GetExcludedYears() const { return FMatrix.GetExcludedYears(); }
  void SetTransformType(TTransformType aType) { FMatrix.TransformType = aType; }
  TTransformType TransformType() const { return FMatrix.TransformType; }
  void SetYearOffset(int aValue) { FMatrix.YearOffset = aValue; }
  int YearOffset() const { return FMatrix.YearOffset; }
  void SetCalibrationMode(bool aValue) { FMatrix.CalibrationMode = aValue; }
  bool CalibrationMode() const { return FMatrix.CalibrationMode; }
  // A comma list of indicator codes; a trailing comma is dropped.
  void SetIncludedIndicators(const std::string& aSource) { FMatrix.SetIncludedIndicators(aSource); }

  // The filter edit's value.
  double FilterValue() const { return FFilter; }
  // The trend correction: the trend combo's index (0 none, 1 linear, 2 quadratic); a value
  // outside 0 .. 2 is ignored.
  int Partial() const;
  void SetPartial(int aValue);
  TCorrelationMode Mode() const { return FMatrix.Mode; }

  // Scenario mode: the trend choice hidden. ResetForm: shown again, regression mode.
  void AdaptForm(TCorrelationMode aMode);
  void ResetForm();

  // Computes and shows the matrix with the trend correction aTrend; the filter applied is the
  // filter edit's (aFilterValue is what the callers pass, the edit's own value). Failures are
  // raised with their messages, the cursor restored.
  void ShowCorrelation(double aFilterValue, int aTrend);
  static std::string GetErrorMessage(int aErrNum) { return TCorrelationMatrix::GetErrorMessage(aErrNum); }

  // Shows the window modally (through the runner when one is set: tests answer the window).
  int ShowModal();
  using TModalRunner = std::function<int(TFormCorrelation& aForm)>;
  static void SetModalRunner(TModalRunner aRunner);

  // The handlers of the controls.
  void SpinButtonFilterUpClick();
  void SpinButtonFilterDownClick();
  void TimetrendComboBoxChange();
  void BitBtnOkClick();
  void BitBtnCopyClick();

  // The window's size for the matrix shown: large enough for the whole matrix, at least its first
  // size, at most aAvailable (less the window frame once shown); while shown it only grows.
  // ShowCorrelation fits it to the screen.
  void FitToMatrix(const QSize& aAvailable);

  const TCorrelationMatrix& Matrix() const { return FMatrix; }
  // The hint of a header cell: the full name of the indicator whose number it shows.
  QString HeaderHint(int aCol, int aRow) const;

  QLabel *LblActualNutsname, *LblActualCrop, *LblActualDecade, *LblActualYears, *LblActualNumObs,
      *LblActualMissing;
  QLineEdit* AdvEdtFilter;
  QWidget* SpinButtonFilter;
  QToolButton *SpinButtonFilterUp, *SpinButtonFilterDown;
  QLabel* LblCorrelationWithYear;
  QComboBox* TimetrendComboBox;
  TGridModel* GridModel;
  TGridView* AdvStringGridCorrMatrix;
  QPushButton *BitBtnCopy, *BitBtnOk;

 private:
  // The filter from the INI key CorrelationFilterValue; raises when it holds no number.
  static double IniFilterValue();
  void SetFilter(double aValue);
  void FillGrid();
  void SizeFirstRowAndColumn();

  std::unique_ptr<platform::QuenlibLibrary> FLibrary;
  std::string FCreationError;  // why the library was not loaded
  TCorrelationMatrix FMatrix;
  double FFilter = 0.0;
  int FTrend = 0;  // the trend correction of the matrix shown; the spin buttons keep it
};

// The instance made at start-up; nullptr before and after.
TFormCorrelation* FormCorrelation();
void SetFormCorrelation(TFormCorrelation* aForm);
