#pragma once
// The computation behind the scenario output page, without widgets: for the observations of one
// selection (past years and the target year, last) it finds the similar years of the target year
// over one cut-off or over the fifty trial cut-offs 0.1 .. 5.0, picks the optimal cut-off, and
// gives the three forecasts the page shows side by side: the trend alone, the trend plus the
// plain mean of the similar years' trend residuals and the trend plus their distance-weighted
// mean, each with its hindcast error. All arithmetic of the similar-years search is the scenario
// model's (models/UScenarioModel), the same the batch scenario item runs.
//
// Values that cannot be computed are never left unset or as NaN: each has a flag and, where the
// analyst should know why, a message in Notes.

#include <string>
#include <vector>

#include "framework/UModelHelpers.h"
#include "models/UScenarioModel.h"

struct TScenarioOptions {
  int MinPCompCount = 1;
  double MinExplVariance = 0.7;  // fraction
  double CutoffD1 = 1;
  bool CutoffOpt = false;
  int MinSimYears = 2;
  int MinObs = 0;
  double MaxWeight = 100;
};

struct TScenarioInput {
  TYearArray Years{};    // crop years, untransformed; rows 1 .. NumObs
  TYieldArray Yields{};
  TYieldArray Trend{};   // fitted trend, rows 1 .. NumObs (the target year last)
  int NumObs = 0;
  int TrendOrder = 0;
  TIndicatorMatrix IndicatorData{};
  TIndicatorArray Indicators{};  // indicator numbers, ended by 0
  int NumSelected = 0;           // indicators the analyst selected
  // The standard error of the trend's predicted mean for the target year is the trend residual
  // standard deviation times PredMeanFactor, or QuadraticSeMean (the trend fit's) for a
  // quadratic trend; the caller computes both from its trend fit.
  double PredMeanFactor = 0;
  double QuadraticSeMean = 0;
};

struct TScenarioForecast {
  bool Available = false;
  double Forecast = 0;
  double Rmse = 0;
  double StdErr = 0;
};

struct TScenarioResult {
  int NumPast = 0;  // m: the years before the target year
  int NumCompsUsed = 0;
  bool EigenValuesAvailable = false;
  double ExplainedPercent = 0;
  std::vector<double> CumulativeShare;  // per component, fractions
  TResultArray OptimisationResults{};
  int OptimalIndex = 0;       // 1 .. 50 with the optimisation, 0 without
  double OptimalCutoff = 0;
  double CutoffUsed = 0;
  std::vector<int> SimilarRows;   // observation rows
  std::vector<int> SimilarYears;  // their years
  std::vector<double> SimilarResiduals;
  std::vector<double> OtherResiduals;
  std::vector<double> Weights;    // inverse-distance weights of the similar years
  std::vector<double> SimilarDistances;  // their squared distances to the target year
  double MaxDistTarget = 0;
  double MaxDistOthers = 0;
  double TrendSd = 0;
  double YieldSS = 0;  // squared deviations of the past yields from their mean
  double SimSd = 0;
  double SeMean = 0;
  TScenarioForecast Trend;
  TScenarioForecast Plain;
  TScenarioForecast Weighted;
  TYieldArray FittedPlain{};
  TYieldArray FittedWeighted{};
  TScenarioModelType Chosen = smNone;
  double ResidualMeanSquareFull = MissingValue;
  std::vector<std::string> Notes;  // why a value is missing
};

// Raises with the page's message when the analysis cannot run: no indicator selected, fewer than
// two observations, fewer past years than MinObs, or too few past years for the trend residual
// standard deviation (past years - trend order - 1 <= 0).
TScenarioResult ComputeScenarioOutput(const TScenarioInput& aInput, const TScenarioOptions& aOptions);

// The row the page preselects: the trend when there are too few similar years; otherwise the
// similar-years row with the smaller error (the weighted one on a tie) when the trend's error is
// not below either; else the trend.
TScenarioModelType ChooseScenarioOutputRow(bool aEnoughSimilar, double aTrendRmse, double aPlainRmse,
                                           double aWeightedRmse);
