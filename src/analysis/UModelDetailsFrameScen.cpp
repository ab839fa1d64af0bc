/*
 * Forecasts the target year's yield as its trend value, corrected, unless the trend alone is
 * chosen, by the trend residuals of past years with similar indicators. GenerateModelDetails makes
 * a TModel, ComputeModel fills it and writes the keys, and the page builder then calls TableRows
 * for each table and graph while that TModel exists. The component results live in the shared
 * TScenarioModel instance: it is reset before the distances are computed and released after the
 * page is built, so drawing must happen in between. GetModelIndicatifs later makes the record from
 * the key list, FSimilarYears and the settings.
 */
#include "analysis/UModelDetailsFrameScen.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "analysis/UModelDetailsReport.h"
#include "analysis/UScenarioReportRows.h"
#include "batch/UYearStatistics.h"
#include "framework/UArrayManager.h"
#include "framework/UCalendar.h"
#include "framework/UFixedFormat.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "framework/UTextUtilities.h"
#include "framework/UUserMessage.h"
#include "models/UModelFitter.h"
#include "models/UModelIndicatifs.h"
#include "platform/PlatformFolders.h"
#include "ui/UReportChart.h"
#include "ui/UWebBrowser.h"

namespace fs = std::filesystem;

namespace {

constexpr int kChartWidth = 325;
constexpr int kChartHeight = 250;
constexpr int kMaxTableColumns = 30;

// The finite test catches NaN, which no comparison with MissingValue would find.
bool IsMissing(double aValue) { return !std::isfinite(aValue) || aValue == MissingValue; }

// Pairs the set and restore calls that Qt's cursor stack needs, also when ComputeModel raises.
struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// A number of the list in a fixed format, without the blanks of its width.
std::string Num(double aValue, int aWidth, int aPrecision) { return Trim(FormatFixed(aValue, aWidth, aPrecision)); }

std::string YearLabel(double aYear) { return Trim(FormatFixed(aYear, 4, 0)); }

// The model's pictures are drawn by the scenario model on a chart (and a curve fit) lent for the
// one picture; both are taken back whatever happens.
struct TLentChart {
  // The model holds bare pointers to objects local to the caller. Declare this after the chart and
  // the curve fit: destruction runs in reverse, so the pointers are cleared before their targets
  // go.
  TScenarioModel& Model;
  TLentChart(TScenarioModel& aModel, IRChart& aChart, TCurveFit* aCurveFit) : Model(aModel) {
    Model.SetRChart(&aChart);
    Model.SetCurveFit(aCurveFit);
  }
  ~TLentChart() {
    Model.SetRChart(nullptr);
    Model.SetCurveFit(nullptr);
  }
};

// The principal-component results stored in the scenario model go when the report ends.
struct TComponentsRelease {
  ~TComponentsRelease() { TScenarioModel::Instance().FreeMemory(); }
};

// These three need a vector with at least one value: an empty one would dereference the end
// iterator or divide by zero. Callers test for that first.
double Smallest(const std::vector<double>& a) { return *std::min_element(a.begin(), a.end()); }
double Largest(const std::vector<double>& a) { return *std::max_element(a.begin(), a.end()); }
double Mean(const std::vector<double>& a) {
  double sum = 0;
  for (double v : a) sum += v;
  return sum / static_cast<double>(a.size());
}

}  // namespace

// Everything one report computes, for its keys and its tables.
struct TModelDetailsFrameScen::TModel {
  int n = 0;  // observations, the target year last
  int m = 0;  // the years before the target year
  TYearArray Years{};  // crop years, untransformed
  TYieldArray Yields{};
  TYieldArray Trend{};  // the fitted trend, the target year included
  TIndicatorMatrix Values{};
  // Indicator numbers from slot 1 on, in the order of the included codes.
  TIndicatorArray Indicators{};
  int p = 0;  // included indicators
  std::vector<std::string> IndicatorNames;
  // The plain trend fit.
  TStatisticsArray Stats{};
  TCoefficientsMatrix Coefficients{};
  TCaseStatsMatrix CaseStats{};
  // Components and distances (model types 1 and 2).
  bool Components = false;
  // Components in use. It is set to MinPCompCount before the distances are computed and read again
  // afterwards.
  int k = 0;
  // D is indexed by two years and holds squared distances. Loadings and FactorScores take the
  // component first, then the indicator or year; Input takes the indicator first, then the year.
  TMatrix D, Loadings, Deviations, CompScores, FactorScores, Input;
  TVector Share;  // cumulative share of the variance per component
  // Squared cut-off distances, to be compared with the squared distances of D.
  TParamMatrix Cutoff{};
  // The similar years of the target year.
  TIndexArray Similar{};
  int s = 0;
  TYieldArray SimResiduals{};  // slots 1 .. s
  TYieldArray Weights{};       // contribution weights, slots 1 .. s
  // Divisor that turns Weights into shares; it stays 0 without similar years or with the trend
  // alone.
  double SumWeights = 0;
  TYieldArray Fitted{};  // of the chosen model; slot n the forecast
};

TModelDetailsFrameScen::TModelDetailsFrameScen(QWidget* aParent) : TModelDetailsFrame(aParent) {
  setObjectName("ModelDetailsFrameScen");
}

