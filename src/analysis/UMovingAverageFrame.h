#pragma once
// TMovingAverageFrame: the moving-average analysis of the main window (main page "Moving
// Average"). Its sub-pages are the indicators page (which only says that none are needed), the
// window options, the output with the time trend beside the simple moving average, the model
// details and the saved models. It moves the options between its pages and moving-average
// settings, hands the options to the output page at the output step, and computes the statistics
// of the model chosen by a link or saved by the main window on its model-details page.

#include <memory>

#include "analysis/UFrameWithPageControl.h"
#include "analysis/UModelDetailsFrameMavg.h"
#include "analysis/USavedModelsFrame.h"

class TIndicatorsFrameMavg;
class TOptionsFrameMavg;
class TOutputFrameMavg;

class TMovingAverageFrame : public TFrameWithPageControl {
  Q_OBJECT
 public:
  explicit TMovingAverageFrame(QWidget* aParent = nullptr);

  void AssignSettings(const TSettings& ASettings) override;
  void GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) override;
  std::unique_ptr<TModelIndicatifs> GetIndicatifs() override;
  TIndicatorsFrame* GetIndicatorsFrame() override;
  TOptionsFrame* GetOptionsFrame() override;
  TOutputFrame* GetOutputFrame() override;
  QWidget* GetModelDetailsFrame() override { return ModelDetailsFrameMavg; }
  QWidget* GetSavedModelsFrame() override { return SavedModelsFrameMavg; }
  // No full model: -1.
  double GetResidualMeanSquareFull() override { return -1; }
  bool IsResultAvailable(double& Prediction, std::string& Anchor) override;
  void PageControlChange() override;
  // Anchor "0" the time trend, "1" the simple moving average (another value keeps the model type).
  void PrepareModelDetailsFrame(const std::string& Anchor) override;
  void PrintResults() override;
  void RetrieveSettings(TSettings& ASettings) override;
  std::string DetailsModelSpec() const override { return FDetailsSpec; }

  // Back to the first step; the options take their defaults at the next visit of their tab.
  void Reset() override;
  void PrepareSubPage(int aSubPage, const TAnalysisPageContext& aContext) override;
  std::string ExcludedYears() const override;
  void Terminate(bool) override {}
  int SubChangeMessage() const override;
  void SetDebugLevel(int aValue) { FDebugLevel = aValue; }

  TIndicatorsFrameMavg* IndicatorsFrameMavg;
  TOptionsFrameMavg* OptionsFrameMavg;
  TOutputFrameMavg* OutputFrameMavg;
  TModelDetailsFrameMavg* ModelDetailsFrameMavg;
  TSavedModelsFrame* SavedModelsFrameMavg;

 // A click on a model's link (also a saved model's anchor): the model the details show.
  void OpenModel(const std::string& aAnchor) { AnchorClick(QString::fromStdString(aAnchor)); }

 private:
  void Next();
  void AnchorClick(const QString& aAnchor);

  std::string FDetailsSpec;
};
