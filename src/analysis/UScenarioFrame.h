#pragma once
// TScenarioFrame: the scenario analysis of the main window (main page "Scenario"). Its sub-pages
// are the scenario indicators, options and output pages, the model details and the saved models.
// It moves values between its pages and scenario settings, wraps the adding of indicators in the
// missing-value check and the synchronise dialog, passes the options to the output page at the
// output step and builds the statistics record of the chosen model for the save.

#include <memory>
#include <optional>

#include "analysis/UFrameWithPageControl.h"
#include "analysis/USavedModelsFrame.h"
#include "analysis/UScenarioModelRecord.h"

class TIndicatorsFrameScen;
class TModelDetailsFrameScen;
class TOptionsFrameScen;
class TOutputFrameScen;

class TScenarioFrame : public TFrameWithPageControl {
  Q_OBJECT
 public:
  explicit TScenarioFrame(QWidget* aParent = nullptr);

  // Raises when an included indicator code holds other characters than letters, digits and '_',
  // and when the variance share or the cut-off is no number.
  void AssignSettings(const TSettings& ASettings) override;
  // The report of the model prepared by PrepareModelDetailsFrame (with ShowOutput its page), and
  // what the save needs of the chosen model (its trend fit).
  void GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) override;
  // The record of the model type chosen by PrepareModelDetailsFrame; nullptr without a run.
  std::unique_ptr<TModelIndicatifs> GetIndicatifs() override;
  TIndicatorsFrame* GetIndicatorsFrame() override;
  TOptionsFrame* GetOptionsFrame() override;
  TOutputFrame* GetOutputFrame() override;
  QWidget* GetModelDetailsFrame() override;
  QWidget* GetSavedModelsFrame() override { return FSavedModels; }
  double GetResidualMeanSquareFull() override;
  bool IsResultAvailable(double& Prediction, std::string& Anchor) override;
  void PageControlChange() override;
  // Prepares the report with the anchor, the excluded years, the output page's options and (for
  // an anchor that is a number other than 0) the selected indicators. The model type := the
  // selected row of the output grid (unchanged when none is selected).
  void PrepareModelDetailsFrame(const std::string& Anchor) override;
  void PrintResults() override;
  // CutOffD1 is the cut-off the shown run used: the optimal one after an optimised run.
  void RetrieveSettings(TSettings& ASettings) override;
  std::string DetailsModelSpec() const override { return FDetailsSpec; }

  void Activate() override;
  void Reset() override;
  void PrepareSubPage(int aSubPage, const TAnalysisPageContext& aContext) override;
  std::string ExcludedYears() const override;
  // After File > Exit the cut-off and its optimisation go into the preference file.
  void Terminate(bool aFromExitMenu) override;
  int SubChangeMessage() const override;
  // The host's handling of a change of the sub-page: when the analyst moved forward, the
  // preparation and then the step.
  void HostSubPageChange(const TAnalysisPageContext& aContext);
  // A click on a model's link (also a saved model's anchor): the model the details show.
  void OpenModel(const std::string& aAnchor);
  int ModelType() const { return FModelType; }

  TIndicatorsFrameScen* IndicatorsFrameScen;
  TOptionsFrameScen* OptionsFrameScen;
  TOutputFrameScen* OutputFrameScen;
  TModelDetailsFrameScen* ModelDetailsFrameScen;

 private:
  void BindEvents();
  void AddIndicators(bool aAll);
  void Next();

  TSavedModelsFrame* FSavedModels;
  std::string FDetailsSpec;
  int FModelType = 0;
  std::optional<TScenarioTrendFit> FTrendFit;
};
