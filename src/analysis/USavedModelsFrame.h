#pragma once
// TSavedModelsFrame: the "Saved models" sub-page of the regression, scenario and moving-average
// analyses. Three grids list the models saved for the panel's region, crop and dekad (regression
// models, scenario models, moving-average results); one saved model at most is selected across
// them. "View model details" opens the selected run again in its analysis page on the current
// data, "Rename" gives it a new description, "Delete" removes it (only for the user who saved it,
// after a confirmation). The rows and writes are those of analysis/USavedModels; what only the
// main window can do (the stored settings of a run, moving the selection and pages to it, telling
// the other analyses' saved-models pages) goes through the host.

#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "analysis/USavedModels.h"

class QLabel;
class QPushButton;
class TGridModel;
class TGridView;
class TSettings;

class ISavedModelsHost {
 public:
  virtual ~ISavedModelsHost() = default;
  // The stored settings of a run; nullptr when it has none.
  virtual std::unique_ptr<TSettings> RetrieveSettingsFromDb(int aRunId) = 0;
  // Moves the selection panel to the run's dekad, shows the time-trend page and then the page of
  // the run's analysis, applies the settings and has that analysis open the model of aAnchor.
  virtual void ViewSavedModel(TAnalysisType aType, const TSettings& aSettings, const std::string& aAnchor,
                              QObject* aSender) = 0;
  // The saved runs of aType changed: the other analyses' saved-models pages that were the last
  // reached there show them again.
  virtual void SavedModelsChanged(TAnalysisType aType, QObject* aSender) = 0;
};

// The host of every saved-models page (the main window); nullptr: none.
void SetSavedModelsHost(ISavedModelsHost* aHost);
ISavedModelsHost* SavedModelsHost();

class TSavedModelsFrame : public QWidget {
  Q_OBJECT
 public:
  // aOwnType: the analysis the page is part of (its grid gets the first selection).
  explicit TSavedModelsFrame(TAnalysisType aOwnType, QWidget* aParent = nullptr);
  ~TSavedModelsFrame() override;

  int NutsCode = 0;
  int StatCropNo = 0;
  int Decade = 0;

  // Fills the grid of aAT from the database (atNone: none), then selects the own grid's first run.
  void ShowSavedModels(TAnalysisType aAT);
  // Clears the grid of aAT and writes its headers.
  void ResetAdvStringGrid(TAnalysisType aAT);
  void Reset();
  // The selected run (R before S before M) and its type; 0 when none is selected.
  int SelectedRunId(TAnalysisType& aType) const;
  const TSavedModelRow* SelectedRow() const;

  void BitBtnViewClick();
  void BitBtnRenameClick();
  void BitBtnDeleteClick();

  TGridModel* GridModel(TAnalysisType aAT) const { return FModels[aAT]; }
  TGridView* Grid(TAnalysisType aAT) const { return FGrids[aAT]; }

  TGridView* AdvStringGridR;
  TGridView* AdvStringGridS;
  TGridView* AdvStringGridM;
  QPushButton* BitBtnView;
  QPushButton* BitBtnRename;
  QPushButton* BitBtnDelete;

 private:
  void RadioClick(TAnalysisType aAT, int aRow);
  void FillGrid(TAnalysisType aAT, const std::vector<TSavedModelRow>& aRows);
  // Refills the grid of aAT after a change and tells the host.
  void Refresh(TAnalysisType aAT);

  TAnalysisType FOwnType;
  bool FBusy = false;
  std::array<TGridModel*, 3> FModels{};
  std::array<TGridView*, 3> FGrids{};
  std::array<std::vector<TSavedModelRow>, 3> FRows;
};
