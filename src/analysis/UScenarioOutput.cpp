/*
 * Forecasts the target year's yield from the trend plus the trend residuals of years with similar
 * indicators. ComputeScenarioOutput checks the input, builds the distance matrix, measures the
 * trend, settles the cut-off through RunTrial, then derives the plain and weighted forecasts and
 * picks a row. Yearly arrays count from 1: 1 to m are the past years and n = m + 1 is the target
 * year. The shared TScenarioModel instance is reset at the start and freed on every way out, so
 * runs must not overlap.
 */
#include "analysis/UScenarioOutput.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "batch/UYearStatistics.h"

namespace {

// The cut-off pair of a distance d: the same squared distance for the target year and the others.
TParamMatrix CutoffPair(double d) {
  // Element 0 stays zero. A distance of 1.5 puts 2.25 in elements 1 and 2.
  TParamMatrix c{};
  c[1] = c[2] = d * d;
  return c;
}

// Leaves out the target year and divides by the number of years: errors 1 and 7 give sqrt(50 / 2)
// = 5. m must be at least 1.
double Rmse(const TYieldArray& aYields, const TYieldArray& aFitted, int m) {
  double sse = 0;
  for (int i = 1; i <= m; ++i) sse += (aYields[i] - aFitted[i]) * (aYields[i] - aFitted[i]);
  return std::sqrt(sse / m);
}

// With too few similar years the fitted values and errors stay 0, which would look like a perfect
// fit, so Count must be tested before they are read.
struct TTrial {
  TIndexArray Similar{};
  int Count = 0;
  double MaxDistTarget = 0;
  double MaxDistOthers = 0;
  TYieldArray Plain{};
  TYieldArray Weighted{};
  double PlainRmse = 0;
  double WeightedRmse = 0;
};

// One cut-off: the similar years of the target year and, when there are enough, the hindcasts.
TTrial RunTrial(const TScenarioModel& aModel, const TMatrix& D, double aCutoff, const TScenarioInput& aIn,
                const TScenarioOptions& aOpt, const TScenarioYearData& aData) {
  TTrial t;
  const TParamMatrix cutoff = CutoffPair(aCutoff);
  const int n = aIn.NumObs, m = n - 1;
  t.Similar = aModel.PickSimilarYears(&D, cutoff, n, n, t.MaxDistTarget);
  t.Count = CountIndexEntries(t.Similar);
  // The second test matters when the minimum is 0: no similar years must still give no hindcast.
  if (t.Count >= aOpt.MinSimYears && t.Count > 0) {
    // Both start as the trend, so a year GetFittedValues leaves alone counts with its trend
    // residual.
    t.Plain = aIn.Trend;
    t.Weighted = aIn.Trend;
    t.MaxDistOthers = aModel.GetFittedValues(D, cutoff, aOpt.MinSimYears, t.Plain, t.Weighted, aData);
    t.PlainRmse = Rmse(aIn.Yields, t.Plain, m);
    t.WeightedRmse = Rmse(aIn.Yields, t.Weighted, m);
  }
  return t;
}

// A destructor does the release, so an exception during the computation frees the components too.
struct TComponentsRelease {
  TScenarioModel& model;
  ~TComponentsRelease() { model.FreeMemory(); }
};

}  // namespace

// smNone stands for the trend row. Errors of 0.5 trend, 0.4 plain and 0.45 weighted choose plain;
// a tie between plain and weighted goes to weighted, and a tie with the trend goes to the similar
// years.
TScenarioModelType ChooseScenarioOutputRow(bool aEnoughSimilar, double aTrendRmse, double aPlainRmse,
                                           double aWeightedRmse) {
  if (!aEnoughSimilar) return smNone;
  if (!(aTrendRmse >= aPlainRmse || aTrendRmse >= aWeightedRmse)) return smNone;
  return aPlainRmse < aWeightedRmse ? smPlain : smWeighed;
}

