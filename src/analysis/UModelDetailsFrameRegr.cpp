/*
 * Fits a regression once more through FITMODEL of a library loaded at run time and turns the
 * result into report keys, tables, graphs and a record. GenerateModelDetails gathers the selected
 * data in a TFit, calls the routine and writes the statistics to the inherited FKeyValueList, with
 * the t and p values of the indicators in two lists of their own. The TFit lives for that one
 * call: the page builder gets a callback to TableRows, which reads it by table or graph name.
 * GetModelIndicatifs uses the lists and the settings, so a report must have been generated before
 * it, with or without a page.
 */
#include "analysis/UModelDetailsFrameRegr.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/UModelDetailsReport.h"
#include "framework/UArrayManager.h"
#include "framework/UCalendar.h"
#include "framework/UFixedFormat.h"
#include "framework/UTextUtilities.h"
#include "framework/UUserMessage.h"
#include "models/UDistributions.h"
#include "models/UModelIndicatifs.h"
#include "platform/LibraryLoader.h"
#include "ui/UChart.h"

namespace {

// NaN is unequal to everything, itself included, so the comparison with MissingValue alone would
// let it pass as a number.
bool IsMissing(double aValue) { return !std::isfinite(aValue) || aValue == MissingValue; }

// Qt keeps override cursors on a stack, so each set needs one restore. The destructor gives it on
// early returns and exceptions too.
struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The record's numbers are read back from the text of the list, so they have the precision of that
// text and not that of the routine's output.
double KeyNumber(const TStringList& aList, const char* aKey) {
  return TModelIndicatifs::StrToFloatEx(aList.Values(aKey));
}

}  // namespace

// The input and output arrays of one FITMODEL call.
struct TModelDetailsFrameRegr::TFit {
  // Rows in use. The arrays count from 1 and row n is the target year, so the past years are rows
  // 1 to n - 1.
  int n = 0;
  int Count = 0;  // included indicators
  TYearArray PlainYears{};
  TYieldArray Yields{};
  TStatisticsArray Stats{};
  // One row per estimate: the constant, then the trend terms, then the indicators. Columns 3 and 4
  // hold the t and p values.
  TCoefficientsMatrix Coefficients{};
  // One row per year. Column 1 is the fitted value, 2 the residual, 3 the leverage, 6 the
  // influence on the prediction; 7 and 9 are the axes of the normal probability plot.
  TCaseStatsMatrix CaseStats{};
  // Indexed like the columns of CaseStats: entries 2, 3 and 6 are the limits for the residual,
  // leverage and influence graphs.
  TLimitsArray Limits{};
  std::vector<std::string> IndicatorNames;
};

// A failed load does not stop the frame from being built. A library without the routine is dropped
// as well, so a null FLibrary is the single sign that no fit is possible.
TModelDetailsFrameRegr::TModelDetailsFrameRegr(QWidget* aParent) : TModelDetailsFrame(aParent) {
  setObjectName("ModelDetailsFrameRegr");
  try {
    FLibrary = std::make_unique<platform::QuenlibLibrary>();
    if (FLibrary->Routines().FITMODEL == nullptr) FLibrary.reset();
  } catch (const std::exception&) {
    FLibrary.reset();  // a report says that the library is missing
  }
}

// Defined here because the header merely declares QuenlibLibrary, and unique_ptr needs the
// complete type to delete it.
TModelDetailsFrameRegr::~TModelDetailsFrameRegr() = default;