TModelDetailsFrameScen::~TModelDetailsFrameScen() = default;

void TModelDetailsFrameScen::Reset() {
  TModelDetailsFrame::Reset();
  // With an empty list GetModelIndicatifs raises instead of making a record of the old model.
  FKeyValueList.Clear();
}

void TModelDetailsFrameScen::SetModelType(int aType) {
  // The range is tested before the cast, so a number outside the enumeration leaves the current
  // type in place.
  if (aType >= smNone && aType <= smWeighed) FModelType = static_cast<TScenarioModelType>(aType);
}

// The number is read from the first two characters of the indicator's name: "12" at the start
// gives 12. Anything else raises, because a wrong number would select the wrong data column.
int TModelDetailsFrameScen::GetIndicatorNoByCode(const std::string& aCode) {
  const std::string name = TArrayManager::CodeToName(aCode);
  long long number = 0;
  const std::string digits = name.substr(0, 2);
  if (!TryStrToIntFixed(digits, number)) throw EConvertError("'" + digits + "' is not a valid integer value");
  return static_cast<int>(number);
}

void TModelDetailsFrameScen::AddPublishedKeys(TStringList& aKeyValues) const {
  aKeyValues.Add("MinPCompCount=" + std::to_string(MinPCompCount));
  // Written here as the fraction of the setting; ComputeModel later sets the same key as a
  // percentage.
  aKeyValues.Add("MinExplVariance=" + Num(MinExplVariance, 6, 2));
  aKeyValues.Add("CutoffD1=" + Num(CutoffD1, 6, 2));
  aKeyValues.Add("MinSimYears=" + std::to_string(MinSimYears));
  aKeyValues.Add("MinObs=" + std::to_string(MinObs));
}

// --- the model -----------------------------------------------------------------------------------

void TModelDetailsFrameScen::GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) {
  const TBusyCursor busy;
  // Declared before the model and the page, so it acts after both are gone. The dendrogram, scree
  // and score plots still use the scenario instance while the page is built.
  const TComponentsRelease release;
  TModelDetailsFrame::GenerateModelDetails(ShowOutput, ResidualMeanSquare);
  TStringList& list = FKeyValueList;
  list.Add("DekadAsString=" + DekadLabel(Decade));
  list.Add("NumIncludedYears=" + std::to_string(NumIncludedYears));
  AddExcludedYearsKey(list);
  // The record takes the similar years from this field and not from the list, so a failed fit must
  // not leave the previous ones there.
  FSimilarYears.clear();

  TModel model;
  ComputeModel(model, ShowOutput);
  // ComputeModel sets n in its last steps, so 0 means that it returned early.
  if (model.n == 0 || !ShowOutput) return;  // no fit, or no page asked for

  TReportPage page;
  page.Name = "modeldetailsscen";
  // Graphs 12 and 13 have no branch of their own in TableRows: the request for graph11 draws all
  // three score plots.
  page.Graphs = {7, 8, 9, 10, 11, 12, 13, 15};
  page.FolderFailure = "Could not create directory ";
  // Refers to the local model, so the callback is valid during this call alone.
  page.Tables = [this, &model](const std::string& aName) { return TableRows(aName, model); };
  BuildReportPage(page);
}

