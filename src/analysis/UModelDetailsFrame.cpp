/*
 * Builds a model report as a web page and shows it in the embedded browser, from which it can be
 * archived or printed. PrepareFrame copies the current settings, SelectReportData passes them to
 * the array manager, and GenerateModelDetails, AddStatsAndCoefficients and AddExcludedYearsKey
 * produce the key=value texts and indicator list. BuildReportPage expands a template with them.
 * The drawing methods save bitmaps into FReportFolder and return the plotted numbers as columns.
 * FReportUrl ties the page together: saving and printing work only while the browser still stands
 * at that address.
 */
#include "analysis/UModelDetailsFrame.h"

#include <QApplication>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "analysis/UChartAxes.h"
#include "analysis/UGraphHelper.h"
#include "analysis/UModelDetailsReport.h"
#include "framework/UArrayManager.h"
#include "framework/UFixedFormat.h"
#include "framework/UIniObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UTextUtilities.h"
#include "framework/UUserMessage.h"
#include "models/UModelFitter.h"
#include "models/UStatsManager.h"
#include "platform/PlatformFolders.h"
#include "ui/UChart.h"
#include "ui/UDialogs.h"
#include "ui/UPrinting.h"
#include "ui/UWebArchive.h"
#include "ui/UWebBrowser.h"

namespace fs = std::filesystem;

