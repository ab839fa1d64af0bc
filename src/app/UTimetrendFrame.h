#pragma once
// The "Time trend" page of the main window: the span of campaign years, the target year, the
// trend model, the year transform with its offset and the significance of the automatic choice,
// with the counts of years, the chart of the yields and trends and the window table. The page
// loads the numerical library and hands every control's change to TTimetrendState, then shows
// the state again in its controls.

#include <QWidget>
#include <memory>

#include "app/UTimetrendState.h"
#include "platform/LibraryLoader.h"
#include "ui/UMainPages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TChart;
class TGridModel;
class TGridView;

class TTimetrendFrame : public QWidget, public ITimetrendPage {
  Q_OBJECT
 public:
  // Reads the INI's options and loads the numerical library from the program folder; raises when
  // DefaultTimetrendSignificanceLevel is absent or no number. aSource: nullptr for the database.
  explicit TTimetrendFrame(QWidget* aParent = nullptr, std::unique_ptr<TTimetrendDataSource> aSource = nullptr);
  ~TTimetrendFrame() override;

  // ITimetrendPage
  QWidget* Widget() override { return this; }
  void Activate() override;
  void CommitResult() override;
  void Reset() override;
  void Adapt(int aNutsCode, int aStatCropNo) override;
  void AdaptComboBoxes(int aNutsCode, int aStatCropNo) override;
  void ResetOptions() override;
  void AdaptTimetrendInfo(int aNutsCode, int aStatCropNo) override;
  void CalculateNumExcludedYears() override;
  int NutsCode() const override { return FState->NutsCode(); }
  int StatCropNo() const override { return FState->StatCropNo(); }
  int StartYear() const override { return FState->GetStartYear(); }
  int EndYear() const override { return FState->GetEndYear(); }
  int TargetYear() const override { return FState->GetTargetYear(); }
  void SetStartYear(int aYear) override;
  void SetEndYear(int aYear) override;
  void SetTargetYear(int aYear) override;
  std::string ExcludedYears() const override { return FState->ExcludedYearsText(); }
  void SetExcludedYears(const std::string& aYears) override;
  int SelectedTrend() const override { return FState->GetSelectedTimetrend(); }
  std::string TransformType() const override;
  int YearOffset() const override { return FState->GetYearOffset(); }
  int GetNumIncludedYears(int aNutsCode, int aStatCropNo) override;
  void ApplyTrendOptions(const TSettings& aSettings) override;
  std::vector<std::string> ProcessMessages(const std::string& aText) override;

  TTimetrendState& State() { return *FState; }
  TChart* Chart() const { return RChart; }
  TGridModel* WindowTable() const { return FGridModel; }

 private:
  void BuildControls();
  // Runs a handler of the state and shows the state again, also when the handler raises.
  template <class F>
  void Handle(F&& aBody);
  void ShowState();
  void ShowChart();
  void ShowWindowTable();
  void BitBtnViewDataClick();

  platform::LibraryLoader FLibrary;
  std::unique_ptr<TTimetrendState> FState;

  QComboBox* StartyearComboBox = nullptr;
  QComboBox* EndyearComboBox = nullptr;
  QComboBox* TargetyearComboBox = nullptr;
  QLineEdit* AdvEdtNumYears = nullptr;
  QLineEdit* AdvEdtNumYearsWithYields = nullptr;
  QLineEdit* AdvEdtExcludedYears = nullptr;
  QComboBox* ModelComboBox = nullptr;
  QComboBox* TransformComboBox = nullptr;
  QLabel* LblSignificance = nullptr;
  QLineEdit* AdvEdtSignificance = nullptr;
  QToolButton* SpinSignificanceUp = nullptr;
  QToolButton* SpinSignificanceDown = nullptr;
  QLabel* LblYearOffset = nullptr;
  QLineEdit* AdvEdtYearOffset = nullptr;
  QToolButton* SpinOffsetUp = nullptr;
  QToolButton* SpinOffsetDown = nullptr;
  QPushButton* BtnReapply = nullptr;
  QPushButton* BitBtnViewData = nullptr;
  QPushButton* BitBtnNext = nullptr;
  TChart* RChart = nullptr;
  TGridModel* FGridModel = nullptr;
  TGridView* TimetrendAdvGrid = nullptr;
  QLabel* LblTestTrend = nullptr;
  // The table as last shown; redrawn only when the state's rows change.
  std::vector<TTimetrendWindow> FShownRows;
};