void TModelDetailsFrameScen::ComputeModel(TModel& a, bool ShowOutput) {
  TStringList& list = FKeyValueList;
  // A number of the list: without a page the missing value stays a number for the record.
  const auto key = [ShowOutput](double aValue, int aWidth, int aPrecision) {
    if (IsMissing(aValue)) return ShowOutput ? std::string("*") : FloatToStrGeneral(MissingValue);
    return Num(aValue, aWidth, aPrecision);
  };

  // The data of the model.
  TArrayManager& arrays = SelectReportData();
  a.Years = arrays.GetCropYears();  // reads the selection's data
  a.Yields = arrays.GetYields();
  a.Values = arrays.GetIndicatorData();
  const int n = std::min(arrays.NumObservations(), kMaxYears);
  const int m = n - 1;
  // The last row is the target year, so at least one past year must precede it.
  if (n < 2) throw std::runtime_error("Scenario analysis is not possible with less than 2 observations!");
  const int trend = std::clamp(Timetrend, 0, 2);
  // The residual variance is divided by the past years less the trend terms and the constant. Five
  // past years with a quadratic trend leave 5 - 2 - 1 = 2; three would leave 0, and the division
  // would fail.
  if (m - trend - 1 <= 0)
    throw std::runtime_error("Too few years for the residual standard deviation of the trend (" + std::to_string(m) +
                             " years before the target year, trend order " + std::to_string(trend) + ")");
  TSettingsManager& settings = TSettingsManager::Instance();
  // Forecasts and residuals use this trend from the settings. The fit below supplies the
  // statistics, coefficients and case statistics.
  a.Trend = settings.GetFittedTrend();
  const double maxWeight = settings.GetMaxWeight();
  const int offset = static_cast<int>(std::lround(YearOffset));

  // The plain trend fit gives the statistics and coefficients of the trend.
  {
    TModelFitter fitter;
    // Both early returns in this block leave n at 0, which tells the caller to build no page.
    if (!fitter.RoutineBound()) {
      if (ShowOutput) ShowErrorPage();
      GetUserMessage().setText("The model details cannot be generated: the numerical library or its routine FITMODEL "
                               "is not available.",
                               umtError);
      return;
    }
    fitter.CalculatePlainTimetrend(trend, TransformType, offset);
    if (fitter.PlainTimetrendStatus() >= 1) {  // the fitter has reported the status text
      if (ShowOutput) ShowErrorPage();
      return;
    }
    a.Stats = fitter.GetStatistics();
    a.Coefficients = fitter.GetCoefficientMatrix();
    a.CaseStats = fitter.GetCaseStatistics();
  }
  // A trend fit has no indicator terms: the included indicators stay codes.
  {
    TStringList codes;
    std::swap(codes, FIncludedIndicators);
    AddStatsAndCoefficients(a.Stats, a.Coefficients, !ShowOutput, list);
    // Put back before the component analysis, which reads the included codes.
    std::swap(codes, FIncludedIndicators);
  }
  list.Add("ModelType=" + TScenarioModelHelper::ModelTypeToStr(FModelType));

  // Components and distances between the years.
  TScenarioModel& scenario = TScenarioModel::Instance();
  // The instance is shared, so results of an earlier report must go before new distances are asked
  // for.
  scenario.Reset();
  for (int i = 0; i < FIncludedIndicators.Count() && i < kMaxIndicators; ++i) {
    a.Indicators[i + 1] = GetIndicatorNoByCode(FIncludedIndicators[i]);
    a.IndicatorNames.push_back(TArrayManager::CodeToName(FIncludedIndicators[i]));
  }
  a.p = TScenarioModel::GetNumIndicators(a.Indicators);
  // Type smNone uses the trend alone; the matrices then stay empty and the tables that need them
  // return no rows.
  a.Components = FModelType != smNone;
  double explained = 0;
  if (a.Components) {
    if (a.p == 0) throw std::runtime_error("Scenario analysis is not possible because no indicators were selected!");
    a.k = MinPCompCount;
    a.D = scenario.GetDistanceMatrix(a.Values, a.Indicators, n, MinExplVariance, a.k);
    a.Deviations = scenario.EigenValues();
    // Without eigenvalues the explained variance stays 0 and Share stays empty, which leaves the
    // explained-variance table without rows.
    if (scenario.EigenValuesAvailable()) {
      explained = 100 * TScenarioModel::CalcTotalExplVariance(a.p, a.k, a.Deviations);
      a.Share = TScenarioModel::CalcExplVariance(a.p, a.Deviations);
    }
    // The order is fixed: the component scores need the loadings, and the factor scores need the
    // component scores.
    a.Loadings = scenario.GetLoadings(a.Values, a.Indicators, n);
    a.CompScores = scenario.GetCompScores(a.Values, a.Indicators, a.Loadings, n);
    a.FactorScores = scenario.GetAllFactorScores(n, a.p, a.CompScores, a.Deviations);
    a.Input = TScenarioModel::FillInputMatrix(a.Values, a.Indicators, n);
  }
  list.Add("PercTotalExplVariance=" + Num(explained, 6, 3));
  list.Add("NumCompsUsed=" + std::to_string(a.k));
  // Replaces the fraction by a percentage: 0.85 becomes "85.000", in the same unit as
  // PercTotalExplVariance.
  list.SetValues("MinExplVariance", Num(MinExplVariance * 100, 6, 3));
  list.Add("NumObs=" + std::to_string(m));

  // The similar years of the target year and the trend residuals.
  a.Cutoff[1] = a.Cutoff[2] = CutoffD1 * CutoffD1;
  double highest1 = 0;
  // CutoffD1 was squared to match the matrix: a cut-off of 1.5 admits squared distances around the
  // target row n up to 2.25. With the trend alone the call is skipped, and the zero-filled index
  // array gives no similar years.
  if (a.Components) a.Similar = scenario.PickSimilarYears(&a.D, a.Cutoff, n, n, highest1);
  a.s = CountIndexEntries(a.Similar);
  const int s = a.s;
  TYieldArray residuals{};
  double ss = 0;
  // Runs over the past years alone, since the target year's yield is what is being forecast.
  for (int j = 1; j <= m; ++j) {
    residuals[j] = a.Yields[j] - a.Trend[j];
    ss += residuals[j] * residuals[j];
  }
  // The same sum of squares serves two measures. With a sum of 12, ten past years and a linear
  // trend, sd is the root of 12 / 8, about 1.225, and the root mean square error is the root of 12
  // / 10, about 1.095.
  const double sd = std::sqrt(ss / (m - trend - 1));
  const double trendRmse = std::sqrt(ss / m);

  list.Add("NumSimYears=" + std::to_string(s));
  // The list in the shared instance is emptied first, or years of an earlier selection would
  // remain in it. Each row number is then turned into its crop year.
  scenario.ClearSimilarYears();
  for (int j = 1; j <= s; ++j) scenario.AddSimilarYear(j, static_cast<int>(std::lround(a.Years[a.Similar[j]])));
  FSimilarYears = scenario.GetSimilarYears();
  list.Add("SimilarYears=" + FSimilarYears);
  list.Add("HighestTolDist1=" + Num(highest1, 5, 3));

  // Slot j belongs to the year in Similar[j], not to row j, so later sums over 1 to s pair it with
  // the weights in the same slots.
  GetResidualsOfYears(a.Similar, a.Yields, a.Trend, a.SimResiduals);
  std::vector<double> similar;
  for (int j = 1; j <= s; ++j) similar.push_back(a.SimResiduals[j]);
  list.Add("NumSim=" + std::to_string(s));
  for (const char* name : {"MinSim", "AvgSim", "MaxSim"}) {
    const std::string text(name);
    // The empty case is tested before the helpers are called; such a key then shows a dash.
    const double v = similar.empty() ? 0 : text == "MinSim" ? Smallest(similar) : text == "AvgSim" ? Mean(similar)
                                                                                                    : Largest(similar);
    list.Add(text + "=" + (similar.empty() || !a.Components ? std::string("-") : Num(v, 6, 3)));
  }
  const TIndexArray others = TScenarioModel::GetOtherYears(a.Similar, n);
  std::vector<double> other;
  for (int j = 1; j <= CountIndexEntries(others); ++j) other.push_back(residuals[others[j]]);
  // Of all rows, the similar years and the target year itself are taken off: 21 rows with 4
  // similar years leave 16.
  list.Add("NumOther=" + std::to_string(n - s - 1));
  list.Add("MinOther=" + (other.empty() ? std::string("-") : Num(Smallest(other), 6, 3)));
  list.Add("AvgOther=" + (other.empty() ? std::string("-") : Num(Mean(other), 6, 3)));
  list.Add("MaxOther=" + (other.empty() ? std::string("-") : Num(Largest(other), 6, 3)));

  // The forecasts and the hindcasts of the past years.
  TYieldArray inverse{};
  // The forecasts stay missing when there is no similar year or the weights add up to 0.
  double plain = MissingValue, weighted = MissingValue;
  // Both series start as the trend, so a slot that GetFittedValues does not change keeps the trend
  // value.
  TYieldArray fittedPlain = a.Trend, fittedWeighted = a.Trend;
  double highest2 = 0;
  if (a.Components) {
    GetInverseDistanceWeights(a.D, a.Similar, n, maxWeight, inverse);
    // The forecast is the trend plus the mean residual of the similar years: a trend of 5.0 with
    // residuals 0.2 and 0.4 gives 5.3.
    if (s > 0) plain = a.Trend[n] + CalcMean(a.SimResiduals, s);
    const double w = CalcSum(inverse, s);
    // The weighted form divides by the sum of the weights: with weights 2 and 1 the same residuals
    // give 5.0 + (0.4 + 0.4) / 3, about 5.267.
    if (w != 0) weighted = a.Trend[n] + CalcDotProduct(a.SimResiduals, inverse, s) / w;
    TScenarioYearData data;
    data.Years = a.Years;
    data.Yields = a.Yields;
    data.Trend = a.Trend;
    data.MaxWeight = maxWeight;
    // Fills both hindcast series. Its distance and the one from the target year's own search
    // together decide the cut-off stored in the record.
    highest2 = scenario.GetFittedValues(a.D, a.Cutoff, MinSimYears, fittedPlain, fittedWeighted, data);
  }
  list.Add("HighestTolDist2=" + Num(highest2, 5, 3));
  double ssePlain = 0, sseWeighted = 0;
  // Both error sums are formed; the chosen model type decides below which one is reported.
  for (int i = 1; i <= m; ++i) {
    ssePlain += (a.Yields[i] - fittedPlain[i]) * (a.Yields[i] - fittedPlain[i]);
    sseWeighted += (a.Yields[i] - fittedWeighted[i]) * (a.Yields[i] - fittedWeighted[i]);
  }
  const double rmse = FModelType == smPlain     ? std::sqrt(ssePlain / m)
                      : FModelType == smWeighed ? std::sqrt(sseWeighted / m)
                                                : trendRmse;
  list.SetValues("RMSQ_ERR_PRED", key(rmse, 7, 3));

  // The standard error of prediction: the trend's error of the mean with the spread of the trend
  // residuals (trend alone) or of the similar years' residuals. One similar year has no spread.
  const double seMean = trend == 2 ? a.Stats[quenlib::summary::kStdErrPredMean]
                                   : sd * CalcPredMeanFactor(TargetYear, StartYear, EndYear, offset, trend);
  // No similar years means no added spread, while a single one makes the error unknown, which is a
  // different case: the result is then missing and not 0.
  const double sdSim = s >= 2 ? CalcResidualStdDev(a.Similar, a.Yields, a.Trend) : (s == 0 ? 0.0 : MissingValue);
  const double spread = FModelType == smNone ? sd : sdSim;
  // The two independent parts are added as squares: a spread of 0.4 and an error of the mean of
  // 0.3 give 0.5. If either is missing, so is the result.
  const double seNew = IsMissing(seMean) || IsMissing(spread) ? MissingValue : std::sqrt(spread * spread + seMean * seMean);
  list.SetValues("STD_ERR_PRED_NEW", key(seNew, 7, 3));

  // The prediction and the fit of the chosen model.
  const int at = list.IndexOfName("PRED");
  if (at >= 0) list.Delete(at);
  double ssy = 0;
  if (a.Components) {
    // These two keys go for the same reason, but just for the component models; with the trend
    // alone the values of the fit stand.
    for (const char* name : {"RSQ", "RES_STD_DEV"})
      if (list.IndexOfName(name) >= 0) list.Delete(list.IndexOfName(name));
    const double mean = CalcMean(a.Yields, m);
    for (int i = 1; i <= m; ++i) ssy += (a.Yields[i] - mean) * (a.Yields[i] - mean);
  }
  list.Add("TREND_FOR_TARGET_YR=" + key(a.Trend[n], 7, 3));
  if (a.Components) {
    const bool isPlain = FModelType == smPlain;
    const double sse = isPlain ? ssePlain : sseWeighted;
    // Share of the variation of the past yields explained by the hindcasts: error 3 against total
    // 12 gives 75. Hindcasts worse than the mean give a negative value, shown as a dash; a total
    // of 0 skips the division.
    const double rsq = 100 * (1 - (ssy > 0 ? sse / ssy : 0));
    list.Add("RSQ=" + (rsq < 0 ? std::string("-") : Num(rsq, 7, 3)));
    list.Add("RES_STD_DEV=" + key(sd, 7, 3));
    list.Add("PRED=" + key(isPlain ? plain : weighted, 7, 3));
    // The range adds the lowest and highest residual of the similar years to the trend: a trend of
    // 5.0 with residuals from -0.3 to 0.4 gives 4.7 and 5.4. One year gives no range, hence the
    // dash.
    list.Add("PRED_PESSIM=" + (s < 2 ? std::string("-") : key(a.Trend[n] + Smallest(similar), 7, 3)));
    list.Add("PRED_OPTIM=" + (s < 2 ? std::string("-") : key(a.Trend[n] + Largest(similar), 7, 3)));
    std::string distances;
    for (int j = 1; j <= s; ++j) {
      const double d = a.D.GetVal(n, a.Similar[j]);
      // For the weighted model the distance is recovered from the weight in use, so a weight of 4
      // is listed as 0.25. A weight of 0 has no reciprocal and falls back to the matrix entry.
      distances += (j > 1 ? ";" : "") + FloatToStrGeneral(isPlain || inverse[j] == 0 ? d : 1 / inverse[j]);
    }
    list.Add("EUCLID_DIST=" + distances);
  } else {
    // With the trend alone the forecast is the trend value. The other keys are still written, so
    // the list has the same names for each model type.
    list.Add("PRED=" + key(a.Trend[n], 7, 3));
    list.Add("PRED_OPTIM=-");
    list.Add("PRED_PESSIM=-");
    list.Add("EUCLID_DIST=");
  }

  // The contribution of each similar year to the forecast.
  double weightedSum = 0;
  for (int j = 1; j <= s; ++j) {
    // The plain model shares equally, so 4 similar years weigh 0.25 each. The loop does not run
    // for s = 0, so that division cannot fail.
    a.Weights[j] = FModelType == smPlain ? 1.0 / s : FModelType == smWeighed ? inverse[j] : 0.0;
    a.SumWeights += a.Weights[j];
    weightedSum += a.Weights[j] * a.SimResiduals[j];
  }
  // This is the amount the model adds to the trend. The tolerance avoids dividing by a sum of
  // practically zero.
  list.Add("SUM_OF_CONTRIBUTIONS=" +
           (std::fabs(a.SumWeights) <= 1e-7 ? std::string("0") : Num(weightedSum / a.SumWeights, 6, 3)));

  // The fitted values of the chosen model, the forecast in the target year's slot.
  a.Fitted = FModelType == smPlain ? fittedPlain : FModelType == smWeighed ? fittedWeighted : a.Trend;
  // Slot n still holds a hindcast or trend value, which the forecast replaces. It may be the
  // missing value.
  if (FModelType == smPlain) a.Fitted[n] = plain;
  if (FModelType == smWeighed) a.Fitted[n] = weighted;
  // Set after everything else, because a nonzero n tells GenerateModelDetails that the model is
  // complete.
  a.n = n;
  a.m = m;
}