void TModelDetailsFrameRegr::GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) {
  const TBusyCursor busy;
  TModelDetailsFrame::GenerateModelDetails(ShowOutput, ResidualMeanSquare);
  TStringList& list = FKeyValueList;
  list.Add("DekadAsString=" + DekadLabel(Decade));
  const std::string target = std::to_string(TargetYear);
  // A target year of 2024 gives "24"; a number of fewer than four digits is kept whole.
  list.Add("ShortTargetYear=" + (target.size() >= 4 ? target.substr(2, 2) : target));
  list.Add("NumIncludedYears=" + std::to_string(NumIncludedYears));

  AddExcludedYearsKey(list);
  // Emptied before the first early return, so that a failed report does not leave the t and p
  // values of the previous model behind.
  FIndicatorTValues.Clear();
  FIndicatorPValues.Clear();

  if (!FLibrary) {
    if (ShowOutput) ShowErrorPage();
    GetUserMessage().setText("The model details cannot be generated: the numerical library or its routine FITMODEL "
                             "is not available.",
                             umtError);
    return;
  }

  // The data of the model.
  TArrayManager& arrays = SelectReportData();
  FIncludedIndicators.Assign(arrays.GetIncludedIndicatorNames());
  TFit fit;
  fit.PlainYears = arrays.GetCropYears();
  fit.Yields = arrays.GetYields();
  TIndicatorMatrix values = arrays.GetIndicatorData();
  // The work arrays have a fixed size, so rows beyond kMaxYears are left out of the fit.
  fit.n = std::min(arrays.NumObservations(), kMaxYears);
  const int n = fit.n;

  if (CalibrationMode) {
    // A different last year is reported, but the fit goes on with the data as it is.
    if (n >= 1 && std::lround(fit.PlainYears[n]) != TargetYear)
      GetUserMessage().setText("Last crop year is not equal to given target year!", umtError);
    // In calibration the target year has no indicator values to predict from. The code is put in
    // its row for the whole range of indicators, not just the included ones, and the tables later
    // blank what the fit derives from that row.
    if (n >= 1)
      for (int j = 1; j <= arrays.GetIndicatorNames().Count() && j <= kMaxIndicators; ++j) values(n, j) = CalibrationCode;
  }

  TIndicatorArray included{};
  fit.Count = std::min(FIncludedIndicators.Count(), kMaxIndicators);
  for (int i = 0; i < fit.Count; ++i) {
    // The indicator number is the first two characters of the name, so a name starting with "07"
    // gives 7. FITMODEL reads the numbers from slot 1 on, whereas IndicatorNames starts at 0.
    const std::string name = TArrayManager::CodeToName(FIncludedIndicators[i]);
    long long number = 0;
    TryStrToIntFixed(name.substr(0, 2), number);
    included[i + 1] = static_cast<std::int32_t>(number);
    fit.IndicatorNames.push_back(arrays.GetIndicatorName(static_cast<int>(number)));
  }

  TYearArray years = fit.PlainYears;
  // The logarithm is taken here of the year less the offset: 1990 with offset 1980 gives ln 10,
  // about 2.303. The offset passed on is then 0, or it would count twice. PlainYears stays
  // untransformed for labels and graphs.
  double offset = YearOffset;
  if (TransformType == tfLogarithmic) {
    for (int i = 1; i <= n; ++i) years[i] = std::log(years[i] - YearOffset);
    offset = 0;
  }
  const int trend = std::clamp(Timetrend, 0, 2);
  // FITMODEL takes its arguments by address, so the sizes and switches need variables of their
  // own. The leading dimensions are the declared array sizes, not the number of rows in use.
  const std::int32_t numObs = n, ldObs = kMaxYears, numInd = kMaxIndicators, trendTerms = trend, orth = 0;
  // The estimates are the constant, the trend terms and the indicators: a quadratic trend with 3
  // indicators gives 2 + 3 + 1 = 6.
  const std::int32_t count = fit.Count, numEstimates = trend + fit.Count + 1, ld = kMaxCoefficients;
  const double s2 = ResidualMeanSquare, missing = MissingValue;
  TVarCovMatrix varCov{};
  std::int32_t status = 0;
  FLibrary->Routines().FITMODEL(&numObs, fit.Yields.data(), years.data(), values.data(), &ldObs, &numInd, &trendTerms,
                                &s2, &orth, &offset, &missing, &count, included.data(), &numEstimates, &ld, &ld,
                                fit.Stats.data(), fit.Coefficients.data(), varCov.data(), fit.CaseStats.data(),
                                fit.Limits.data(), &status);
  // A positive status ends the report before any statistics are added.
  if (status >= 1) {
    if (ShowOutput) ShowErrorPage();
    GetUserMessage().setText(GetErrorMessage(status), umtError);
    return;
  }
  // A negative status is a notice: the results are still used.
  if (status < 0) GetUserMessage().setText(GetErrorMessage(status), umtInfo);

  AddStatsAndCoefficients(fit.Stats, fit.Coefficients, !ShowOutput, list);
  for (int i = 0; i < fit.Count; ++i) {
    // Row 1 is the constant and the trend terms follow, so with a linear trend the first indicator
    // is in row 1 + 2 + 0 = 3.
    const int slot = trend + 2 + i;
    const std::string code = FIncludedIndicators.Names(i);
    FIndicatorTValues.Add(code + "=" + FormatKeyNumber(fit.Coefficients(slot, 3)));
    FIndicatorPValues.Add(code + "=" + FormatKeyNumber(fit.Coefficients(slot, 4)));
  }

  // The list is complete at this point; a record can be made from it without a page.
  if (!ShowOutput) return;
  TReportPage page;
  page.Name = "modeldetailsregr";
  page.Graphs = {1, 2, 3, 4, 5, 6, 14};
  // The callback holds a reference to the local fit, so it must not be kept beyond this call.
  page.Tables = [this, &fit](const std::string& aName) { return TableRows(aName, fit); };
  BuildReportPage(page);
}

