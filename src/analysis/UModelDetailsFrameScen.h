#pragma once
// TModelDetailsFrameScen: the scenario model-details report (sub-page 3 of the scenario analysis).
// For one scenario model chosen on the output page (the trend alone, the trend plus the plain
// mean of the similar years' trend residuals, or the trend plus their distance-weighted mean) it
// computes the model again with its own options: the plain trend fit, the principal components
// of the included indicators, the distances between the years and the similar years of the
// target year. The values become the key=value list (and, on a save, the scenario record); with a
// page, resources/modeldetailsscen.tpl is filled with them, with the tables of the model and with
// its graphs: the fitted values, the residuals, observed against fitted, the dendrogram of the
// years, the scree plot and up to three score plots.

#include <memory>
#include <string>
#include <vector>

#include "analysis/UModelDetailsFrame.h"
#include "models/UScenarioModel.h"

class TModelDetailsFrameScen : public TModelDetailsFrame {
  Q_OBJECT
 public:
  explicit TModelDetailsFrameScen(QWidget* aParent = nullptr);
  ~TModelDetailsFrameScen() override;

  std::string GetFittedGraphName() const override { return "graph7"; }
  std::string GetResidualsGraphName() const override { return "graph8"; }
  // Builds the list and, with ShowOutput, the page. ResidualMeanSquare is not used. Without a
  // page the missing value stays a number in the list, so that the record can read it.
  void GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) override;
  // One row per label, at most 30 value columns: columns 1 to 4 three decimals (exponent form
  // below 0.001), from column 5 on two decimals (exponent form below 0.01); "*" for the missing
  // value or a value the matrix does not have.
  std::string GetHtmlTableRows(const std::vector<std::string>& aLabels, const TReportColumns& aColumns) const override;
  // A new scenario record from the list; raises "Important model details were not available!"
  // before any report was generated.
  std::unique_ptr<TModelIndicatifs> GetModelIndicatifs() override;

  // The browser shows "about:blank" and the list is emptied.
  void Reset() override;
  // 0 (trend only), 1 (plain) or 2 (weighted); any other value is ignored.
  void SetModelType(int aType);
  TScenarioModelType ModelType() const { return FModelType; }
  void SetSimilarYears(const std::string& aCommaList) { FSimilarYears = aCommaList; }
  const std::string& SimilarYears() const { return FSimilarYears; }
  // The first two characters of the indicator's name as a number; 0 for an unknown code. A name
  // that does not begin with a number raises the conversion error.
  static int GetIndicatorNoByCode(const std::string& aCode);
  // The first row of a table: a left-aligned header cell aFirst, then one right-aligned header
  // cell per caption.
  static std::string HeaderRow(const std::string& aFirst, const std::vector<std::string>& aCaptions);

  // The options of the report, set by the scenario frame before each report.
  int NumIncludedYears = 0;
  int MinPCompCount = 1;
  double MinExplVariance = 0.7;  // fraction
  double CutoffD1 = 1;
  int MinSimYears = 2;
  int MinObs = 10;

 protected:
  void AddPublishedKeys(TStringList& aKeyValues) const override;

 private:
  struct TModel;
  void ComputeModel(TModel& aModel, bool ShowOutput);
  std::string TableRows(const std::string& aName, const TModel& aModel);
  std::string DrawScorePlots(const TModel& aModel);
  void CopyEmptyGraph(const std::string& aBaseName) const;

  TScenarioModelType FModelType = smNone;
  std::string FSimilarYears;
};