// --- tables --------------------------------------------------------------------------------------

std::string TModelDetailsFrameScen::GetHtmlTableRows(const std::vector<std::string>& aLabels,
                                                     const TReportColumns& aColumns) const {
  const std::size_t columns = std::min<std::size_t>(aColumns.size(), kMaxTableColumns);
  std::string html;
  // The labels decide the number of rows. A column that is too short is filled up with asterisks,
  // and values beyond the last label are not printed.
  for (std::size_t r = 0; r < aLabels.size(); ++r) {
    html += "<TR>\r\n";
    // An empty label gives no cell at all, so unlabelled tables start with their first number.
    if (!aLabels[r].empty()) html += "<TD>" + HtmlEscape(aLabels[r]) + "</TD>";
    for (std::size_t c = 0; c < columns; ++c) {
      const double v = r < aColumns[c].size() ? aColumns[c][r] : MissingValue;
      std::string text = "*";
      if (!IsMissing(v)) {
        // The first four columns have three decimals, later ones two. A value that would round to
        // almost nothing is written with an exponent instead: 0.0004 in the first column, or 0.004
        // in the fifth. Zero takes that path too.
        const bool early = c < 4;
        text = std::fabs(v) < (early ? 0.001 : 0.01) ? FormatReportExponent(v) : Num(v, early ? 7 : 6, early ? 3 : 2);
      }
      html += "<TD ALIGN=\"right\">" + text + "</TD>";
    }
    html += "</TR>\r\n";
  }
  return html;
}