namespace {

constexpr int kChartWidth = 325;
constexpr int kChartHeight = 250;
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kPurple(128, 0, 128);
const QColor kFuchsia(255, 0, 255);

// NaN and the infinities count as missing as well as the MissingValue marker, so one of them
// cannot spoil an axis range or end up in a chart.
bool IsMissing(double aValue) { return !std::isfinite(aValue) || aValue == MissingValue; }

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// Text that does not parse after trimming gives the default instead of an error. PrepareFrame
// relies on this for the years, but not for the trend order.
int IntegerOr(const std::string& aText, int aDefault) {
  long long value = 0;
  return TryStrToIntFixed(Trim(aText), value) ? static_cast<int>(value) : aDefault;
}

double NumberOr(const std::string& aText, double aDefault) {
  double value = 0;
  return TryStrToFloatFixed(Trim(aText), value) ? value : aDefault;
}

// The value axis of a report chart: the extremes widened by 2 %, the upper bound rounded up and
// the lower bound down to a multiple of 10^k, k the order of the values' spread (a negative lower
// bound with the order of its own size); the grid every 10^k.
struct TReportAxis {
  // These defaults are the axis for a range without valid extremes.
  double Low = 0, High = 1, Step = 1;
};
// With a step of 1, values from 2 to 5 widen to 1.96 and 5.1 and give an axis from 1 to 6. Values
// from -2 widen to -2.04 and, with an order of 0 for that bound too, start at -3.
TReportAxis ReportValueAxis(double aMin, double aMax) {
  // Written as a negated comparison so that a NaN bound also ends here.
  if (!(aMin <= aMax)) return {};
  // The factor depends on the sign because widening must move the bound outwards: -2 times 0.98 is
  // -1.96, which is higher, while times 1.02 it would be lower.
  const double high = aMax >= 0 ? aMax * 1.02 : aMax * 0.98;
  const double low = aMin >= 0 ? aMin * 0.98 : aMin * 1.02;
  const double step = std::pow(10.0, TGraphHelper::GetOrder(low, high));
  TReportAxis axis;
  axis.Step = step;
  // Adding 1 after the truncation puts the bound above the highest value even when that lies
  // exactly on a multiple, so no point touches the frame.
  axis.High = (std::trunc(high / step) + 1) * step;
  if (low >= 0) {
    axis.Low = std::trunc(low / step) * step;
  } else {
    // A small negative value beside large positive ones would otherwise claim a whole large step
    // below zero, so its bound is rounded by its own order.
    const double own = std::pow(10.0, TGraphHelper::GetOrder(low, 0));
    axis.Low = -(std::trunc(-low / own) + 1) * own;
  }
  if (axis.High <= axis.Low) axis.High = axis.Low + step;
  return axis;
}

// The year axis from the first year - 1 to the last year + 1, grid lines every 5 years.
void ApplyReportYearAxis(TChart& aChart, double aFirst, double aLast) {
  const double low = aFirst - 1, high = aLast + 1;
  // The span includes the margins: 2010 to 2018 becomes 2009 to 2019, which is 10 and takes the
  // common year axis. 2010 to 2017 spans 9 and gets a tick for every year, since a coarse grid
  // would leave hardly any labels.
  if (high - low >= 10) {
    ApplyYearAxis(aChart, low, high, 0);
  } else {
    aChart.SetXRange(low, high);
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(1);
    aChart.xAxis->setTicker(ticker);
  }
}

// Extremes of the values that are not missing; false when there is none.
bool Extremes(const std::vector<double>& aValues, double& aMin, double& aMax) {
  // The outputs stay untouched when there is no value, so callers set them beforehand to the range
  // they want in that case.
  bool any = false;
  for (double v : aValues) {
    if (IsMissing(v)) continue;
    aMin = any ? std::min(aMin, v) : v;
    aMax = any ? std::max(aMax, v) : v;
    any = true;
  }
  return any;
}

// With no value present the axis is built for 0 to 1.
void ApplyValueAxis(TChart& aChart, const std::vector<double>& aValues) {
  double lo = 0, hi = 1;
  Extremes(aValues, lo, hi);
  const TReportAxis axis = ReportValueAxis(lo, hi);
  aChart.SetYRange(axis.Low, axis.High);
  aChart.SetYGridStep(axis.Step);
}

// The program folder becomes the current folder again when a report or an export ends; a failure
// is told as information (the report's and the export's texts differ).
struct TBackToProgramFolder {
  bool Export = false;
  ~TBackToProgramFolder() {
    std::error_code ec;
    // The error_code form is used because this runs in a destructor, possibly while another
    // exception is on its way, and a throw there would end the program.
    fs::current_path(platform::ProgramFolder(), ec);
    if (!ec) return;
    GetUserMessage().setText(Export ? std::string("Error: could not move back to installlation directory!")
                                    : "Now in directory " + fs::current_path(ec).string(),
                             umtInfo);
  }
};

// Ties the wait cursor to a scope. Qt stacks override cursors, so each set needs its restore, also
// when an exception leaves the scope.
struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

std::vector<std::string> ReadLines(const fs::path& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // The file is read in binary mode, so the carriage return of a CRLF ending is removed here.
    // Files with either line ending then give the same lines, and BuildReportPage adds CRLF
    // itself.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TModelDetailsFrame::TModelDetailsFrame(QWidget* aParent) : QWidget(aParent), WebBrowser(new TWebBrowser(this)) {
  WebBrowser->setObjectName("WebBrowser");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(WebBrowser);
  // An unreadable setting must not keep the frame from being created, so both a failure to read
  // and a text that is no number lead to 1965. PrepareFrame later replaces the value with that of
  // the settings.
  try {
    YearOffset = NumberOr(TIniObject::Instance().getValue("YearOffset"), 1965);
  } catch (const std::exception&) {
    YearOffset = 1965;
  }
  WebBrowser->Navigate(QUrl("about:blank"));
}

TModelDetailsFrame::~TModelDetailsFrame() = default;

// --- the model of the report ---------------------------------------------------------------------

void TModelDetailsFrame::PrepareFrame(const std::string& Anchor) {
  // The members are copies, so later changes in the settings do not reach the report until this
  // runs again.
  FModelSpec = Anchor;
  TSettingsManager& manager = TSettingsManager::Instance();
  TSettings& settings = manager.Settings();
  NutsCode = settings.GetNUTS_CODE();
  NutsName = manager.GetNutsName();
  StatCropNo = settings.GetSTAT_CROP_NO();
  StatCropName = manager.GetStatCropName();
  Decade = settings.GetDECADE();
  StartYear = IntegerOr(settings.GetStartYear(), 1975);
  EndYear = IntegerOr(settings.GetEndYear(), CurrentYear() - 1);
  TargetYear = IntegerOr(settings.GetTargetYear(), CurrentYear());
  TransformType = TGeneralModelHelper::StrToTransformType(settings.GetTransformType());
  YearOffset = NumberOr(settings.GetYearOffset(), 1965);
  long long order = 0;
  // The trend order has no default: it decides which coefficient slot belongs to which term, so a
  // guessed one would mislabel the report. The members above are already set when this throws.
  if (!TryStrToIntFixed(Trim(settings.GetOrderOfTimetrend()), order))
    throw EConvertError("'" + settings.GetOrderOfTimetrend() + "' is not a valid integer value");
  Timetrend = static_cast<int>(order);
  // Indicators must therefore be set after PrepareFrame. The excluded years are left as they were.
  FIncludedIndicators.Clear();
}

TArrayManager& TModelDetailsFrame::SelectReportData() const {
  TArrayManager& arrays = TArrayManager::Instance();
  arrays.SetNutsCode(NutsCode);
  arrays.SetStatCropNo(StatCropNo);
  arrays.SetDecade(Decade);
  arrays.SetStartYear(StartYear);
  arrays.SetEndYear(EndYear);
  arrays.SetTargetYear(TargetYear);
  // An empty exclusion list is passed as "1900", the entry that AddExcludedYearsKey reads as no
  // exclusion.
  arrays.SetExcludedYears(FExcludedYears.Empty() ? "1900" : FExcludedYears.CommaText());
  arrays.SetIncludedIndicators(FIncludedIndicators.CommaText());
  return arrays;
}

void TModelDetailsFrame::SetExcludedYears(const std::string& aCommaList) {
  FExcludedYears = ExcludedYearsFromCommaList(aCommaList);
}

std::string TModelDetailsFrame::GetExcludedYears() const { return FExcludedYears.CommaText(); }

void TModelDetailsFrame::SetIncludedIndicators(const std::string& aCommaList) {
  FIncludedIndicators.SetCommaText(aCommaList);
}

std::string TModelDetailsFrame::GetIncludedIndicators() const { return FIncludedIndicators.CommaText(); }

std::string TModelDetailsFrame::GetErrorMessage(int aStatus) {
  // The report's table is the fitter's but for the least number of observations.
  return aStatus == 2 ? "Number of observations must be at least 2" : TModelFitter::GetErrorMessage(aStatus);
}

// --- the key=value list --------------------------------------------------------------------------

void TModelDetailsFrame::AddPublishedKeys(TStringList&) const {}

// Starts the list afresh, so keys added by other methods must come after this call. The base
// ignores both parameters.
void TModelDetailsFrame::GenerateModelDetails(bool, double) {
  FKeyValueList.Clear();
  TStringList& list = FKeyValueList;
  list.Add("NutsCode=" + std::to_string(NutsCode));
  list.Add("NutsName=" + NutsName);
  list.Add("StatCropNo=" + std::to_string(StatCropNo));
  list.Add("StatCropName=" + StatCropName);
  list.Add("Decade=" + std::to_string(Decade));
  list.Add("StartYear=" + std::to_string(StartYear));
  list.Add("EndYear=" + std::to_string(EndYear));
  list.Add("TargetYear=" + std::to_string(TargetYear));
  // Descendants add their own keys here, between the target year and the trend; the base adds
  // none.
  AddPublishedKeys(list);
  // Clamped so that the cast gives a valid trend type. Timetrend itself keeps its value, which
  // AddStatsAndCoefficients uses for the slots.
  const int trend = std::clamp(Timetrend, 0, 2);
  list.Add("Timetrend=" + TGeneralModelHelper::TrendModelTypeToStr(static_cast<TTrendModelType>(trend)));
  list.Add("TransformType=" + TGeneralModelHelper::TransformTypeToStr(TransformType));
  // Written as a whole number that is not negative: 1965.4 becomes 1965 and -3 becomes 0. The
  // lower limit comes before the cast to unsigned, where a negative number would wrap round to a
  // huge one.
  list.SetValues("YearOffset", std::to_string(static_cast<unsigned>(std::lround(std::max(0.0, YearOffset)))));

  std::vector<std::string> codes;
  // After AddStatsAndCoefficients an entry reads "code=coefficient". Taking just the name part
  // lets the report be generated again from the same list.
  for (int i = 0; i < FIncludedIndicators.Count(); ++i) codes.push_back(FIncludedIndicators.Names(i).empty()
                                                                             ? FIncludedIndicators[i]
                                                                             : FIncludedIndicators.Names(i));
  if (!codes.empty()) TArrayManager::Instance();  // the indicator names are read with the manager
  const TReportIndicators indicators =
      ReportIndicators(codes, [](const std::string& aCode) { return TArrayManager::CodeToName(aCode); });
  // The list is rebuilt in the order ReportIndicators returns. That order matters, because
  // AddStatsAndCoefficients matches coefficients to indicators by position alone.
  FIncludedIndicators.Clear();
  for (const std::string& code : indicators.Codes) FIncludedIndicators.Add(code);
  list.Add("IndicatorName=" + indicators.IndicatorName);
}

// The coefficients are counted from 1: the constant, then one slot for each trend term, then the
// indicators in list order. Expects the indicator list to be in the order in which the model was
// fitted.
void TModelDetailsFrame::AddStatsAndCoefficients(const TStatisticsArray& aStats,
                                                 const TCoefficientsMatrix& aCoefficients, bool aShowMissing,
                                                 TStringList& aKeyValues) {
  TStatsManager::Instance().LoadStats(aStats, aShowMissing, aKeyValues);
  // In calibration mode the prediction figures are shown as "*". A replaced key moves to the end
  // of the list, and a key that LoadStats did not write is not added.
  if (CalibrationMode)
    for (const char* key : {"PRED", "STD_ERR_PRED_MEAN", "STD_ERR_PRED_NEW"}) {
      const int at = aKeyValues.IndexOfName(key);
      if (at < 0) continue;
      aKeyValues.Delete(at);
      aKeyValues.Add(std::string(key) + "=*");
    }
  aKeyValues.Add("CONST_COEF=" + FormatKeyNumber(aCoefficients(1, 1)));
  // Without the trend term the slot belongs to an indicator, so the key gets a plain 0 instead of
  // that coefficient.
  aKeyValues.Add("TIMETREND_LIN=" + (Timetrend >= 1 ? FormatKeyNumber(aCoefficients(2, 1)) : std::string("0")));
  aKeyValues.Add("TIMETREND_QUAD=" + (Timetrend >= 2 ? FormatKeyNumber(aCoefficients(3, 1)) : std::string("0")));
  for (int i = 0; i < FIncludedIndicators.Count(); ++i) {
    const std::string code = FIncludedIndicators.Names(i).empty() ? FIncludedIndicators[i] : FIncludedIndicators.Names(i);
    // With a linear trend (Timetrend 1) the first indicator is in slot 3, after the constant in 1
    // and the trend in 2. Without a trend it is in slot 2.
    const int slot = Timetrend + 2 + i;
    // Indicators beyond the last slot keep their entry without a coefficient.
    if (slot > kMaxCoefficients) break;
    FIncludedIndicators.Put(i, code + "=" + FormatKeyNumber(aCoefficients(slot, 1)));
  }
}

// Also tidies FExcludedYears itself, so later readers see the reduced list. With target year 2015,
// the entries 2003, 1998, 2003 and 2015 become "1998, 2003".
void TModelDetailsFrame::AddExcludedYearsKey(TStringList& aKeyValues) {
  // The entry 1900 stands for no exclusion, whatever else the list holds, and the list is then
  // left unchanged.
  if (FExcludedYears.IndexOf("1900") >= 0) {
    aKeyValues.Add("ExcludedYears=-");
    return;
  }
  std::vector<int> years;
  for (int i = 0; i < FExcludedYears.Count(); ++i) {
    long long y = 0;
    // The target year and later ones are dropped, as are entries that are not numbers.
    if (TryStrToIntFixed(Trim(FExcludedYears[i]), y) && y < TargetYear) years.push_back(static_cast<int>(y));
  }
  std::sort(years.begin(), years.end());
  years.erase(std::unique(years.begin(), years.end()), years.end());
  FExcludedYears.Clear();
  std::string text;
  for (int y : years) {
    FExcludedYears.Add(std::to_string(y));
    text += (text.empty() ? "" : ", ") + std::to_string(y);
  }
  aKeyValues.Add("ExcludedYears=" + (text.empty() ? std::string("-") : text));
}

std::string TModelDetailsFrame::GetHtmlTableRows(const std::vector<std::string>& aLabels,
                                                 const TReportColumns& aColumns) const {
  // The leading :: picks the free function; without it the method would call itself without end.
  return ::GetHtmlTableRows(aLabels, aColumns);
}

// --- the page ------------------------------------------------------------------------------------

void TModelDetailsFrame::Reset() {
  // Forgetting the address first makes ShowsReport false at once, without waiting for the browser.
  FReportUrl = QUrl();
  WebBrowser->Navigate(QUrl("about:blank"));
}

// Having built a report is not enough: once the browser has moved to another address, this is
// false and there is nothing to save or print.
bool TModelDetailsFrame::ShowsReport() const {
  return !FReportUrl.isEmpty() && WebBrowser->LocationURL() == FReportUrl;
}

QUrl TModelDetailsFrame::GetURL() const { return ShowsReport() ? FReportUrl : QUrl(); }

void TModelDetailsFrame::ShowErrorPage() {
  FReportUrl = QUrl();
  const fs::path page = platform::ProgramFolder() / "resources" / "error.htm";
  WebBrowser->Navigate(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}

void TModelDetailsFrame::BuildReportPage(const TReportPage& aPage) {
  // Declared first so that the current folder is restored on every way out, including the throws
  // below.
  const TBackToProgramFolder back;
  const fs::path templateFile = platform::ProgramFolder() / "resources" / (aPage.Name + ".tpl");
  // Checked before anything is changed, so a missing template leaves the previous report on screen
  // and its address valid.
  if (!fs::is_regular_file(templateFile)) throw std::runtime_error("File " + aPage.Name + ".tpl cannot be found");
  const std::vector<std::string> lines = ReadLines(templateFile);

  // SaveChart writes into FReportFolder, so this must be set before a chart for this page is
  // drawn.
  FReportFolder = ReportFolder(TIniObject::Instance().FileName().parent_path(), platform::UserName(), aPage.Name,
                               aPage.FolderFailure);
  fs::current_path(FReportFolder);
  DeleteOldGraphs(FReportFolder, aPage.Graphs);

  std::string page;
  for (const std::string& line : ExpandReportTemplate(lines, FKeyValueList, aPage.Tables)) page += line + "\r\n";
  const fs::path pageFile = FReportFolder / (aPage.Name + ".htm");
  {
    // The inner scope closes the file before the browser opens it. The flush brings a full disk or
    // similar failure to light here, before FReportUrl points to the new page.
    std::ofstream out(pageFile, std::ios::binary | std::ios::trunc);
    out << MatchHeadingSpans(page);
    if (!out.flush()) throw std::runtime_error("Cannot write " + pageFile.string());
  }
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(pageFile.string()));
  // The query is a number from 0 to 999 and does not affect which file is opened. If it repeats
  // the current address it moves on by one, with 999 going to 0.
  url.setQuery(QString::number(QRandomGenerator::global()->bounded(1000)));
  // Every report gets a new address, so that the browser never shows a stale copy.
  if (url == FReportUrl) url.setQuery(QString::number((url.query().toInt() + 1) % 1000));
  FReportUrl = url;
  WebBrowser->document()->clear();
  WebBrowser->Navigate(url);
}

void TModelDetailsFrame::SaveModelDetailsAsMHT(const std::string& aFileName) {
  // The true value selects the export's wording for a failed return to the program folder.
  const TBackToProgramFolder back{true};
  const QUrl url = GetURL();
  if (url.isEmpty()) throw std::runtime_error("There is no model details report to save.");
  // The conversion to a local path drops the query that BuildReportPage appended, leaving the
  // plain file name.
  SaveWebArchive(url.toLocalFile().toStdString(), aFileName);
}

// Returns false without a message when no report is shown; PrintReport is the variant that warns
// the user.
bool TModelDetailsFrame::PrintPage(QPrinter& aPrinter) const {
  if (!ShowsReport()) return false;
  PrintDocument(*WebBrowser->document(), aPrinter);
  return true;
}

bool TModelDetailsFrame::PrintReport() {
  if (!ShowsReport()) {
    GetUserMessage().setText("There is no model details report to print.", umtWarning);
    return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName("Korvana model details");
  // A cancelled dialog also gives false, so the caller cannot tell it from a missing report by the
  // result.
  if (!Dialogs().Print(printer)) return false;
  return PrintPage(printer);
}

// --- charts --------------------------------------------------------------------------------------

std::unique_ptr<TChart> TModelDetailsFrame::NewReportChart(const std::string& aCaption) const {
  auto chart = std::make_unique<TChart>();
  // The chart is a widget used just to render a bitmap, so it must never appear as a window. The
  // caller owns it and drops it after SaveChart.
  chart->setAttribute(Qt::WA_DontShowOnScreen);
  chart->resize(kChartWidth, kChartHeight);
  QFont font = chart->font();
  font.setPointSize(7);
  chart->xAxis->setTickLabelFont(font);
  chart->yAxis->setTickLabelFont(font);
  chart->xAxis->setLabelFont(font);
  chart->yAxis->setLabelFont(font);
  chart->SetCaption(QString::fromStdString(aCaption));
  if (auto* caption = chart->findChild<QCPTextElement*>()) caption->setFont(QFont(font.family(), 8, QFont::Bold));
  for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
    // A pen of width 0 is cosmetic in Qt: one pixel wide at any scale.
    axis->grid()->setPen(QPen(QColor(160, 160, 160), 0, Qt::DotLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
  }
  return chart;
}

void TModelDetailsFrame::SaveChart(TChart& aChart, const std::string& aBaseName) const {
  const fs::path file = FReportFolder / (aBaseName + ".bmp");
  // Points and lines added so far are not drawn until a replot, so the bitmap would lack them
  // without it.
  aChart.replot();
  if (!aChart.saveBmp(QString::fromStdString(file.string()), kChartWidth, kChartHeight))
    throw std::runtime_error("Cannot write " + file.string());
}

TReportColumns TModelDetailsFrame::DrawFittedGraph(const TYearArray& aYears, const TYieldArray& aObserved,
                                                   const TYieldArray& aFitted, int n) {
  auto chart = NewReportChart("Observed and fitted values vs Year (o and x resp.)");
  // The arrays count from 1 and row n is the last one. With n = 10, normal mode shows ten rows,
  // the tenth with its fitted value alone, while calibration mode shows nine rows with both
  // values. The clamp keeps the index inside the arrays and the size from going negative.
  const int shown = std::clamp(CalibrationMode ? n - 1 : n, 0, kMaxYears);
  // Prefilled with MissingValue so that the three columns keep one row for each year even where a
  // value is absent. The other graphs leave such rows out.
  TReportColumns plotted(3, std::vector<double>(static_cast<std::size_t>(shown), MissingValue));
  QVector<double> xs, observed, fittedX, fitted;
  std::vector<double> values;
  for (int i = 1; i <= shown; ++i) {
    const double year = aYears[i];
    plotted[0][static_cast<std::size_t>(i - 1)] = year;
    const bool showObserved = i < n || CalibrationMode;
    if (showObserved && !IsMissing(aObserved[i])) {
      // An open circle: the fitted cross stays visible inside it.
      chart->AddPoint(year, aObserved[i], 17, kNavy)
          ->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kNavy), Qt::NoBrush, 7));
      xs.push_back(year);
      observed.push_back(aObserved[i]);
      values.push_back(aObserved[i]);
      plotted[1][static_cast<std::size_t>(i - 1)] = aObserved[i];
    }
    if (!IsMissing(aFitted[i])) {
      chart->AddPoint(year, aFitted[i], 5, kNavy);
      fittedX.push_back(year);
      fitted.push_back(aFitted[i]);
      values.push_back(aFitted[i]);
      plotted[2][static_cast<std::size_t>(i - 1)] = aFitted[i];
    }
  }
  // The lines run through the present points alone, so a missing year is bridged by a straight
  // segment instead of breaking the line.
  chart->AddLine(fittedX, fitted, kGreen, TChartPen::Dotted);
  chart->AddLine(xs, observed, kPurple, TChartPen::Dotted);
  if (shown > 0) ApplyReportYearAxis(*chart, aYears[1], aYears[shown]);
  ApplyValueAxis(*chart, values);
  SaveChart(*chart, GetFittedGraphName());
  return plotted;
}