// Answers one placeholder of the page by name. For a graph name the drawing is a side effect and
// the returned rows are the plotted numbers; an unknown name gives empty text.
std::string TModelDetailsFrameRegr::TableRows(const std::string& aName, const TFit& aFit) {
  const int n = aFit.n;
  const int trend = std::clamp(Timetrend, 0, 2);
  // One empty label for each past year; the maximum keeps the size from going below zero when
  // there are no rows.
  const std::vector<std::string> noneButLast(static_cast<std::size_t>(std::max(n - 1, 0)), std::string());
  // Copies the first rows of one case statistic. A missing value is passed on before the sign is
  // applied, because its negative would no longer be recognised as missing.
  const auto column = [&](int aCase, int aRows, double aSign = 1) {
    std::vector<double> values;
    for (int i = 1; i <= aRows; ++i) {
      const double v = aFit.CaseStats(i, aCase);
      values.push_back(IsMissing(v) ? MissingValue : aSign * v);
    }
    return values;
  };
  std::vector<double> years;
  for (int i = 1; i <= n; ++i) years.push_back(aFit.PlainYears[i]);

  if (aName == "Coefficients") {
    // The labels follow the row order of the coefficients and set how many rows are read, so a
    // change to the trend terms must be made in both places.
    std::vector<std::string> labels{"Constant"};
    if (trend >= 1) labels.push_back("Timetrend linear");
    if (trend == 2) labels.push_back("Timetrend quadr.");
    labels.insert(labels.end(), aFit.IndicatorNames.begin(), aFit.IndicatorNames.end());
    TReportColumns columns(5);
    for (int c = 1; c <= 5; ++c)
      for (std::size_t r = 1; r <= labels.size(); ++r) columns[static_cast<std::size_t>(c - 1)].push_back(
          aFit.Coefficients(static_cast<int>(r), c));
    return GetHtmlCoefficientRows(labels, columns);
  }
  if (aName == "CaseStats") {
    std::vector<std::string> labels;
    for (double y : years) labels.push_back(std::to_string(std::lround(y)));
    // All cells start as missing, so a cell skipped below counts as having no value.
    TReportColumns columns(5, std::vector<double>(static_cast<std::size_t>(n), MissingValue));
    for (int i = 1; i <= n; ++i) {
      const auto r = static_cast<std::size_t>(i - 1);
      columns[0][r] = IsMissing(aFit.Yields[i]) ? MissingValue : aFit.Yields[i];
      const bool target = i == n;
      // In calibration the target row shows nothing but its observed yield.
      if (target && CalibrationMode) continue;
      columns[1][r] = IsMissing(aFit.CaseStats(i, 1)) ? MissingValue : aFit.CaseStats(i, 1);
      columns[3][r] = IsMissing(aFit.CaseStats(i, 3)) ? MissingValue : aFit.CaseStats(i, 3);
      // The target year has a prediction and a leverage, but no residual or influence is shown for
      // it.
      if (target) continue;
      columns[2][r] = IsMissing(aFit.CaseStats(i, 2)) ? MissingValue : aFit.CaseStats(i, 2);
      if (!CalibrationMode && !IsMissing(aFit.CaseStats(i, 6))) columns[4][r] = -aFit.CaseStats(i, 6);
    }
    return GetHtmlTableRows(labels, columns);
  }
  if (aName == "ConfIntervals") return ConfidenceIntervalRows(aFit);
  if (aName == "graph1") {
    TYieldArray observed = aFit.Yields;
    TYieldArray fitted;
    fitted.Fill(MissingValue);
    for (int i = 1; i <= n; ++i) fitted[i] = aFit.CaseStats(i, 1);
    // The last fitted value was computed from the calibration code, so it is kept off the graph.
    if (CalibrationMode && n >= 1) fitted[n] = MissingValue;
    return GetHtmlYearTableRows(DrawFittedGraph(aFit.PlainYears, observed, fitted, n));
  }
  if (aName == "graph2") return GetHtmlTableRows(noneButLast, DrawResidualsGraph(n, aFit.CaseStats));
  if (aName == "graph3") return GetHtmlTableRows(noneButLast, NormalProbabilityPlot(aFit));
  if (aName == "graph4") {
    // With no rows the count is held at 0, so the end iterator stays within the vector.
    std::vector<double> y(years.begin(), years.begin() + std::max(n - 1, 0));
    return GetHtmlYearTableRows(DrawValuesVsYearGraph(y, column(2, n - 1), "Residuals vs Year",
                                                               aFit.Limits[2], "graph4"));
  }
  if (aName == "graph5") {
    std::vector<double> leverage = column(3, n);
    if (CalibrationMode && n >= 1) leverage.back() = MissingValue;
    return GetHtmlYearTableRows(DrawValuesVsYearGraph(years, leverage, "Leverage vs Year", aFit.Limits[3], "graph5"));
  }
  if (aName == "graph6") {
    std::vector<double> y(years.begin(), years.begin() + std::max(n - 1, 0));
    // The graph is still drawn without points, so that the page has its picture, and the table
    // stays empty.
    if (CalibrationMode) {
      DrawValuesVsYearGraph(y, {}, "Influence on Prediction vs Year", MissingValue, "graph6");
      return "";
    }
    return GetHtmlYearTableRows(DrawValuesVsYearGraph(y, column(6, n - 1, -1),
                                                               "Influence on Prediction vs Year", aFit.Limits[6],
                                                               "graph6"));
  }
  if (aName == "graph14") {
    std::vector<std::string> labels;
    for (int i = 1; i < n; ++i) labels.push_back(FormatFixed(aFit.PlainYears[i], 4, 0));
    TYieldArray fitted;
    fitted.Fill(MissingValue);
    for (int i = 1; i <= n; ++i) fitted[i] = aFit.CaseStats(i, 1);
    return GetHtmlTableRows(labels, DrawObservedVsFittedGraph(aFit.PlainYears, fitted, aFit.Yields, n, "graph14"));
  }
  return "";
}

