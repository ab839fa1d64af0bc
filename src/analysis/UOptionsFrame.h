#pragma once
// TOptionsFrame: the abstract "Options" sub-page of every analysis frame. It takes its defaults
// again at the next ResetPanels while it is dirty (at creation and after any option changed).

#include <QWidget>

class TOptionsFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TOptionsFrame(QWidget* aParent = nullptr);

  // While dirty, takes the options' defaults again (INI file, calibration mode) and clears the
  // flag; otherwise leaves the page unchanged.
  virtual void ResetPanels() = 0;
  // Stores the calibration mode (the regression options page also becomes dirty).
  virtual void SetCalibrationMode(bool aValue) = 0;
  bool CalibrationMode() const { return FCalibrationMode; }
  bool Dirty() const { return FDirty; }

 protected:
  bool FDirty = true;
  bool FCalibrationMode = false;
};