TReportColumns TModelDetailsFrame::DrawObservedVsFittedGraph(const TYearArray& aYears, const TYieldArray& aFitted,
                                                             const TYieldArray& aObserved, int n,
                                                             const std::string& aBaseName) {
  auto chart = NewReportChart("Observed vs Fitted");
  chart->SetAxisCaptions("Fitted", "Observed");
  TReportColumns plotted(2);
  std::vector<double> values;
  // Row n is left out, whatever the mode, and a pair needs both values to be plotted.
  for (int i = 1; i < n && i <= kMaxYears; ++i) {
    if (IsMissing(aFitted[i]) || IsMissing(aObserved[i])) continue;
    chart->AddPoint(aFitted[i], aObserved[i], 5, kNavy);
    const int year = static_cast<int>(std::lround(aYears[i]));
    // The year's two-digit form beside its point.
    QCPItemText* label =
        chart->AddLabel(QString("%1").arg(year % 100, 2, 10, QChar('0')), aFitted[i], aObserved[i], Qt::red, true);
    label->setFont(QFont("Tahoma", 7));
    label->setBrush(Qt::NoBrush);
    label->setPadding(QMargins(4, 0, 0, 0));
    plotted[0].push_back(aFitted[i]);
    plotted[1].push_back(aObserved[i]);
    values.push_back(aFitted[i]);
    values.push_back(aObserved[i]);
  }
  double lo = 0, hi = 1;
  Extremes(values, lo, hi);
  // Both axes share one range taken from fitted and observed values together, so the diagonal
  // below is the line on which they are equal.
  const TReportAxis axis = ReportValueAxis(lo, hi);
  chart->SetXRange(axis.Low, axis.High);
  chart->SetYRange(axis.Low, axis.High);
  chart->SetYGridStep(axis.Step);
  auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
  ticker->setTickStep(axis.Step);
  // Allows multiples of the step when single steps would give too many ticks.
  ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
  chart->xAxis->setTicker(ticker);
  chart->AddSegment(0, 0, axis.High, axis.High, kNavy, TChartPen::Dotted);
  SaveChart(*chart, aBaseName);
  return plotted;
}

