#pragma once
// TOutputFrameMavg: the "Output" sub-page of the moving-average analysis. ShowOutput computes,
// for the page's selection, the time trend's forecast and the simple moving average of the most
// recent yields, each with its error of prediction from hindcasting, shows them in a grid of two
// model rows (a radio button, a link to the model, the forecast and the error) and in a chart, and
// preselects the model with the smaller error. A moving average that cannot be computed is said
// so in the log and its row shows no number and no link. Save and Export hand over to the main
// window by window messages.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "analysis/UMovingAverageChart.h"
#include "analysis/UMovingAverageOutput.h"
#include "analysis/UOutputFrame.h"
#include "framework/UStringList.h"
#include "ui/UChart.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

class TOutputFrameMavg : public TOutputFrame {
  Q_OBJECT
 public:
  explicit TOutputFrameMavg(QWidget* aParent = nullptr);
  ~TOutputFrameMavg() override;

  // The residual mean square of the last time-trend fit.
  double GetResidualMeanSquareFull() override { return FResidualMeanSquareFull; }
  void Reset() override;
  bool ResultIsAvailable(double& Prediction, std::string& Anchor) override;
  void ShowOutput() override;

  int WindowSize = 5;
  int MinNumYearsWithData = 3;
  int MinNumWindows = 3;

  // Selects grid row aRow (1 the time trend, 2 the moving average) as its radio button does.
  void SelectRow(int aRow);
  // The forecast texts of rows 1 and 2 ("%7.3f"; empty when there is none).
  const TStringList& ForecastList() const { return FForecastList; }
  const TMovingAverageResult& Result() const { return FResult; }
  const TMavgChart& ChartData() const { return FChartData; }
  // The Save and Export buttons: false (after the warning) when the moving average is selected
  // but was not computed.
  bool CheckValidModel();

  // How a refusal is signalled (the system beep); tests count them.
  void SetBeep(std::function<void()> aBeep) { FBeep = std::move(aBeep); }

  QLineEdit* AdvEdtNumWindowsUsed;
  QLineEdit* AdvEdtMinWindowSize;
  QLineEdit* AdvEdtModellingEfficiency;
  QLabel* LblModellingEfficiency;
  TGridView* AdvStringGridOutput;
  TGridModel* GridModel;
  TChart* RChart;
  QPushButton* BitBtnSave;
  QPushButton* BitBtnExport;

 signals:
  // A click on a model's link, with its target.
  void AnchorClicked(const QString& aAnchor);

 private:
  void Run();
  void FillGrid();
  void DrawChart();

  TStringList FForecastList;
  TMovingAverageResult FResult;
  TMavgChart FChartData;
  bool FTrendComputed = false;
  bool FProcessingDestroy = false;
  std::function<void()> FBeep;
};
