/*
 * Builds the details report and the saved record of a yield model that is either a moving average
 * or a constant with a time trend up to the second order. GenerateModelDetails fills the key list,
 * computes the model into FDetails and, when output is wanted, has the base class build the page.
 * While the template is expanded, the base calls back into TableRows, which reads FDetails and
 * both draws a graph and returns its rows. GetModelIndicatifs works from the key list, so it needs
 * a generated report first, and Reset takes that list away again.
 */
#include "analysis/UModelDetailsFrameMavg.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "analysis/UModelDetailsReport.h"
#include "framework/UCalendar.h"
#include "framework/UFixedFormat.h"
#include "framework/UTextUtilities.h"
#include "models/UModelIndicatifs.h"
#include "platform/PlatformFolders.h"
#include "ui/UWebBrowser.h"

namespace fs = std::filesystem;

namespace {

// The tolerance of 0.1 also catches a missing value that was slightly changed by rounding;
// infinities and NaN count as missing too.
bool IsMissing(double aValue) { return !std::isfinite(aValue) || std::fabs(aValue - MissingValue) <= 0.1; }

// Restores the cursor in the destructor, so that the early returns and the rethrow in
// GenerateModelDetails cannot leave the wait cursor on.
struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

double KeyNumber(const TStringList& aList, const char* aKey) {
  return TModelIndicatifs::StrToFloatEx(aList.Values(aKey));
}

// "-" for none; otherwise the excluded years before the target year, ascending, joined by ", ".
std::string ExcludedYearsText(const TStringList& aExcluded, int aTargetYear) {
  // One 1900 entry decides the whole text, even when real years stand beside it.
  if (aExcluded.IndexOf("1900") >= 0) return "-";
  std::vector<int> years;
  for (int i = 0; i < aExcluded.Count(); ++i) {
    long long y = 0;
    // Entries that are no whole number are skipped, and so is the target year itself.
    if (TryStrToIntFixed(Trim(aExcluded[i]), y) && y < aTargetYear) years.push_back(static_cast<int>(y));
  }
  // Sorting must come first because unique only removes neighbouring duplicates: 2003, 1999, 2003
  // with target 2005 gives "1999, 2003".
  std::sort(years.begin(), years.end());
  years.erase(std::unique(years.begin(), years.end()), years.end());
  std::string text;
  for (int y : years) text += (text.empty() ? "" : ", ") + std::to_string(y);
  return text.empty() ? "-" : text;
}

// The observations as the engine's graphs take them (slot k the k-th observation, the target
// year last): calendar years, observed yields and the model's values of those years.
struct TObservations {
  int n = 0;
  TYearArray Years{};
  TYieldArray Observed{};
  TYieldArray Fitted{};
};
// Brings two index schemes together: Yields is indexed by observation, Fitted by calendar year
// counted from the first observation. With Years[1] = 1990 and Years[5] = 1996, observation 5
// takes its fitted value from slot 7, since the years between may have gaps.
TObservations Observations(const TMovingAverageDetails& aDetails) {
  TObservations o;
  o.n = std::min(aDetails.NumObservations, kMaxYears);
  o.Years = aDetails.Years;
  o.Observed.Fill(MissingValue);
  o.Fitted.Fill(MissingValue);
  if (o.n < 1) return o;
  const long first = std::lround(aDetails.Years[1]);
  for (int k = 1; k <= o.n; ++k) {
    // The last observation is the target year, whose observed value stays missing; its fitted
    // value is still taken.
    if (k < o.n && !IsMissing(aDetails.Yields[k])) o.Observed[k] = aDetails.Yields[k];
    const long slot = std::lround(aDetails.Years[k]) - first + 1;
    // A year outside the array's range keeps the missing value instead of being read out of
    // bounds.
    if (slot >= 1 && slot <= kMaxYears && !IsMissing(aDetails.Fitted[static_cast<int>(slot)]))
      o.Fitted[k] = aDetails.Fitted[static_cast<int>(slot)];
  }
  return o;
}

}  // namespace

TModelDetailsFrameMavg::TModelDetailsFrameMavg(QWidget* aParent) : TModelDetailsFrame(aParent) {
  setObjectName("ModelDetailsFrameMavg");
}

void TModelDetailsFrameMavg::Reset() {
  TModelDetailsFrame::Reset();
  FKeyValueList.Clear();
}

// Any other number is ignored and the former model type stays.
void TModelDetailsFrameMavg::SetModelType(int AType) {
  if (AType == maNone || AType == maSimple) FModelType = static_cast<TMovingAverageModelType>(AType);
}