// Gives one row per confidence level with the level, the quantile's probability, the lower bound,
// the prediction and the upper bound. In calibration there is no prediction and a single row of
// asterisks stands in.
std::string TModelDetailsFrameRegr::ConfidenceIntervalRows(const TFit& aFit) const {
  if (CalibrationMode) {
    std::string row = "<TR>";
    for (int i = 0; i < 5; ++i) row += "<TD ALIGN=\"right\">*</TD>";
    return row + "</TR>";
  }
  const int df = static_cast<int>(std::lround(aFit.Stats[2]));
  const double pred = aFit.Stats[17], se = aFit.Stats[19];
  const auto cell = [](const std::string& aText) { return "<TD ALIGN=\"right\">" + aText + "</TD>"; };
  const auto number = [](double aValue, int aWidth, int aPrecision) {
    return IsMissing(aValue) ? std::string("*") : Trim(FormatFixed(aValue, aWidth, aPrecision));
  };
  std::string rows;
  // The interval is two-sided, so half of alpha lies in each tail. For alpha 0.05, p is 0.975;
  // with 20 degrees of freedom t is about 2.086, and a prediction of 6 with standard error 0.5
  // gives 4.96 to 7.04.
  for (double alpha : {0.01, 0.05, 0.1, 0.2, 0.3}) {
    const double p = 1 - alpha * 0.5;
    const double t = df >= 1 ? StudentTQuantile(df, p) : 0.0;
    const double h = IsMissing(se) ? MissingValue : t * se;
    // Both bounds need the prediction and its standard error; if either is missing they show an
    // asterisk.
    const bool known = !IsMissing(pred) && !IsMissing(h);
    rows += "<TR>" + cell(number(1 - alpha, 4, 3)) + cell(number(p, 4, 3)) +
            cell(known ? number(pred - h, 7, 2) : "*") + cell(number(pred, 7, 3)) +
            cell(known ? number(pred + h, 7, 2) : "*") + "</TR>";
  }
  return rows;
}