// Used where the number or meaning of the columns depends on the model, such as one column per
// component.
std::string TModelDetailsFrameScen::HeaderRow(const std::string& aFirst, const std::vector<std::string>& aCaptions) {
  std::string html = "<TR><TH ALIGN=\"left\">" + HtmlEscape(aFirst) + "</TH>";
  for (const std::string& caption : aCaptions) html += "<TH ALIGN=\"right\">" + HtmlEscape(caption) + "</TH>";
  return html + "</TR>\r\n";
}

// Puts a blank picture where a graph does not apply, overwriting one from an earlier report. The
// error code form of the copy does not throw, so a missing blank picture does not end the report.
void TModelDetailsFrameScen::CopyEmptyGraph(const std::string& aBaseName) const {
  const fs::path empty = platform::ProgramFolder() / "resources" / "emptygraph.bmp";
  std::error_code ec;
  fs::copy_file(empty, ReportFolderPath() / (aBaseName + ".bmp"), fs::copy_options::overwrite_existing, ec);
}

// Called by the page builder with one name at a time. Several branches also draw a picture or copy
// the blank one, so they must run even where they return no rows.
std::string TModelDetailsFrameScen::TableRows(const std::string& aName, const TModel& a) {
  const int n = a.n, m = a.m;
  const auto bitmap = [this](const std::string& aBaseName) { return (ReportFolderPath() / (aBaseName + ".bmp")).string(); };
  const auto yearsOf = [&a](int aCount) {
    std::vector<int> years;
    for (int i = 1; i <= aCount; ++i) years.push_back(static_cast<int>(std::lround(a.Years[i])));
    return years;
  };
  // Because rows are counted by labels, a table without captions still needs one empty label per
  // row.
  const auto unlabelled = [](const TReportColumns& aColumns) {
    return std::vector<std::string>(aColumns.empty() ? 0 : aColumns[0].size(), std::string());
  };
  std::vector<std::string> components;
  for (int c = 1; c <= a.k; ++c) components.push_back("Factor " + std::to_string(c));

  if (aName == "Coefficients") {
    const int trend = std::clamp(Timetrend, 0, 2);
    // The trend fit has no indicator terms, so the constant and the trend terms are all the rows
    // there are.
    std::vector<std::string> labels{"Constant"};
    if (trend >= 1) labels.push_back("Timetrend linear");
    if (trend == 2) labels.push_back("Timetrend quadr.");
    TReportColumns columns(5);
    for (int c = 1; c <= 5; ++c)
      for (std::size_t r = 1; r <= labels.size(); ++r)
        columns[static_cast<std::size_t>(c - 1)].push_back(a.Coefficients(static_cast<int>(r), c));
    return GetHtmlCoefficientRows(labels, columns);
  }
  if (aName == "CaseStats") {
    std::vector<std::string> labels;
    for (int i = 1; i <= m; ++i) labels.push_back(std::to_string(std::lround(a.Years[i])));
    TReportColumns columns;
    if (a.Components) {
      columns.assign(4, {});
      for (int i = 1; i <= m; ++i) {
        // Distances are stored squared, so the root is shown. The maximum with 0 keeps a tiny
        // negative rounding result from becoming NaN.
        columns[0].push_back(std::sqrt(std::max(0.0, a.D.GetVal(n, i))));
        columns[1].push_back(a.Yields[i]);
        columns[2].push_back(a.Fitted[i]);
        // Fitted minus observed, which is the opposite sign of the trend residuals used for the
        // forecast.
        columns[3].push_back(a.Fitted[i] - a.Yields[i]);
      }
      return HeaderRow("Year", {"Distance", "Observed", "Fitted", "Fitted - observed"}) +
             GetHtmlTableRows(labels, columns);
    }
    columns.assign(3, {});
    for (int i = 1; i <= m; ++i) {
      columns[0].push_back(a.Yields[i]);
      // With the trend alone the fitted values and residuals come from the case statistics of the
      // plain trend fit.
      columns[1].push_back(a.CaseStats(i, 1));
      columns[2].push_back(a.CaseStats(i, 2));
    }
    return HeaderRow("Year", {"Observed", "Fitted", "Residual"}) + GetHtmlTableRows(labels, columns);
  }
  if (aName == "Loadings") {
    if (!a.Components) return "";
    TReportColumns columns(static_cast<std::size_t>(a.k));
    for (int c = 1; c <= a.k; ++c)
      for (int j = 1; j <= a.p; ++j) columns[static_cast<std::size_t>(c - 1)].push_back(a.Loadings.GetVal(c, j));
    return HeaderRow("Indicator name", components) + GetHtmlTableRows(a.IndicatorNames, columns);
  }
  if (aName == "ExplainedVariance") {
    if (!a.Components || a.Share.NrOfElem() == 0) return "";
    std::vector<std::string> labels;
    TReportColumns columns(2);
    for (int c = 1; c <= a.Share.NrOfElem(); ++c) {
      // Share is cumulative, so a component's own part is the difference from the one before:
      // shares 0.60 and 0.85 show 60 and 25, with totals 60 and 85.
      const double previous = c > 1 ? a.Share.GetVal(c - 1) : 0;
      labels.push_back(std::to_string(c));
      columns[0].push_back(100 * (a.Share.GetVal(c) - previous));
      columns[1].push_back(100 * a.Share.GetVal(c));
    }
    return GetHtmlTableRows(labels, columns);
  }
  if (aName == "Prediction") {
    std::vector<std::string> labels;
    TReportColumns columns(4);
    for (int j = 1; j <= a.s && a.Components; ++j) {
      const int row = a.Similar[j];
      const bool weighed = std::fabs(a.SumWeights) > 1e-7;
      labels.push_back(YearLabel(a.Years[row]));
      columns[0].push_back(std::sqrt(std::max(0.0, a.D.GetVal(n, row))));
      // Weights are shown as shares of their sum: 2 and 1 become 0.667 and 0.333. The last column
      // adds up to SUM_OF_CONTRIBUTIONS.
      columns[1].push_back(weighed ? a.Weights[j] / a.SumWeights : MissingValue);
      columns[2].push_back(a.SimResiduals[j]);
      columns[3].push_back(weighed ? a.Weights[j] * a.SimResiduals[j] / a.SumWeights : MissingValue);
    }
    return GetHtmlTableRows(labels, columns);
  }
  if (aName == "JackknifingResults") {
    if (!a.Components) return "";
    // The hindcasts are computed again for their details, so these inputs must be the same as in
    // ComputeModel or the table would disagree with the fitted values.
    TScenarioYearData data;
    data.Years = a.Years;
    data.Yields = a.Yields;
    data.Trend = a.Trend;
    data.MaxWeight = TSettingsManager::Instance().GetMaxWeight();
    return HindcastTableRows(TScenarioModel::Instance().GetHindcastRows(a.D, a.Cutoff, MinSimYears, data));
  }
  if (aName == "graph7") {
    return GetHtmlYearTableRows(DrawFittedGraph(a.Years, a.Yields, a.Fitted, n));
  }
  if (aName == "graph8") {
    // These are the residuals of the plain trend fit, whichever model type is chosen.
    const TReportColumns plotted = DrawResidualsGraph(n, a.CaseStats);
    return GetHtmlTableRows(unlabelled(plotted), plotted);
  }
  if (aName == "graph15") {
    std::vector<std::string> labels;
    for (int i = 1; i < n; ++i)
      if (!IsMissing(a.Fitted[i]) && !IsMissing(a.Yields[i])) labels.push_back(YearLabel(a.Years[i]));
    return GetHtmlTableRows(labels, DrawObservedVsFittedGraph(a.Years, a.Fitted, a.Yields, n, "graph15"));
  }
  if (aName == "graph9") {
    // Clustering needs component results; without them the page gets the blank picture and no
    // table.
    if (!a.Components || a.k == 0) {
      CopyEmptyGraph("graph9");
      return "";
    }
    {
      TReportChart chart(kChartWidth, 2 * kChartHeight);
      const TLentChart lent(TScenarioModel::Instance(), chart, nullptr);
      TScenarioModel::Instance().ScenarioDendrogramGraphs(bitmap("graph9"), a.Input, yearsOf(n));
    }
    if (!fs::exists(bitmap("graph9"))) CopyEmptyGraph("graph9");  // the years could not be clustered
    std::vector<std::string> numbers, labels;
    // The captions are two-digit indicator numbers: 7 becomes "07" and 12 stays "12".
    for (int j = 1; j <= a.p; ++j) numbers.push_back((a.Indicators[j] < 10 ? "0" : "") + std::to_string(a.Indicators[j]));
    TReportColumns columns(static_cast<std::size_t>(a.p));
    for (int i = 1; i <= n; ++i) {
      labels.push_back(YearLabel(a.Years[i]));
      // The table shows the input matrix of the analysis, years down and indicators across, with
      // the target year as its last row.
      for (int j = 1; j <= a.p; ++j) columns[static_cast<std::size_t>(j - 1)].push_back(a.Input.GetVal(j, i));
    }
    return HeaderRow("Year", numbers) + GetHtmlTableRows(labels, columns);
  }
  if (aName == "graph10") {
    if (!a.Components) {
      CopyEmptyGraph("graph10");
      return "";
    }
    TReportChart chart(kChartWidth, kChartHeight);
    const TLentChart lent(TScenarioModel::Instance(), chart, nullptr);
    // The scree plot has no table of its own, so the branch returns empty text after drawing.
    TScenarioModel::Instance().ScenarioScreePlotGraphs(bitmap("graph10"), a.Deviations);
    return "";
  }
  if (aName == "graph11") return DrawScorePlots(a);
  return "";  // graph14 (the components are computed with the model) and any other name
}