TMovingAverageDetailsInput TModelDetailsFrameMavg::Input() const {
  TMovingAverageDetailsInput in;
  in.ModelType = FModelType;
  in.WindowSize = WindowSize;
  in.MinNumYearsWithData = MinNumYearsWithData;
  in.MinNumWindows = MinNumWindows;
  in.NutsCode = NutsCode;
  in.StatCropNo = StatCropNo;
  in.Decade = Decade;
  in.StartYear = StartYear;
  in.EndYear = EndYear;
  in.TargetYear = TargetYear;
  // 1900 stands for no excluded years, so the list handed over is never empty.
  in.ExcludedYears = FExcludedYears.Empty() ? std::string("1900") : FExcludedYears.CommaText();
  in.Transform = TransformType;
  in.YearOffset = YearOffset;
  in.TrendOrder = std::clamp(Timetrend, 0, 2);
  in.DebugLevel = FDebugLevel;
  return in;
}

void TModelDetailsFrameMavg::GenerateModelDetails(bool ShowOutput, double) {
  const TBusyCursor busy;
  // Must run before any key is added, because the base empties the list.
  TModelDetailsFrame::GenerateModelDetails(ShowOutput, 0);
  TStringList& list = FKeyValueList;
  list.Add("DekadAsString=" + DekadLabel(Decade));
  const std::string target = std::to_string(TargetYear);
  // The two digits after the century: 2005 gives "05"; a shorter text is taken whole.
  list.Add("ShortTargetYear=" + (target.size() >= 4 ? target.substr(2, 2) : target));
  list.Add("NumIncludedYears=" + std::to_string(NumIncludedYears));
  list.Add("ExcludedYears=" + ExcludedYearsText(FExcludedYears, TargetYear));
  // The moving average has no trend.
  if (FModelType == maSimple) Timetrend = 0;
  list.Add("ModelType=" + MovingAverageModelName(FModelType, Timetrend));
  list.Add("TrendYears=" + (FModelType == maNone ? MovingAverageTrendYearsNote(TransformType) : std::string()));

  // Cleared first, so that a computation that throws leaves no details of the previous model
  // behind.
  FDetails = TMovingAverageDetails{};
  try {
    FDetails = ComputeMovingAverageDetails(Input());
  } catch (const std::exception&) {
    // No page of another model stays in sight while the error is reported.
    if (ShowOutput) ShowErrorPage();
    throw;
  }
  // The model fitter has reported a status of the trend fit already, as an error or information.
  if (FDetails.ErrorNumber > 0) {
    if (ShowOutput) ShowErrorPage();
    return;
  }
  AddMovingAverageStatistics(FDetails, TargetYear, !ShowOutput, list);

  if (!ShowOutput) return;
  TReportPage page;
  page.Name = "modeldetailsmavg";
  page.Graphs = {1, 2, 3, 4, 14};
  // The callback reads FDetails and the report folder, so it is only useful during
  // BuildReportPage, after a successful computation.
  page.Tables = [this](const std::string& aName) { return TableRows(aName); };
  BuildReportPage(page);
}

