#pragma once
// TModelDetailsFrameRegr: the regression model-details report (sub-page 3 of the regression
// analysis). It fits the chosen model once more with FITMODEL, which returns the full statistics,
// the coefficients with their tests, the case statistics of every year and the diagnostic limits,
// turns them into the key=value list, fills resources/modeldetailsregr.tpl, draws its seven
// graphs and shows the page. The same list becomes the saved regression record.

#include <memory>

#include "analysis/UModelDetailsFrame.h"

namespace platform {
class QuenlibLibrary;
}

class TModelDetailsFrameRegr : public TModelDetailsFrame {
  Q_OBJECT
 public:
  // Loads the numerical library; without it a report is refused with an error message.
  explicit TModelDetailsFrameRegr(QWidget* aParent = nullptr);
  ~TModelDetailsFrameRegr() override;

  std::string GetFittedGraphName() const override { return "graph1"; }
  std::string GetResidualsGraphName() const override { return "graph2"; }
  // Fits the model and builds the list, and with ShowOutput the page. ResidualMeanSquare (the
  // full model's, or the missing value) goes to FITMODEL unchanged.
  void GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) override;
  // A new regression record from the list; raises "Important model details were not
  // available!" before any report was generated.
  std::unique_ptr<TModelIndicatifs> GetModelIndicatifs() override;

  // The number of years used by the model (from the settings).
  int NumIncludedYears = 0;
  // code=t-value and code=p-value of each included indicator of the last fit.
  const TStringList& IndicatorTValues() const { return FIndicatorTValues; }
  const TStringList& IndicatorPValues() const { return FIndicatorPValues; }

 private:
  // The arrays of the last fit, for the tables and graphs.
  struct TFit;
  std::string TableRows(const std::string& aName, const TFit& aFit);
  std::string ConfidenceIntervalRows(const TFit& aFit) const;
  TReportColumns NormalProbabilityPlot(const TFit& aFit);

  std::unique_ptr<platform::QuenlibLibrary> FLibrary;
  TStringList FIndicatorTValues;
  TStringList FIndicatorPValues;
};
