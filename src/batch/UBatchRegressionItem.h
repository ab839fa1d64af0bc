#pragma once
// One regression item of a batch run: for the region, crop, dekad and target year of one
// regression settings object it loads yields and indicator values, fits the time trend, searches
// the regression models over the forced and free indicators (single-free, best subset, or every
// combination when the years are too few for the best-subset search), chooses the best model,
// fits it once more and saves the run row, the model record, the forecast row and the settings.
// Each step that finds a problem writes one log line and ends the item.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/UBatchItem.h"
#include "models/UModelIndicatifs.h"
#include "framework/UEntities.h"
#include "framework/UModelHelpers.h"
#include "framework/USettings.h"
#include "framework/UStringList.h"

class TSortedIntegerList;

class TBatchRegressionItem : public IBatchItem {
 public:
  TBatchRegressionItem(IBatchItemContext& aRunner, TRegressionSettings& aSettings);
  ~TBatchRegressionItem() override;

  // The saved run's identifier, or kEndedInLog when the item ended with a log line of its own.
  int Run() override;

  // "Error in window <i>: " followed by the text of a TIMETREND status (ending in "|").
  static std::string TrendErrorText(int aStatus, int aWindow);
  // The desired sign of indicator aNumber (1 .. 30) from SignsOfIndicators ("S" then one of
  // "+", "-", "0" per indicator): +1, -1 or 0.
  static int CoefficientSign(const std::string& aSigns, int aNumber);
  // "code=value" for the i-th code (from 0) with the coefficient table's row aTrendOrder + 2 + i
  // in column aColumn ("%g"), comma-delimited.
  static std::string IndicatorValuePairs(const TStringList& aCodes, int aTrendOrder, int aColumn,
                                         const TCoefficientsMatrix& aCoefficients);
  // The desired signs by t-value column of the brute-force results (column p holds the p-th
  // indicator number of aColumns) from the signs by indicator number.
  static TIndicatorPropArray ColumnSigns(const std::vector<std::int32_t>& aColumns,
                                         const TIndicatorPropArray& aSigns);
  // The row of the search results that the item fits again and saves: the criterion is the
  // settings' ModelOrdering (a statistics column, ordered descending when its statistic is an
  // R-squared), with their MaxVifMeasure and MaxNumModelsInSubset. n: observations - 1, T: trend
  // order, p: forced plus free indicators.
  static int ChooseModel(const TSearchResults& aSearch, const TRegressionSettings& aSettings, int n, int T, int p,
                         bool aSingleFree);
  // The excluded years saved with the model: every year of the period that no fitting row holds
  // or that the settings exclude, when the period is longer than the fitting years or the
  // transform is logarithmic; otherwise the settings' excluded years.
  static std::string ModelExcludedYears(int aStartYear, int aEndYear, const TYearArray& aYears, int n,
                                        bool aLogarithmic, const std::string& aSettingsExcluded);

 private:
  void Log(const std::string& aText);
  std::string Prefix() const;
  std::string AreaCropDekad() const;
  void InitialiseIO();
  void SetArrayManagerSelection();
  void FetchData();
  void ApplyCalibrationCode();
  int ExcludeYearsWithMissingIndicators();
  bool TargetYearDataAvailable();
  // The indicator numbers of the indicators with data in the period of the item, its excluded
  // years left out; asked of the database once per list of excluded years.
  std::vector<int> GoodIndicatorNumbers();
  void SetCoefficientSigns();
  void TransformYears();
  void SetSearchOptions(const std::string& aMethod);
  bool FitTrend();
  void DumpInputs();
  int Search();
  void BruteForceSearch();
  std::unique_ptr<TRegressionIndicatifs> FitModelCombination(const TIndicatorArray& aIncluded);
  int ChooseModel();
  std::string IncludedIndicatorCodes(int b, std::vector<int>& aNumbers);
  void Refit(const std::vector<int>& aNumbers, TStatisticsArray& aStats);
  std::unique_ptr<TRegressionIndicatifs> BuildRegressionRecord(int b);
  double FiniteOrMissing(double aValue, const char* aName);

  IBatchItemContext& FRunner;
  TRegressionSettings& FSettings;
  bool FCalibration = false;
  bool FSingleFree = false;
  TYearArray FYears{};
  TYearArray FPlainYears{};  // the years before a logarithmic transform
  TYieldArray FYields{};
  TIndicatorMatrix FValues{};
  int n = 0;
  TIndicatorArray FForced{};
  TIndicatorArray FFree{};
  int FNumForced = 0;
  int FNumFree = 0;
  TIndicatorPropArray FSigns{};
  TIndicatorPropArray FOrder{};
  int FTrendOrder = 0;
  double FYearOffset = 1965.0;
  TModelCompArray FIncluded{};
  TModelCompArray FExcluded{};
  TModelArray FBestModels{};
  bool FBruteForce = false;
  std::optional<std::string> FGoodForExcluded;  // the excluded years FGoodIndicators holds for
  std::vector<int> FGoodIndicators;
};
