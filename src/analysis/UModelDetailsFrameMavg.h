#pragma once
// TModelDetailsFrameMavg: the moving-average model-details report (sub-page 3 of the
// moving-average analysis). For the model chosen by a link of the output grid, the time trend
// alone or the simple moving average, it computes the model once more, collects its statistics as
// key=value lines, fills resources/modeldetailsmavg.tpl with them, with its tables and graphs, and
// shows the page. The same list becomes the saved moving-average record.

#include <memory>

#include "analysis/UModelDetailsFrame.h"
#include "analysis/UMovingAverageDetails.h"

class TModelDetailsFrameMavg : public TModelDetailsFrame {
  Q_OBJECT
 public:
  explicit TModelDetailsFrameMavg(QWidget* aParent = nullptr);

  std::string GetFittedGraphName() const override { return "graph1"; }
  std::string GetResidualsGraphName() const override { return "graph2"; }
  // Computes the model and its keys, and with ShowOutput writes and shows the page.
  // ResidualMeanSquare is not used. Errors of the moving average are raised with their message
  // (the error page shows then); a time trend that cannot be fitted shows the error page.
  void GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) override;
  // A new moving-average record from the list; raises "Important model details were not
  // available!" before any report was generated.
  std::unique_ptr<TModelIndicatifs> GetModelIndicatifs() override;

  // The browser shows "about:blank" and the list is emptied.
  void Reset() override;
  // 0 the time trend, 1 the simple moving average; another value leaves the type.
  void SetModelType(int AType);
  TMovingAverageModelType ModelType() const { return FModelType; }
  void SetDebugLevel(int aValue) { FDebugLevel = aValue; }
  // The model of the last report.
  const TMovingAverageDetails& Details() const { return FDetails; }

  // Set by the analysis frame before each report.
  int WindowSize = 5;
  int MinNumYearsWithData = 3;
  int MinNumWindows = 3;
  int NumIncludedYears = 0;

 private:
  TMovingAverageDetailsInput Input() const;
  std::string TableRows(const std::string& aName);

  TMovingAverageModelType FModelType = maSimple;
  int FDebugLevel = 0;
  TMovingAverageDetails FDetails;
};