TScenarioResult ComputeScenarioOutput(const TScenarioInput& aIn, const TScenarioOptions& aOpt) {
  const int n = aIn.NumObs, m = n - 1;
  if (aIn.NumSelected <= 0 || TScenarioModel::GetNumIndicators(aIn.Indicators) == 0)
    throw std::runtime_error("Scenario analysis is not possible because no indicators were selected!");
  if (n < 2) throw std::runtime_error("Scenario analysis is not possible with less than 2 observations!");
  // The minimum applies to the past years; the target year does not count.
  if (m < aOpt.MinObs) throw std::runtime_error("Less than the minimum required number of observations found");
  // This is the divisor of TrendSd below: with trend order 2, four past years leave 1, while three
  // leave 0 and are refused.
  if (m - aIn.TrendOrder - 1 <= 0)
    throw std::runtime_error("Too few years for the residual standard deviation of the trend (" + std::to_string(m) +
                             " years before the target year, trend order " + std::to_string(aIn.TrendOrder) + ")");

  TScenarioResult r;
  r.NumPast = m;
  TScenarioModel& model = TScenarioModel::Instance();
  model.Reset();
  TComponentsRelease release{model};

  // Components and distances.
  r.NumCompsUsed = aOpt.MinPCompCount;
  const TMatrix D = model.GetDistanceMatrix(aIn.IndicatorData, aIn.Indicators, n, aOpt.MinExplVariance, r.NumCompsUsed);
  r.EigenValuesAvailable = model.EigenValuesAvailable();
  // Without eigenvalues the cumulative shares stay empty.
  if (r.EigenValuesAvailable) {
    r.ExplainedPercent = 100 * TScenarioModel::CalcTotalExplVariance(aIn.NumSelected, r.NumCompsUsed, model.EigenValues());
    const TVector share = TScenarioModel::CalcExplVariance(aIn.NumSelected, model.EigenValues());
    for (int k = 1; k <= aIn.NumSelected; ++k) r.CumulativeShare.push_back(share.GetVal(k));
  }

  // Trend residuals.
  TYieldArray residuals{};
  double ss = 0;
  for (int j = 1; j <= m; ++j) {
    residuals[j] = aIn.Yields[j] - aIn.Trend[j];
    ss += residuals[j] * residuals[j];
  }
  // Divides by the degrees of freedom, unlike the Rmse below: a sum of 8 over 10 years with order
  // 1 gives 1 here and about 0.89 there.
  r.TrendSd = std::sqrt(ss / (m - aIn.TrendOrder - 1));
  const double meanYield = CalcMean(aIn.Yields, m);
  for (int j = 1; j <= m; ++j) r.YieldSS += (aIn.Yields[j] - meanYield) * (aIn.Yields[j] - meanYield);
  r.Trend.Available = true;
  r.Trend.Forecast = aIn.Trend[n];
  r.Trend.Rmse = std::sqrt(ss / m);

  TScenarioYearData data;
  data.Years = aIn.Years;
  data.Yields = aIn.Yields;
  data.Trend = aIn.Trend;
  data.MaxWeight = aOpt.MaxWeight;

  // Trials and the optimal cut-off.
  TTrial chosen;
  if (aOpt.CutoffOpt) {
    // Tries the cut-offs 0.1 to 5.0. A trial counts with the better of its two errors, and one
    // with too few years leaves its entry unset.
    for (int i = 1; i <= 50; ++i) {
      const TTrial t = RunTrial(model, D, 0.1 * i, aIn, aOpt, data);
      if (t.Count >= aOpt.MinSimYears && t.Count > 0) r.OptimisationResults[i] = std::min(t.PlainRmse, t.WeightedRmse);
    }
    r.OptimalIndex = GetOptimalCutoffIndex(r.OptimisationResults);
    if (r.OptimalIndex == 0) r.Notes.push_back("No trial cut-off found enough similar years.");
    r.OptimalCutoff = 0.1 * r.OptimalIndex;
    // Index 12 means a cut-off of 1.2; index 0 means no usable trial, and the entered cut-off is
    // used.
    r.CutoffUsed = r.OptimalIndex > 0 ? r.OptimalCutoff : aOpt.CutoffD1;
  } else {
    r.CutoffUsed = aOpt.CutoffD1;
  }
  // Runs the chosen cut-off again, since the trials of the loop were not kept.
  chosen = RunTrial(model, D, r.CutoffUsed, aIn, aOpt, data);
  r.MaxDistTarget = chosen.MaxDistTarget;
  r.MaxDistOthers = chosen.MaxDistOthers;

  // Similar and other years.
  const int s = chosen.Count;
  TYieldArray simResiduals{};
  GetResidualsOfYears(chosen.Similar, aIn.Yields, aIn.Trend, simResiduals);
  for (int j = 1; j <= s; ++j) {
    // simResiduals goes by position among the similar years, whereas years, distances and the
    // residuals array go by row.
    const int row = chosen.Similar[j];
    r.SimilarRows.push_back(row);
    r.SimilarYears.push_back(static_cast<int>(std::lround(aIn.Years[row])));
    model.AddSimilarYear(j, r.SimilarYears.back());
    r.SimilarResiduals.push_back(simResiduals[j]);
    r.SimilarDistances.push_back(D.GetVal(n, row));
  }
  const TIndexArray others = TScenarioModel::GetOtherYears(chosen.Similar, n);
  for (int j = 1; j <= CountIndexEntries(others); ++j) r.OtherResiduals.push_back(residuals[others[j]]);

  // Standard error of the predicted trend mean.
  r.SeMean = aIn.TrendOrder > 1 ? aIn.QuadraticSeMean : r.TrendSd * aIn.PredMeanFactor;
  // The two spreads add as squares: 3 and 4 give 5.
  r.Trend.StdErr = std::sqrt(r.TrendSd * r.TrendSd + r.SeMean * r.SeMean);

  // The same test as in RunTrial, so the fitted values and errors of the trial are filled whenever
  // this holds.
  const bool enough = s >= aOpt.MinSimYears && s > 0;
  if (!enough) {
    r.Notes.push_back("Not enough similar years found!");
  } else {
    TYieldArray weights{};
    GetInverseDistanceWeights(D, chosen.Similar, n, aOpt.MaxWeight, weights);
    for (int j = 1; j <= s; ++j) r.Weights.push_back(weights[j]);
    r.FittedPlain = chosen.Plain;
    r.FittedWeighted = chosen.Weighted;
    r.SimSd = CalcResidualStdDev(chosen.Similar, aIn.Yields, aIn.Trend);
    if (s < 2) r.Notes.push_back("With one similar year the spread of the similar years is not known.");
    const double stdErr = std::sqrt(r.SimSd * r.SimSd + r.SeMean * r.SeMean);
    // A trend of 5.0 and similar years on average 0.2 above theirs give 5.2.
    r.Plain = {true, aIn.Trend[n] + CalcMean(simResiduals, s), chosen.PlainRmse, stdErr};
    r.FittedPlain[n] = r.Plain.Forecast;
    const double w = CalcSum(weights, s);
    r.Weighted.Rmse = chosen.WeightedRmse;
    r.Weighted.StdErr = stdErr;
    // Guards the division. With residuals 0.2 and 0.4 and weights 3 and 1, the correction is (0.6
    // + 0.4) / 4 = 0.25.
    if (w != 0 && std::isfinite(w)) {
      r.Weighted.Available = true;
      r.Weighted.Forecast = aIn.Trend[n] + CalcDotProduct(simResiduals, weights, s) / w;
      r.FittedWeighted[n] = r.Weighted.Forecast;
    } else {
      r.FittedWeighted[n] = MissingValue;
      r.Notes.push_back("The weights of the similar years sum to 0: no distance-weighted forecast.");
    }
  }

  // Chosen row and its residual mean square over the past years.
  r.Chosen = ChooseScenarioOutputRow(enough, r.Trend.Rmse, r.Plain.Rmse, r.Weighted.Rmse);
  // The weighted error is set even without a weighted forecast, so that row can win the choice and
  // has to be replaced here.
  if (r.Chosen == smWeighed && !r.Weighted.Available) r.Chosen = r.Plain.Available ? smPlain : smNone;
  // A similar-years row adds the squared trend residuals of the other years to its own errors.
  double otherSS = 0;
  for (double e : r.OtherResiduals) otherSS += e * e;
  const double chosenRmse = r.Chosen == smPlain ? r.Plain.Rmse : r.Chosen == smWeighed ? r.Weighted.Rmse : r.Trend.Rmse;
  // The trend's error already covers all past years, so it adds nothing. For a similar-years row
  // an error of 0.5, a sum of 1.2 and 10 years give 0.25 + 0.12 = 0.37.
  r.ResidualMeanSquareFull = chosenRmse * chosenRmse + (r.Chosen == smNone ? 0.0 : otherSS / m);
  return r;
}