TReportColumns TModelDetailsFrameRegr::NormalProbabilityPlot(const TFit& aFit) {
  auto chart = NewReportChart("Normal probability plot of standardized residuals");
  const QColor navy(0, 0, 128);
  chart->SetXRange(-2.5, 2.5);
  chart->SetYRange(-2.5, 2.5);
  TReportColumns plotted(2);
  // Stops before row n, since the target year has no residual to plot.
  for (int i = 1; i < aFit.n && i <= kMaxYears; ++i) {
    const double x = aFit.CaseStats(i, 7), y = aFit.CaseStats(i, 9);
    // A year lacking either coordinate is left out of both columns, which keeps x and y paired.
    if (IsMissing(x) || IsMissing(y)) continue;
    chart->AddPoint(x, y, 5, navy);
    plotted[0].push_back(x);
    plotted[1].push_back(y);
  }
  // The line y = x: residuals that follow a normal distribution lie close to it. It ends just
  // inside the axis range of 2.5.
  chart->AddSegment(-2.4, -2.4, 2.4, 2.4, navy);
  SaveChart(*chart, "graph3");
  return plotted;
}

// Settings come from the frame's fields and statistics from the list, so the settings must not
// change between the report and this call. The caller owns the record.
std::unique_ptr<TModelIndicatifs> TModelDetailsFrameRegr::GetModelIndicatifs() {
  if (FKeyValueList.Empty()) throw std::runtime_error("Important model details were not available!");
  auto record = std::make_unique<TRegressionIndicatifs>();
  const TStringList& list = FKeyValueList;
  record->SetSTART_YEAR(StartYear);
  record->SetEND_YEAR(EndYear);
  record->SetNUMBER_OF_YEARS(NumIncludedYears);
  record->SetYEAR_OFFSET(std::round(YearOffset));
  record->SetORDER_OF_TIMETREND(Timetrend);
  record->SetTRANSFORM_YEARS(TGeneralModelHelper::TransformTypeToStr(TransformType));
  record->SetRSQ(KeyNumber(list, "RSQ"));
  record->SetRES_DF(KeyNumber(list, "RES_DF"));
  record->SetCONST_COEF(KeyNumber(list, "CONST_COEF"));
  record->SetTIMETREND_LIN(KeyNumber(list, "TIMETREND_LIN"));
  record->SetTIMETREND_QUAD(KeyNumber(list, "TIMETREND_QUAD"));
  record->SetRSQ_ADJ(KeyNumber(list, "RSQ_ADJ"));
  record->SetRES_STD_DEV(KeyNumber(list, "RES_STD_DEV"));
  record->SetRMSQ_ERR_PRED(KeyNumber(list, "RMSQ_ERR_PRED"));
  record->SetMALLOWS_CP(KeyNumber(list, "MALLOWS_CP"));
  record->SetMAX_VAR_INFL_FACT(KeyNumber(list, "MAX_VAR_INFL_FACT"));
  // A prediction error has no meaning for a target row filled with the calibration code, so the
  // code itself is stored.
  if (CalibrationMode) {
    record->SetSTD_ERR_PRED_MEAN(CalibrationCode);
    record->SetSTD_ERR_PRED_NEW(CalibrationCode);
  } else {
    record->SetSTD_ERR_PRED_MEAN(KeyNumber(list, "STD_ERR_PRED_MEAN"));
    record->SetSTD_ERR_PRED_NEW(KeyNumber(list, "STD_ERR_PRED_NEW"));
  }
  record->SetExcludedYears(GetExcludedYears());
  record->SetIncludedIndicators(GetIncludedIndicators());
  record->SetIndicatorTValues(FIndicatorTValues.CommaText());
  record->SetIndicatorPValues(FIndicatorPValues.CommaText());
  // Cleared after all the setters, so that a newly filled record counts as unchanged.
  record->SetDirty(false);
  return record;
}
