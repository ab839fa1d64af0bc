#pragma once
// TModelDetailsFrame: the base of the model-details pages (sub-page 3 of each analysis). A report
// describes one model chosen on the output page: the analysis frame prepares the page with the
// model's link target (PrepareFrame), hands it the excluded years and the included indicators,
// and calls GenerateModelDetails. The subclass fits the model again, collects every value the
// report shows as key=value lines in one list, fills its template with them, draws its graphs as
// bitmaps and shows the page in the browser. The same list later becomes the saved-model record
// (GetModelIndicatifs); the page shown can be printed and saved as a web archive.
//
// The base supplies the list with its common keys, the statistics and coefficient keys of a fit,
// the table rows, the chart routines, the status texts of FITMODEL, the report procedure every
// subclass follows (BuildReportPage: template, report folder, browser) and the error page.
//
// Report pages and their bitmaps go into a folder per user and per report kind below "Temp" of
// the INI file's folder (ReportFolder), so that reports of different kinds never share a graph.

#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/UModelHelpers.h"
#include "framework/UStringList.h"

class QPrinter;
class TChart;
class TModelIndicatifs;
class TWebBrowser;

// Columns of values as the table builders take them: aColumns[c][r].
using TReportColumns = std::vector<std::vector<double>>;

class TArrayManager;

class TModelDetailsFrame : public QWidget {
  Q_OBJECT
 public:
  // Number format, YearOffset from the INI key `YearOffset` (1965 when absent or no number),
  // calibration mode off; the browser shows "about:blank".
  explicit TModelDetailsFrame(QWidget* aParent = nullptr);
  ~TModelDetailsFrame() override;

  // --- the model of the report
  // Stores the anchor as the model's identifier and loads the selection from the current
  // settings; empties the included indicators. A trend order that is no number raises.
  void PrepareFrame(const std::string& Anchor);
  // A comma list; 1900 (standing for none) is dropped beside real years.
  void SetExcludedYears(const std::string& aCommaList);
  std::string GetExcludedYears() const;
  // A comma list of indicator codes (after a report: code=coefficient entries).
  void SetIncludedIndicators(const std::string& aCommaList);
  std::string GetIncludedIndicators() const;
  void ClearIncludedIndicators() { FIncludedIndicators.Clear(); }
  std::string GetModelSpec() const { return FModelSpec; }
  // The text of a FITMODEL status.
  static std::string GetErrorMessage(int aStatus);

