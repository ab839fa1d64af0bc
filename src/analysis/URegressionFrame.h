#pragma once
// TRegressionFrame: the regression analysis of the main window (main page "Regression"). Its
// sub-pages are the regression indicators, options and output pages, the model-details report
// and the saved models. It binds the events of its pages so that every change lowers PageReachedByUser,
// wraps the adding of indicators in the missing-value check and the synchronise dialog, moves
// values between its pages and regression settings, warns when a best-subset search has no
// degrees of freedom left and passes the options to the output page at the output step.

#include <memory>

#include "analysis/UFrameWithPageControl.h"
#include "analysis/USavedModelsFrame.h"
#include "framework/UModelHelpers.h"

class TIndicatorsFrameRegr;
class TOptionsFrameRegr;
class TOutputFrameRegr;
class TModelDetailsFrameRegr;
class QLabel;

class TRegressionFrame : public TFrameWithPageControl {
  Q_OBJECT
 public:
  explicit TRegressionFrame(QWidget* aParent = nullptr);
  ~TRegressionFrame() override;

  void AssignSettings(const TSettings& ASettings) override;
  void GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) override;
  std::unique_ptr<TModelIndicatifs> GetIndicatifs() override;
  TIndicatorsFrame* GetIndicatorsFrame() override;
  TOptionsFrame* GetOptionsFrame() override;
  TOutputFrame* GetOutputFrame() override;
  QWidget* GetModelDetailsFrame() override;
  QWidget* GetSavedModelsFrame() override { return FSavedModels; }
  double GetResidualMeanSquareFull() override;
  bool IsResultAvailable(double& Prediction, std::string& Anchor) override;
  void PageControlChange() override;
  void PrepareModelDetailsFrame(const std::string& Anchor) override;
  void PrintResults() override;
  void RetrieveSettings(TSettings& ASettings) override;
  std::string DetailsModelSpec() const override { return FDetailsSpec; }

  void Reset() override;
  // What the host hands sub-page aSubPage before its step: the panel's selection and the
  // time-trend page's values.
  void PrepareSubPage(int aSubPage, const TAnalysisPageContext& aContext) override;
  std::string ExcludedYears() const override;
  void Terminate(bool aFromExitMenu) override;
  int SubChangeMessage() const override;
  void WarnForTooFewDf();
  // The host's handling of a change of the sub-page: when the analyst moved forward, the
  // preparation and then the step.
  void HostSubPageChange(const TAnalysisPageContext& aContext);
  // The options page made ready for the chosen indicators (the host's preparation of step 1).
  void PrepareOptions(const TAnalysisPageContext& aContext);
  // A click on a model's link (also a saved model's anchor): the model the details show.
  void OpenModel(const std::string& aAnchor) { AnchorClick(QString::fromStdString(aAnchor)); }

  int NumObs = 0;
  int SelTimeTrend = 0;
  bool CalibrationMode = false;

  TIndicatorsFrameRegr* IndicatorsFrameRegr;
  TOptionsFrameRegr* OptionsFrameRegr;
  TOutputFrameRegr* OutputFrameRegr;
  TModelDetailsFrameRegr* ModelDetailsFrameRegr;

 private:
  void BindEvents();
  // ">" / ">>" of the free or forced list, wrapped in the missing-value check.
  void AddIndicators(bool aAll, void (TIndicatorsFrameRegr::*aHandler)());
  void Next();
  void SendSubChange();
  void AnchorClick(const QString& aAnchor);

  TSavedModelsFrame* FSavedModels;
  std::string FDetailsSpec;
  std::string FDetailsIncluded;
};