// Makes the pictures graph11 to graph13 in one go and returns the table of factor scores that goes
// with them. Each of the three gets either a plot or the blank picture.
std::string TModelDetailsFrameScen::DrawScorePlots(const TModel& a) {
  const int n = a.n;
  // A plot needs two components for its axes.
  if (!a.Components || a.k < 2) {
    for (const char* name : {"graph11", "graph12", "graph13"}) CopyEmptyGraph(name);
  } else {
    std::vector<int> years;
    for (int i = 1; i <= n; ++i) years.push_back(static_cast<int>(std::lround(a.Years[i])));
    // The plots show the component scores, in which the distances between the years are
    // measured, so that the cut-off circles enclose the years within the cut-off.
    const auto plot = [&](const char* aName, int aFactor1, int aFactor2) {
      TReportChart chart(kChartWidth, kChartHeight);
      TCurveFit extremes;  // each plot's range from its own points
      const TLentChart lent(TScenarioModel::Instance(), chart, &extremes);
      TScenarioModel::Instance().ScenarioScoresPlotGraphs((ReportFolderPath() / (std::string(aName) + ".bmp")).string(),
                                                          aFactor1, aFactor2, a.CompScores, a.Cutoff, years);
    };
    plot("graph11", 1, 2);
    // Two components form one pair, so the other two pictures are blank.
    if (a.k == 2) {
      CopyEmptyGraph("graph12");
      CopyEmptyGraph("graph13");
    } else {
      // Together with the first plot this covers the three pairs among components 1 to 3. Four
      // components would have six pairs, so from there on the user is told that some are not
      // drawn.
      plot("graph12", 3, 2);
      plot("graph13", 1, 3);
      if (a.k > 3) GetUserMessage().setText("Cannot create more than 3 factor plots", umtInfo);
    }
  }
  if (!a.Components) return "";
  std::vector<std::string> components, labels;
  for (int c = 1; c <= a.k; ++c) components.push_back("Factor " + std::to_string(c));
  // The table lists FactorScores while the plots use CompScores, so its numbers need not match the
  // plotted positions.
  TReportColumns columns(static_cast<std::size_t>(a.k));
  for (int i = 1; i <= n; ++i) {
    labels.push_back(YearLabel(a.Years[i]));
    for (int c = 1; c <= a.k; ++c) columns[static_cast<std::size_t>(c - 1)].push_back(a.FactorScores.GetVal(c, i));
  }
  return HeaderRow("Year", components) + GetHtmlTableRows(labels, columns);
}

