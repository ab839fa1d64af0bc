#pragma once
// TOptionsFrameMavg: the "Options" sub-page of the moving-average analysis: the window size, the
// least number of years with data in a window and the least number of windows, each changed by
// its spin buttons within the rules below (a refused step beeps). The window size starts at the
// INI key RecentYearsWindowSize (5 when absent or no number), the other two at 3; while the page
// is dirty the next ResetPanels takes these defaults again.
//
// Rules: no value below 3; the window size never below the least number of years with data, and
// that number never above the window size. A typed value (digits only) that breaks a rule is put
// to the nearest value the rules allow when the edit is left, with a beep.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <functional>

#include "analysis/UOptionsFrame.h"

class TOptionsFrameMavg : public TOptionsFrame {
  Q_OBJECT
 public:
  explicit TOptionsFrameMavg(QWidget* aParent = nullptr);

  void ResetPanels() override;
  // Lets pending window messages through; the moving average has no calibration mode.
  void SetCalibrationMode(bool aValue) override;
  void SetDirty(bool aValue) { FDirty = aValue; }

  int WindowSize() const;
  int MinNumYearsWithData() const;
  int MinNumWindows() const;
  // A value below 3 is ignored.
  void SetWindowSize(int aValue);
  void SetMinNumYearsWithData(int aValue);
  void SetMinNumWindows(int aValue);
  int DefaultWindowSize() const { return FDefaultWindowSize; }

  // The spin steps; false (after the beep) when the rules refuse the step.
  bool WindowSizeUp();
  bool WindowSizeDown();
  bool MinNumYearsWithDataUp();
  bool MinNumYearsWithDataDown();
  bool MinNumWindowsUp();
  bool MinNumWindowsDown();

  // How a refused step is signalled (the system beep); tests count them.
  void SetBeep(std::function<void()> aBeep) { FBeep = std::move(aBeep); }

  QGroupBox* GrpBoxParameters;
  QLineEdit* AdvEditWindowsSize;
  QLineEdit* AdvEditMinNumYearsWithData;
  QLineEdit* AdvEditMinimumNumWindows;
  QToolButton* SpinWindowSizeUp;
  QToolButton* SpinWindowSizeDown;
  QToolButton* SpinMinNumYearsWithDataUp;
  QToolButton* SpinMinNumYearsWithDataDown;
  QToolButton* SpinMinimumNumWindowsUp;
  QToolButton* SpinMinimumNumWindowsDown;
  QLabel* LblMovingAverageType;
  QRadioButton* rbSimpleMovingAverage;
  QPushButton* BitBtnNext;

 signals:
  // A spin button was used (the frame then runs the output again at the next visit).
  void OptionStepped();

 private:
  static int Value(const QLineEdit* aEdit);
  static void Put(QLineEdit* aEdit, int aValue);
  bool Refuse();
  void KeepRules(QLineEdit* aEdited);

  int FDefaultWindowSize = 5;
  std::function<void()> FBeep;
};
