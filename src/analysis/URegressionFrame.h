#pragma once
// TRegressionFrame: the regression analysis of the main window (main page "Regression"). Its
// sub-pages are the regression indicators, options and output pages, the model-details report
// and the saved models. It binds the events of its pages so that every change lowers PageReachedByUser,
// wraps the adding of indicators in the missing-value check and the synchronise dialog, moves
// values between its pages and regression settings, warns when a best-subset search has no
// degrees of freedom left and passes the options to the output page at the output step.

#include <memory>

#include "analysis/UFrameWithPageControl.h"
#include "framework/UModelHelpers.h"

class TIndicatorsFrameRegr;
class TOptionsFrameRegr;
class TOutputFrameRegr;
class TModelDetailsFrameRegr;

class TRegressionFrame : public TFrameWithPageControl {
  Q_OBJECT
 public:
  explicit TRegressionFrame(QWidget* aParent = nullptr);
  ~TRegressionFrame() override;

  void AssignSettings(const TSettings& ASettings) override;
  void RetrieveSettings(TSettings& ASettings) override;
  // Beside the common preparation: the options page made ready for the chosen indicators
  // (sub-page 1, and sub-page 2 when that has not happened) and the calibration mode handed to
  // the output page.
  void PrepareSubPage(int aSubPage, const TAnalysisPageContext& aContext) override;
  // The options page made ready for the chosen indicators (the host's preparation of step 1).
  void PrepareOptions(const TAnalysisPageContext& aContext);
  void WarnForTooFewDf();
  void PrepareModelDetailsFrame(const std::string& Anchor) override;
  // The output grid alone on sub-page 2, the report on sub-page 3.
  void PrintResults() override;
  void Terminate(bool aFromExitMenu) override;
  int SubChangeMessage() const override;

  TIndicatorsFrameRegr* IndicatorsFrameRegr;
  TOptionsFrameRegr* OptionsFrameRegr;
  TOutputFrameRegr* OutputFrameRegr;
  TModelDetailsFrameRegr* ModelDetailsFrameRegr;
  int NumObs = 0;
  int SelTimeTrend = 0;
  bool CalibrationMode = false;

 private:
  void BindEvents();
  // ">" / ">>" of the free or forced list, wrapped in the missing-value check.
  void AddIndicators(bool aAll, void (TIndicatorsFrameRegr::*aHandler)());
  // The options page takes the indicators page's calibration mode first.
  void ResetOptionsPanels() override;
  void PassOptions() override;
  // The report takes the output page's calibration mode and target year.
  void GenerateLinkedModelDetails() override;

  std::string FDetailsIncluded;
};
