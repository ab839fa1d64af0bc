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

class TIndicatorsFrameMavg;
class TOptionsFrameMavg;
class TOutputFrameMavg;

class TMovingAverageFrame : public TFrameWithPageControl {
  Q_OBJECT
 public:
  explicit TMovingAverageFrame(QWidget* aParent = nullptr);

  int SubChangeMessage() const override;
  // Back to the first step; the options take their defaults at the next visit of their tab.
  void Reset() override;
  void Terminate(bool) override {}
  void SetDebugLevel(int aValue) { FDebugLevel = aValue; }
  void AssignSettings(const TSettings& ASettings) override;
  void RetrieveSettings(TSettings& ASettings) override;
  // Anchor "0" the time trend, "1" the simple moving average (another value keeps the model type).
  void PrepareModelDetailsFrame(const std::string& Anchor) override;
  void GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) override;
  // No full model: -1.
  double GetResidualMeanSquareFull() override { return -1; }
  void PrintResults() override;

  TIndicatorsFrameMavg* IndicatorsFrameMavg;
  TOptionsFrameMavg* OptionsFrameMavg;
  TOutputFrameMavg* OutputFrameMavg;
  TModelDetailsFrameMavg* ModelDetailsFrameMavg;

 private:
  void PassOptions() override;
};