// --- the record ----------------------------------------------------------------------------------

std::unique_ptr<TModelIndicatifs> TModelDetailsFrameScen::GetModelIndicatifs() {
  // The values below come from the last report's keys and from the current settings, so the
  // settings must still be those of that report.
  if (FKeyValueList.Empty()) throw std::runtime_error("Important model details were not available!");
  const TStringList& list = FKeyValueList;
  const auto number = [&list](const char* aKey) { return TModelIndicatifs::StrToFloatEx(list.Values(aKey)); };
  auto record = std::make_unique<TScenarioIndicatifs>();
  record->SetSTART_YEAR(StartYear);
  record->SetEND_YEAR(EndYear);
  record->SetNUMBER_OF_YEARS(NumIncludedYears);
  record->SetTRANSFORM_YEARS(TGeneralModelHelper::TransformTypeToStr(TransformType));
  record->SetYEAR_OFFSET(std::round(YearOffset));
  record->SetORDER_OF_TIMETREND(Timetrend);
  // A dash stands for a negative value in the report; the record stores 0 for it.
  record->SetRSQ(Trim(list.Values("RSQ")) == "-" ? 0.0 : number("RSQ"));
  record->SetRES_STD_DEV(number("RES_STD_DEV"));
  record->SetRES_DF(number("RES_DF"));
  record->SetRMSQ_ERR_PRED(number("RMSQ_ERR_PRED"));
  record->SetSTD_ERR_PRED_NEW(number("STD_ERR_PRED_NEW"));
  record->SetCONST_COEF(number("CONST_COEF"));
  record->SetTIMETREND_LIN(number("TIMETREND_LIN"));
  record->SetTIMETREND_QUAD(number("TIMETREND_QUAD"));
  long long components = 0;
  // The key is absent when the trend could not be fitted; the count is then 0 and no error is
  // raised. The explained variance below is treated the same way.
  record->SetPCOMP_COUNT(TryStrToIntFixed(Trim(list.Values("NumCompsUsed")), components) ? static_cast<int>(components)
                                                                                         : 0);
  double explained = 0;
  record->SetPERC_EXPL_VARIANCE(TryStrToFloatFixed(Trim(list.Values("PercTotalExplVariance")), explained) ? explained
                                                                                                         : 0.0);
  // The record keeps the larger of the distances from the forecast and the hindcasts: 1.2 and 1.45
  // give 1.45. If the report ended before both were written, the setting is stored instead.
  if (list.IndexOfName("HighestTolDist1") >= 0 && list.IndexOfName("HighestTolDist2") >= 0)
    record->SetCUTOFFD(std::max(number("HighestTolDist1"), number("HighestTolDist2")));
  else
    record->SetCUTOFFD(CutoffD1);
  record->SetSCEN_MODEL_TYPE(list.Values("ModelType"));
  record->SetExcludedYears(GetExcludedYears());
  record->SetIncludedIndicators(GetIncludedIndicators());
  // Slot by slot, these years match the distances stored next, since both were written in the
  // order of the similar-year index.
  record->SetSimilarYears(FSimilarYears);
  record->SetDistances(list.Values("EUCLID_DIST"));
  // Comes after the setters, so that the new record starts out as unchanged.
  record->SetDirty(false);
  return record;
}