  // --- what each report supplies
  // Base names of the bitmaps "Observed and fitted values vs Year" and "Residuals vs Fitted".
  virtual std::string GetFittedGraphName() const = 0;
  virtual std::string GetResidualsGraphName() const = 0;
  // The base empties the list and adds the common keys; a subclass calls it first, adds its
  // keys and with ShowOutput builds and shows the page.
  virtual void GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare);
  // Table rows from labels and a column-wise matrix (the scenario report has its own).
  virtual std::string GetHtmlTableRows(const std::vector<std::string>& aLabels, const TReportColumns& aColumns) const;
  // A new saved-model record built from the list, owned by the caller.
  virtual std::unique_ptr<TModelIndicatifs> GetModelIndicatifs() = 0;
  // The address of the page shown: empty unless a generated report is shown.
  virtual QUrl GetURL() const;

  // The browser shows "about:blank".
  virtual void Reset();
  // Whether the browser shows a generated report (not the blank page nor the error page).
  bool ShowsReport() const;
  // Saves the page shown as a web archive. Raises "There is no model details report to save."
  // when no report is shown, and the writer's error when the file cannot be written; returns
  // only once the archive is on disk.
  void SaveModelDetailsAsMHT(const std::string& aFileName);
  // Prints the page shown on aPrinter; false (nothing printed) when no report is shown.
  bool PrintPage(QPrinter& aPrinter) const;
  // The print command: asks the dialogs service for the printer, then prints. True when printed.
  bool PrintReport();

  const TStringList& KeyValues() const { return FKeyValueList; }

  // --- the selection of the report (the keys of the common lines)
  int NutsCode = 0;
  std::string NutsName;
  int StatCropNo = 0;
  std::string StatCropName;
  int Decade = 0;
  int StartYear = 0;
  int EndYear = 0;
  int TargetYear = 0;
  TTransformType TransformType = tfNone;
  double YearOffset = 1965;
  int Timetrend = 0;
  bool CalibrationMode = false;

  TWebBrowser* WebBrowser;

 protected:
  // Keys a report publishes beside the common ones ("%6.2f" for a floating-point value), added
  // right after the selection's keys; the scenario report adds its options here.
  virtual void AddPublishedKeys(TStringList& aKeyValues) const;

  // Adds the summary statistics (keys of resources/statistics.txt) and the coefficient estimates
  // of a FITMODEL result; aShowMissing writes the missing value as a number instead of "*".
  void AddStatsAndCoefficients(const TStatisticsArray& aStats, const TCoefficientsMatrix& aCoefficients,
                               bool aShowMissing, TStringList& aKeyValues);
  // "ExcludedYears=" + the excluded years before the target year, ascending, joined by ", ", or
  // "-" when none is left or the list holds 1900 (none); the list keeps the years written.
  void AddExcludedYearsKey(TStringList& aKeyValues);

  // The array manager pointed at the report's selection: region, crop, dekad, years, the
  // excluded years (1900 for none) and the included indicators.
  TArrayManager& SelectReportData() const;

  // One report page, as each subclass describes it.
  struct TReportPage {
    std::string Name;           // "modeldetailsregr": the template <Name>.tpl and the page <Name>.htm
    std::vector<int> Graphs;    // the numbers of its graph bitmaps, deleted before drawing
    std::function<std::string(const std::string& aTableName)> Tables;  // the rows of a table token
    std::string FolderFailure = "Cannot create directory ";  // raised, followed by the folder
  };
  // The report procedure: loads resources/<Name>.tpl ("File <Name>.tpl cannot be found"), makes
  // the report folder the current folder and deletes the old bitmaps, expands the template (the
  // table callback draws the graphs into ReportFolderPath()), saves <Name>.htm and shows it at a
  // new address. The program folder is the current folder again afterwards, in every case.
  void BuildReportPage(const TReportPage& aPage);
  // The browser shows resources/error.htm (a fit that failed).
  void ShowErrorPage();
  // The folder of the report being built (valid inside BuildReportPage).
  const std::filesystem::path& ReportFolderPath() const { return FReportFolder; }

  // --- chart routines: each draws one 325 x 250 chart, saves it into the report folder and
  // returns the plotted values column by column (missing where a value was not drawn).
  // Observed 'o' and fitted 'x' values by year; n years, n - 1 in calibration mode; the target
  // year's observation left out unless in calibration mode. Columns: year, observed, fitted.
  TReportColumns DrawFittedGraph(const TYearArray& aYears, const TYieldArray& aObserved,
                                 const TYieldArray& aFitted, int n);
  // Observed against fitted for each year before the target year having both. Columns: fitted,
  // observed.
  TReportColumns DrawObservedVsFittedGraph(const TYearArray& aYears, const TYieldArray& aFitted,
                                           const TYieldArray& aObserved, int n, const std::string& aBaseName);
  // Residual (case statistic 2) against fitted value (case statistic 1) for the n - 1 years
  // before the target year. Columns: fitted, residual.
  TReportColumns DrawResidualsGraph(int n, const TCaseStatsMatrix& aCaseStats);
  // The same from observed and fitted values (residual = observed - fitted).
  TReportColumns DrawResidualsFromFitted(const TYieldArray& aObserved, const TYieldArray& aFitted, int n);
  // Values by year with a zero line and, when aLimit is not the missing value, dotted lines at
  // +aLimit and (when the axis goes below 0) -aLimit; saved as aBaseName.bmp. Columns: year, value.
  TReportColumns DrawValuesVsYearGraph(const std::vector<double>& aYears, const std::vector<double>& aValues,
                                       const std::string& aCaption, double aLimit, const std::string& aBaseName);
  // A chart of the common layout with its caption, for a report's own graphs.
  std::unique_ptr<TChart> NewReportChart(const std::string& aCaption) const;
  // Saves a chart as <aBaseName>.bmp in the report folder; raises when it cannot be written.
  void SaveChart(TChart& aChart, const std::string& aBaseName) const;

  TStringList FKeyValueList;
  TStringList FExcludedYears;
  TStringList FIncludedIndicators;
  std::string FModelSpec;

 private:
  std::filesystem::path FReportFolder;
  QUrl FReportUrl;  // the address of the report shown (empty when none is shown)
};
