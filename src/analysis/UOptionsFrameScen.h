#pragma once
// TOptionsFrameScen: the "Options" sub-page of the scenario analysis: the six numbers of the
// similar-years search (minimum number of principal components, minimum share of explained
// variance, cut-off distance and whether it is optimised, minimum number of similar years and of
// observations). The defaults come from the INI file while the page is dirty; the cut-off and its
// optimisation are the analyst's preference, kept in the preference file.

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "analysis/UOptionsFrame.h"

class TOptionsFrameScen : public TOptionsFrame {
  Q_OBJECT
 public:
  explicit TOptionsFrameScen(QWidget* aParent = nullptr);

  // While dirty: MinNumPComps, MinPercOfVar, MinNumSimYears and MinN from the INI file (a key
  // that is absent keeps the page's value; one that is no number raises); then not dirty.
  void ResetPanels() override;
  // The scenario page has no calibration mode.
  void SetCalibrationMode(bool) override {}
  void SetDirty(bool aValue) { FDirty = aValue; }

  // The cut-off and its optimisation from the preference file (when it belongs to the database in
  // use); the score edit is enabled only without the optimisation.
  void Activate();
  // Leaves both as they are unless the preference file applies; an empty score is none stored.
  void RetrieveState(double& aCutoffScore, bool& aCutoffOpt) const;
  // Writes both into the preference file when it applies and either changed.
  void SaveState();

  int MinPCompCount() const;
  void SetMinPCompCount(int aValue);
  // A fraction; the edit shows per cent.
  double MinExplVariance() const;
  void SetMinExplVariance(double aValue);
  double CutoffD1() const;
  void SetCutoffD1(double aValue);
  bool CutoffOpt() const { return CbOptimiseCutoff->currentIndex() == 1; }
  void SetCutoffOpt(bool aValue);
  int MinSimYears() const;
  void SetMinSimYears(int aValue);
  int MinObs() const;
  void SetMinObs(int aValue);

  // One spin press: false when it would pass a stop (value at or beyond it); else the value moved
  // by aStep, not beyond the stop.
  static bool SpinStep(double aValue, double aStep, bool aUp, double aLowStop, double aHighStop, double& aResult);

  QGroupBox* GrpBoxParameters;
  QLineEdit* AdvEditMinNumPComps;
  QLineEdit* AdvEditMinPercOfVar;
  QLineEdit* AdvEditCutoffScore1;
  QComboBox* CbOptimiseCutoff;
  QLineEdit* AdvEditMinNumSimYears;
  QLineEdit* AdvEditMinN;
  QPushButton* BitBtnNext;

 signals:
  // The analyst changed an option (an edit, a spin press or the optimisation choice).
  void OptionChanged();

 private:
  struct TSpinEdit {
    QLineEdit* Edit;
    int Decimals;
    double Step, Low, High;
  };
  QLineEdit* AddRow(int aRow, const QString& aCaption, const char* aName, const QString& aDesign, int aDecimals,
                    double aStep, double aLow, double aHigh);
  void Spin(const TSpinEdit& aSpin, bool aUp);
  void Changed();
  static void Show(QLineEdit* aEdit, double aValue, int aDecimals);
  static double Read(const QLineEdit* aEdit);
};