TReportColumns TModelDetailsFrame::DrawResidualsGraph(int n, const TCaseStatsMatrix& aCaseStats) {
  auto chart = NewReportChart("Residuals vs Fitted");
  TReportColumns plotted(2);
  std::vector<double> fitted, residuals;
  for (int i = 1; i < n && i <= kMaxYears; ++i) {
    // Column 1 holds the fitted value and column 2 the residual.
    const double f = aCaseStats(i, 1), r = aCaseStats(i, 2);
    if (IsMissing(f) || IsMissing(r)) continue;
    chart->AddPoint(f, r, 5, kNavy);
    plotted[0].push_back(f);
    plotted[1].push_back(r);
    fitted.push_back(f);
    residuals.push_back(r);
  }
  double lo = 0, hi = 1;
  // Without any point the horizontal axis keeps its default range and no zero line is drawn.
  if (Extremes(fitted, lo, hi)) {
    const TReportAxis x = ReportValueAxis(lo, hi);
    chart->SetXRange(x.Low, x.High);
    chart->AddSegment(x.Low, 0, x.High, 0, kNavy);
  }
  // A zero is added for the axis alone, after the columns were filled, so that the zero line is in
  // range even when all residuals have the same sign.
  residuals.push_back(0);
  ApplyValueAxis(*chart, residuals);
  SaveChart(*chart, GetResidualsGraphName());
  return plotted;
}