// Serves one table token of the template per call; the graph tokens also write their bitmap. An
// unknown name yields no rows.
std::string TModelDetailsFrameMavg::TableRows(const std::string& aName) {
  const TMovingAverageDetails& d = FDetails;
  const TObservations obs = Observations(d);
  const int n = obs.n;
  // Without observations n - 1 is -1, which would become a huge size when cast; the count is
  // therefore held at zero or above.
  const auto blank = [](int aRows) { return std::vector<std::string>(static_cast<std::size_t>(std::max(aRows, 0))); };

  if (aName == "Coefficients") {
    std::vector<std::string> labels{"Constant"};
    TReportColumns columns(1);
    if (FModelType == maSimple) {
      // A moving average has no constant, so its row shows the missing value.
      columns[0].push_back(MissingValue);
    } else {
      const int trend = std::clamp(Timetrend, 0, 2);
      if (trend >= 1) labels.push_back("Timetrend linear");
      if (trend == 2) labels.push_back("Timetrend quadr.");
      const double values[] = {d.ConstCoef, d.TimetrendLin, d.TimetrendQuad};
      // The number of labels decides how many values are taken, so both must keep the same order:
      // trend order 1 gives the constant and the linear term only.
      for (std::size_t i = 0; i < labels.size(); ++i) columns[0].push_back(IsMissing(values[i]) ? MissingValue : values[i]);
    }
    return GetHtmlTableRows(labels, columns);
  }
  if (aName == "CaseStats") {
    if (n < 1) return "";
    // Starts at the first observed year, whereas the series of graph1 and graph4 start at
    // StartYear.
    const TMovingAverageSeries s = MovingAverageSeries(d, static_cast<int>(std::lround(d.Years[1])), TargetYear);
    std::vector<std::string> labels;
    for (double year : s.Years) labels.push_back(std::to_string(std::lround(year)));
    return GetHtmlTableRows(labels, {s.Observed, s.Fitted, s.Residuals});
  }
  if (aName == "graph1") {
    const TMovingAverageSeries s = MovingAverageSeries(d, StartYear, TargetYear);
    // The series can be longer than the fixed arrays, which are filled from index 1 while the
    // vectors start at 0.
    const int m = std::min(static_cast<int>(s.Years.size()), kMaxYears);
    TYearArray years{};
    TYieldArray observed, fitted;
    observed.Fill(MissingValue);
    fitted.Fill(MissingValue);
    for (int i = 1; i <= m; ++i) {
      years[i] = s.Years[static_cast<std::size_t>(i - 1)];
      observed[i] = s.Observed[static_cast<std::size_t>(i - 1)];
      fitted[i] = s.Fitted[static_cast<std::size_t>(i - 1)];
    }
    return GetHtmlYearTableRows(DrawFittedGraph(years, observed, fitted, m));
  }
  if (aName == "graph2") return GetHtmlTableRows(blank(n - 1), DrawResidualsFromFitted(obs.Observed, obs.Fitted, n));
  if (aName == "graph3") {
    // No graph of its own: the empty picture.
    std::error_code ec;
    // The error code keeps a failed copy from throwing, so the rest of the report is still built.
    fs::copy_file(platform::ProgramFolder() / "resources" / "emptygraph.bmp", ReportFolderPath() / "graph3.bmp",
                  fs::copy_options::overwrite_existing, ec);
    return "";
  }
  if (aName == "graph4") {
    const TMovingAverageSeries s = MovingAverageSeries(d, StartYear, TargetYear);
    // The missing value as limit means that no dotted limit lines are drawn.
    DrawValuesVsYearGraph(s.Years, s.Residuals, "Residuals vs Year", MissingValue, "graph4");
    return GetHtmlYearTableRows({s.Years, s.Residuals});
  }
  if (aName == "graph14") {
    std::vector<std::string> labels;
    // Must select the same years as the drawing routine, which returns only points having both
    // values. If 1992 lacks an observation, a label for it would shift all later labels by one
    // row.
    for (int i = 1; i < n; ++i)
      if (!IsMissing(obs.Fitted[i]) && !IsMissing(obs.Observed[i])) labels.push_back(FormatFixed(obs.Years[i], 4, 0));
    return GetHtmlTableRows(labels, DrawObservedVsFittedGraph(obs.Years, obs.Fitted, obs.Observed, n, "graph14"));
  }
  return "";
}

// Takes the selection from the fields and the statistics from the key list; parameters that the
// chosen model type does not use are stored as 0.
std::unique_ptr<TModelIndicatifs> TModelDetailsFrameMavg::GetModelIndicatifs() {
  if (FKeyValueList.Empty()) throw std::runtime_error("Important model details were not available!");
  const TStringList& list = FKeyValueList;
  auto record = std::make_unique<TMovingAvgIndicatifs>();
  record->SetSTART_YEAR(StartYear);
  record->SetEND_YEAR(EndYear);
  record->SetNUMBER_OF_YEARS(NumIncludedYears);
  record->SetYEAR_OFFSET(std::round(YearOffset));
  record->SetTRANSFORM_YEARS(TGeneralModelHelper::TransformTypeToStr(TransformType));
  record->SetRMSQ_ERR_PRED(KeyNumber(list, "RMSQ_ERR_PRED"));
  record->SetSTD_ERR_PRED_NEW(KeyNumber(list, "STD_ERR_PRED_NEW"));
  record->SetMODEL_EFF(KeyNumber(list, "MODEL_EFF"));
  if (FModelType == maSimple) {
    record->SetORDER_OF_TIMETREND(0);
    record->SetWINDOW_SIZE(WindowSize);
    record->SetMIN_NUM_YRS_WITH_DATA(MinNumYearsWithData);
    record->SetMIN_NUM_WINDOWS(MinNumWindows);
    record->SetCONST_COEF(0);
    record->SetTIMETREND_LIN(0);
    record->SetTIMETREND_QUAD(0);
  } else {
    record->SetWINDOW_SIZE(0);
    record->SetMIN_NUM_YRS_WITH_DATA(0);
    record->SetMIN_NUM_WINDOWS(0);
    record->SetORDER_OF_TIMETREND(Timetrend);
    record->SetCONST_COEF(KeyNumber(list, "CONST_COEF"));
    record->SetTIMETREND_LIN(KeyNumber(list, "TIMETREND_LIN"));
    record->SetTIMETREND_QUAD(KeyNumber(list, "TIMETREND_QUAD"));
  }
  // The years the model left out go with the record, as with the other analyses.
  record->SetExcludedYears(FExcludedYears.Empty() ? std::string("1900") : GetExcludedYears());
  // Comes after all setters, so the record is handed over as unchanged.
  record->SetDirty(false);
  return record;
}
