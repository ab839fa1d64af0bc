#pragma once
// TFrameSettingsDuplicator: the page "Duplicate settings" of the settings viewer. It shows one
// model's settings file, lets the analyst choose a period of dekads in the grid of the
// agricultural year, a parent area whose sub-areas are the targets, and whether the copies fix the
// model's trend type and force its indicators, and writes the new settings file
// (TSettingsDuplication does the work).

#include <QWidget>
#include <memory>
#include <string>

#include "datamgmt/USettingsDuplication.h"
#include "framework/UUserMessage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TGridModel;
class TGridView;

class TFrameSettingsDuplicator : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameSettingsDuplicator(QWidget* aParent = nullptr);
  ~TFrameSettingsDuplicator() override;

  static std::string GetModelFileName() { return "testmodel.csv"; }

  // Set by the settings viewer before activation.
  int NutsCode = 0;
  int NutsLevel = 0;
  int StatCropNo = 0;
  int Decade = 1;
  TAnalysisType Analysis = atRegression;
  int Timetrend = 0;
  std::string ModelIndicators;  // comma list of two-digit numbers

  void SetInputFile(const std::string& aFile);
  std::string InputFile() const;
  const std::string& OutputFile() const { return FOutputFile; }

  // Prepares the page: targets, parent, labels, the dekad grid and the input file's lines.
  // aFromViewer: the settings viewer activates the page (its source area then names the label).
  void FrameActivate(bool aFromViewer);
  // The input file exists, it holds settings, a dekad and a target are chosen; error boxes else.
  bool CheckInput();
  // Asks for the output file; false when none was chosen.
  bool SelectOutputFile();
  // Writes the output file; false (with an error box) when it was refused or failed.
  bool Execute();

  // The calendar dekads of the chosen period, in grid order.
  std::vector<int> SelectedDekads() const;
  std::vector<int> CheckedTargets() const;
  const TDekadPeriodGrid& Period() const { return *FPeriod; }

  QLineEdit* EdtInputFile;
  QPlainTextEdit* SettingsView;
  QLabel* LblActualSource;
  QLabel* LblActualNutsname;
  QLabel* LblActualCrop;
  QLabel* LblActualDekad;
  QLabel* LblActualAnalysis;
  TGridModel* GridModel;
  TGridView* AdvStringGrid;
  QComboBox* CbParentArea;
  QToolButton* SpinButtonAreaUp;
  QToolButton* SpinButtonAreaDown;
  QListWidget* CbTargetRegions;
  QPushButton* BtnSelectAll;
  QPushButton* BtnDeselectAll;
  QPushButton* BtnInvertAll;
  QCheckBox* ChkFixTrendType;
  QLabel* LblActualTrend;
  QCheckBox* ChkForceIndicators;
  QLabel* LblActualModel;

  // The parent and spin handlers (public: the viewer's tests drive them).
  void CbParentAreaChange();
  void SpinButtonAreaUpClick();
  void SpinButtonAreaDownClick();

 private:
  void BuildGrid();
  void GridCheckClicked(int aCol, int aRow, bool aChecked);
  void PaintPeriod();
  void FillTargetRegions(int aNutsCode, int aNutsLevel, bool aFromViewer);
  void SetParents(const std::vector<std::pair<std::string, int>>& aParents);
  void ReadInputFile();
  void UpdateHints();
  std::vector<std::string> GetModelIndicatorCodes() const;

  std::unique_ptr<TDekadPeriodGrid> FPeriod;
  std::string FOutputFile;
  int FCalendarStart = 1;
};
