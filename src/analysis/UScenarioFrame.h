#pragma once
// TScenarioFrame: the scenario analysis of the main window (main page "Scenario"). Its sub-pages
// are the scenario indicators, options and output pages, the model details and the saved models.
// It moves values between its pages and scenario settings, wraps the adding of indicators in the
// missing-value check and the synchronise dialog, passes the options to the output page at the
// output step and hands the save the report's record of the chosen model.

#include <memory>

#include "analysis/UFrameWithPageControl.h"
#include "analysis/UScenarioModelRecord.h"

class TIndicatorsFrameScen;
class TModelDetailsFrameScen;
class TOptionsFrameScen;
class TOutputFrameScen;

class TScenarioFrame : public TFrameWithPageControl {
  Q_OBJECT
 public:
  explicit TScenarioFrame(QWidget* aParent = nullptr);

  void Activate() override;
  // After File > Exit the cut-off and its optimisation go into the preference file.
  void Terminate(bool aFromExitMenu) override;
  int SubChangeMessage() const override;
  // Raises when an included indicator code holds other characters than letters, digits and '_',
  // and when the variance share or the cut-off is no number.
  void AssignSettings(const TSettings& ASettings) override;
  // CutOffD1 is the cut-off the shown run used: the optimal one after an optimised run.
  void RetrieveSettings(TSettings& ASettings) override;
  // A model's link opens the report of its model type when enough similar years were found.
  void OpenModel(const std::string& aAnchor) override;
  // Prepares the report with the anchor, the excluded years, the output page's options and (for
  // an anchor that is a number other than 0) the selected indicators. The model type := the
  // selected row of the output grid (unchanged when none is selected).
  void PrepareModelDetailsFrame(const std::string& Anchor) override;
  // The report's record of the model type chosen by PrepareModelDetailsFrame; nullptr without a
  // run; raises when the run could not compute that model.
  std::unique_ptr<TModelIndicatifs> GetIndicatifs() override;
  void PrintResults() override;
  int ModelType() const { return FModelType; }

  TIndicatorsFrameScen* IndicatorsFrameScen;
  TOptionsFrameScen* OptionsFrameScen;
  TOutputFrameScen* OutputFrameScen;
  TModelDetailsFrameScen* ModelDetailsFrameScen;

 private:
  void PassOptions() override;
  void BindEvents();
  void AddIndicators(bool aAll);

  int FModelType = 0;
};
