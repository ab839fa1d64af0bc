#pragma once
// The indicator check, the third tab of the data-analysis page ("Indicator data check"): the
// values of one indicator at a time by year, drawn against Tukey's fences (1.5 and 3.0
// interquartile ranges beyond the quartiles), so that the analyst spots outlying values and
// excludes their years. Nothing is flagged by the page itself.

#include "app/UDataDefSubFrame.h"
#include "app/UIndicatorCheckFences.h"

class QComboBox;
class QPushButton;
class QCPItemText;

class TDataCheckFrame : public TDataDefSubFrame {
  Q_OBJECT
 public:
  explicit TDataCheckFrame(QWidget* aParent = nullptr);
  ~TDataCheckFrame() override;

  void FillIndicatorValues(const TYearArray& aYears, const TIndicatorMatrix& aMatrix, int n) override;
  void ShowData() override;
  void ResetChart() override;
  // After another indicator was chosen: its values and the chart.
  void RefreshData();
  void RefreshGraph();
  void BtnFwdClick();
  void BtnRewClick();
  // The number of the chosen indicator (the first two characters of its name); 0 without one.
  int SelectedIndicator() const;
  const TQuartileFences& Fences() const { return FFences; }

  QComboBox* CbIndicators = nullptr;
  QPushButton* BtnRew = nullptr;
  QPushButton* BtnFwd = nullptr;
 protected:
  void IncludeClicked(int aRow, bool aChecked) override;

 private:
  bool IsCropYear(int aYear) const;
  void ApplyIncludeStates();
  void ColourRows();
  void DrawIndicatorChart(const TIndicatorMatrix& aMatrix, int n);
  void IndicatorChanged();
  void LoadArrays(TIndicatorMatrix& aMatrix, int& n);

  bool FDestroying = false;
  TYearArray FCropYears{};
  int FNumObs = 0, FFirstYear = 0;
  TQuartileFences FFences;
  std::string FCodes;
};