// For models without case statistics at hand: it fills the two columns DrawResidualsGraph reads.
// Observed 5.2 and fitted 5.0 give 0.2, and a missing operand gives a missing residual, which is
// then skipped.
TReportColumns TModelDetailsFrame::DrawResidualsFromFitted(const TYieldArray& aObserved, const TYieldArray& aFitted,
                                                           int n) {
  TCaseStatsMatrix cases;
  cases.Fill(MissingValue);
  for (int i = 1; i <= kMaxYears; ++i) {
    cases(i, 1) = aFitted[i];
    cases(i, 2) = IsMissing(aObserved[i]) || IsMissing(aFitted[i]) ? MissingValue : aObserved[i] - aFitted[i];
  }
  return DrawResidualsGraph(n, cases);
}

TReportColumns TModelDetailsFrame::DrawValuesVsYearGraph(const std::vector<double>& aYears,
                                                         const std::vector<double>& aValues,
                                                         const std::string& aCaption, double aLimit,
                                                         const std::string& aBaseName) {
  auto chart = NewReportChart(aCaption);
  chart->yAxis->grid()->setVisible(false);
  TReportColumns plotted(2);
  std::vector<double> shown;
  double first = 0, last = 0;
  // Taken from all years, including those whose value is missing, so the time axis shows the full
  // period.
  Extremes(aYears, first, last);
  for (std::size_t i = 0; i < aYears.size() && i < aValues.size(); ++i) {
    if (IsMissing(aValues[i])) continue;
    chart->AddPoint(aYears[i], aValues[i], 5, kNavy);
    plotted[0].push_back(aYears[i]);
    plotted[1].push_back(aValues[i]);
    shown.push_back(aValues[i]);
  }
  double lo = 0, hi = 0;
  const bool any = Extremes(shown, lo, hi);
  if (!any) lo = hi = 0;
  // A missing limit means no limit lines. Otherwise the limit widens the range, so its line is
  // visible even when all values stay below it.
  const bool limited = !IsMissing(aLimit);
  if (limited) hi = std::max(hi, aLimit);
  // Values from -0.5 to 1.5 with a limit of 2 give a reach of 2 and a range from -2 to 2, which
  // leaves room for the lower limit line as well.
  if (lo < 0) {
    // Below 0 at least as far as above it.
    const double reach = std::max(-lo, hi);
    lo = -reach;
    hi = std::max(hi, limited ? aLimit : hi);
  }
  // Zero is included even when all values lie above it, because the base line is drawn there.
  TReportAxis axis = ReportValueAxis(std::min(lo, 0.0), hi);
  if (lo >= 0) axis.Low = 0;
  chart->SetYRange(axis.Low, axis.High);
  chart->SetYGridStep(axis.Step);
  // The same one-year margins as in ApplyReportYearAxis, so the horizontal lines run from edge to
  // edge.
  const double x0 = first - 1, x1 = last + 1;
  chart->AddSegment(x0, 0, x1, 0, kNavy);
  if (limited) {
    chart->AddSegment(x0, aLimit, x1, aLimit, kFuchsia, TChartPen::Dotted);
    // The mirrored limit makes sense just when the axis goes below zero; for values that are not
    // negative it would lie outside the chart.
    if (axis.Low < 0) chart->AddSegment(x0, -aLimit, x1, -aLimit, kFuchsia, TChartPen::Dotted);
  }
  if (!aYears.empty()) ApplyReportYearAxis(*chart, first, last);
  SaveChart(*chart, aBaseName);
  return plotted;
}
