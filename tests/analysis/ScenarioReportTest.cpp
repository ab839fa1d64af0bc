// The scenario model-details report on a copy of the demo database: its key=value list holds the
// statistics the batch scenario item saves for the same settings, its page shows them with every
// table and graph, and its record equals the batch's; the edge cases of the model (the trend
// alone, one similar year, four components, excluded years) and a trend fit that fails.

#include <gtest/gtest.h>

#include <QImage>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "AnalysisTestSupport.h"
#include "ChromiumTestSupport.h"
#include "ExpectError.h"
#include "TestFiles.h"
#include "UiTestApplication.h"
#include "analysis/UModelDetailsFrameScen.h"
#include "batch/UBatchRunner.h"
#include "batch/UBatchScenarioItem.h"
#include "framework/UArrayManager.h"
#include "framework/UFixedFormat.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UTextUtilities.h"
#include "models/UModelFitter.h"
#include "models/UModelIndicatifs.h"
#include "models/UResultsManager.h"
#include "platform/PlatformFolders.h"
#include "ui/UWebBrowser.h"

namespace fs = std::filesystem;

namespace {

using analysistest::Query;
using analysistest::TMessages;

// Given to both the batch item and the report. The record's indicator list is later compared with
// this exact text, so order and separators matter.
const char* const kIndicators = "RAIN,TAVG,RAD,CWB,NDVI";

// Trims first, because values written with a fixed width such as "%7.3f" can begin with blanks.
// The start value NaN makes a comparison fail when no number was read.
double Number(const std::string& aText) {
  double value = std::nan("");
  TryStrToFloatFixed(Trim(aText), value);
  return value;
}

// Gives NaN unless the query returns exactly one row, so a missing record cannot pass for a saved
// 0.
double Saved(const std::string& aSql) {
  const std::vector<std::string> rows = Query(aSql);
  return rows.size() == 1 ? Number(rows[0]) : std::nan("");
}

using TSink = analysistest::TSilentBatchLog;

// Region 8, crop 1, dekad 15: yields 1990-2019, target 2020, a linear trend.
void SelectionSettings(TSettings& s, const std::string& aExcluded = "") {
  // Fills the batch item's own settings as well as those of the settings manager, so batch and
  // report start from the same selection. Only the excluded years vary between the tests.
  s.SetNUTS_CODE(8);
  s.SetSTAT_CROP_NO(1);
  s.SetDECADE(15);
  s.SetTARGET_YEAR(2020);
  s.SetANALYSIS("S");
  s.SetTargetYear("2020");
  s.SetStartYear("1990");
  s.SetEndYear("2019");
  s.SetExcludedYears(aExcluded);
  s.SetTrendModelType("Linear");
  s.SetTimetrendSignificanceLevel("0.05");
  s.SetTransformType("None");
  s.SetYearOffset("1980");
  s.SetOrderOfTimetrend("1");
  s.SetNumInclYears("30");
}

// The batch scenario item on the demo selection; it leaves the selection's data and fitted trend
// in the array and settings managers, as the time-trend and scenario pages do. Its run number.
int RunBatch(double aCutoff, const std::string& aExcluded = "") {
  TSink sink;
  TBatchRunner runner(sink);
  runner.FormCreate();
  // The results manager's database broker is opened before the item runs, as the item saves its
  // model to the database.
  TResultsManager::Instance().InitDatabaseBroker();
  TScenarioSettings settings;
  SelectionSettings(settings, aExcluded);
  settings.SetIncludedIndicators(kIndicators);
  settings.SetMinPCompCount("2");
  settings.SetMinExplVariance("0.8");
  // The cut-off is a text setting, so a computed one such as the edge cases' passes through the
  // same formatting as a typed one.
  settings.SetCutOffD1(FormatGeneral6(aCutoff));
  settings.SetMinSimYears("3");
  settings.SetMinObs("10");
  // The item, the runner and the settings end with this function. What outlives it is the saved
  // run and the data in the managers, which the report then works on.
  return TBatchScenarioItem(runner, settings).Run();
}

// Gives each test a fresh database copy, and holds the helpers that prepare a report and read back
// the page and graph files it wrote.
class ScenarioReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before any widget is made, and the report owns a browser
    // widget.
    uitest::Application();
    analysistest::FreshDemo();
  }
  void TearDown() override {
    // The fit routine is set for the whole process. Resetting it here, and not at the end of the
    // test that replaces it, also covers a test that an assertion ends early.
    TModelFitter::SetFitModelRoutineForTesting(nullptr);
    analysistest::FreeSingletons();
  }

  // The report prepared as the scenario frame prepares it after a click on a model's link.
  static void Prepare(TModelDetailsFrameScen& aReport, int aType, double aCutoff, const std::string& aExcluded = "",
                      int aComponents = 2, int aMinSimYears = 3, double aMinExplVariance = 0.8) {
    // The selection goes into the settings manager before the frame is prepared. The frame's own
    // fields then take the values a user would have set on the page.
    SelectionSettings(TSettingsManager::Instance().Settings(), aExcluded);
    aReport.PrepareFrame(std::to_string(aType));
    aReport.SetExcludedYears(aExcluded);
    aReport.NumIncludedYears = 30;
    aReport.MinPCompCount = aComponents;
    aReport.MinExplVariance = aMinExplVariance;
    aReport.CutoffD1 = aCutoff;
    aReport.MinSimYears = aMinSimYears;
    aReport.MinObs = 10;
    // Type 0 is the trend alone, which is prepared without indicators.
    if (aType != 0) aReport.SetIncludedIndicators(kIndicators);
    aReport.SetModelType(aType);
  }

  // Reads the file behind the report's present address, so call it again after each new report. It
  // needs a report that is shown, as after a failure the address is empty.
  static std::string Page(const TModelDetailsFrameScen& aReport) {
    return testfiles::ReadFile(aReport.GetURL().toLocalFile().toStdString());
  }
  static fs::path Folder(const TModelDetailsFrameScen& aReport) {
    return fs::path(aReport.GetURL().toLocalFile().toStdString()).parent_path();
  }
  // The graphs lie beside the page as graph7.bmp and so on. A file that cannot be loaded gives a
  // null image.
  static QImage Graph(const TModelDetailsFrameScen& aReport, int aNumber) {
    QImage image;
    image.load(QString::fromStdString((Folder(aReport) / ("graph" + std::to_string(aNumber) + ".bmp")).string()));
    return image;
  }
  // The picture that stands in for a graph the model cannot fill. Comparing with it tells a drawn
  // graph from a blank one.
  static QImage EmptyGraph() {
    const fs::path file = fs::path(KORVANA_BIN_DIR) / "resources" / "emptygraph.bmp";
    QImage image;
    // Checked here because two null images compare equal: without this, a missing placeholder and
    // a missing graph would look like a match.
    EXPECT_TRUE(image.load(QString::fromStdString(file.string()))) << file;
    return image;
  }
};

// Follows one model through its three forms, the key list, the record for a save and the page, and
// compares each with what the batch item stored.
TEST_F(ScenarioReport, KeysPageAndRecordHoldTheBatchItemsModel) {
  TMessages messages;
  const int run = RunBatch(2.5);
  ASSERT_GT(run, 0);
  // Begins with FROM, so each query below only puts its column in front.
  const std::string where = " FROM MODEL_SCEN_INDICATIFS WHERE RUN_ID = " + std::to_string(run);
  const std::vector<std::string> type = Query("SELECT SCEN_MODEL_TYPE" + where);
  // The report is prepared as the plain model next, so the comparison makes sense only if the
  // batch item chose that one too.
  ASSERT_EQ(type, (std::vector<std::string>{"Plain residuals"})) << "the batch item keeps the plain residuals";

  // The list for a save: no page, missing values as numbers.
  TModelDetailsFrameScen report;
  Prepare(report, smPlain, 2.5);
  report.GenerateModelDetails(false, MissingValue);
  const TStringList& keys = report.KeyValues();
  // Texts are compared as written: the share of 0.8 appears as the percentage 80.000 and the
  // cut-off with two decimals.
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"NutsCode", "8"}, {"Decade", "15"}, {"YearOffset", "1980"}, {"Timetrend", "Linear"},
           {"TransformType", "None"}, {"ExcludedYears", "-"}, {"NumIncludedYears", "30"}, {"ModelType", "Plain residuals"},
           {"MinPCompCount", "2"}, {"MinExplVariance", "80.000"}, {"CutoffD1", "2.50"}, {"MinSimYears", "3"},
           {"NumObs", "30"}, {"TIMETREND_QUAD", "0"}})
    EXPECT_EQ(keys.Values(key), value) << key;
  // Pairs each key with the column that saves the same statistic. Rounding to three decimals moves
  // a value by at most 0.0005, which is the tolerance.
  for (const auto& [key, column] : std::map<std::string, std::string>{{"RSQ", "RSQ"},
                                                                      {"RMSQ_ERR_PRED", "RMSQ_ERR_PRED"},
                                                                      {"STD_ERR_PRED_NEW", "STD_ERR_PRED_NEW"},
                                                                      {"PercTotalExplVariance", "PERC_EXPL_VARIANCE"},
                                                                      {"NumCompsUsed", "PCOMP_COUNT"}})
    EXPECT_NEAR(Number(keys.Values(key)), Saved("SELECT " + column + where), 0.0005) << key << " is written \"%7.3f\"";
  for (const char* column : {"CONST_COEF", "TIMETREND_LIN"}) {
    const double saved = Saved(std::string("SELECT ") + column + where);
    // The tolerance grows with the size of the coefficient above 1 and stays at 1e-9 below it. It
    // is far tighter than for the statistics, so these keys must carry many more digits.
    EXPECT_NEAR(Number(keys.Values(column)), saved, 1e-9 * std::max(1.0, std::fabs(saved))) << column;
  }
  // The list keeps two highest distances, and the batch item saves the larger of them as CUTOFFD.
  const double cutoff = std::max(Number(keys.Values("HighestTolDist1")), Number(keys.Values("HighestTolDist2")));
  EXPECT_NEAR(cutoff, Saved("SELECT CUTOFFD" + where), 0.0005);
  EXPECT_NEAR(Number(keys.Values("PRED")),
              Saved("SELECT FORECASTED_YIELD FROM FOREYIELD_HIS_REGION WHERE RUN_ID = " + std::to_string(run)), 0.0005);
  const std::vector<std::string> similar =
      Query("SELECT SIMILAR_YEAR FROM MODEL_SCEN_SIM_YEARS WHERE RUN_ID = " + std::to_string(run) + " ORDER BY SIMILAR_YEAR");
  TStringList years;
  years.SetCommaText(keys.Values("SimilarYears"));
  // The counts must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(years.Count(), static_cast<int>(similar.size()));
  EXPECT_EQ(keys.Values("NumSimYears"), std::to_string(similar.size()));
  for (int i = 0; i < years.Count(); ++i) EXPECT_EQ(years[i], similar[static_cast<std::size_t>(i)]);
  EXPECT_EQ(report.SimilarYears(), keys.Values("SimilarYears"));

  // The record of a save equals the batch's row.
  std::unique_ptr<TModelIndicatifs> record = report.GetModelIndicatifs();
  // The cast to a reference throws if the record is of another kind. The scenario reference is
  // valid only as long as the record pointer owns the object.
  auto& scenario = dynamic_cast<TScenarioIndicatifs&>(*record);
  EXPECT_EQ(scenario.GetSCEN_MODEL_TYPE(), "Plain residuals");
  EXPECT_EQ(scenario.GetSTART_YEAR(), 1990);
  EXPECT_EQ(scenario.GetNUMBER_OF_YEARS(), 30);
  EXPECT_EQ(scenario.GetORDER_OF_TIMETREND(), 1);
  EXPECT_EQ(scenario.GetYEAR_OFFSET(), 1980);
  EXPECT_EQ(scenario.GetPCOMP_COUNT(), Saved("SELECT PCOMP_COUNT" + where));
  // The record carries the statistics with the list's three decimals, so it can differ from the
  // saved value by half a unit of the third.
  EXPECT_NEAR(scenario.GetRMSQ_ERR_PRED(), Saved("SELECT RMSQ_ERR_PRED" + where), 0.0005);
  EXPECT_NEAR(scenario.GetSTD_ERR_PRED_NEW(), Saved("SELECT STD_ERR_PRED_NEW" + where), 0.0005);
  EXPECT_NEAR(scenario.GetRSQ(), Saved("SELECT RSQ" + where), 0.0005);
  EXPECT_NEAR(scenario.GetCUTOFFD(), Saved("SELECT CUTOFFD" + where), 0.0005);
  EXPECT_EQ(scenario.GetSimilarYears().CommaText(), keys.Values("SimilarYears"));
  const std::unique_ptr<TStringList> distances = scenario.GetDistances();
  // Ordered by year, as the record's distances are, so equal positions belong to the same year.
  const std::vector<std::string> savedDistances = Query("SELECT EUCLID_DISTANCE FROM MODEL_SCEN_SIM_YEARS WHERE RUN_ID = " +
                                                        std::to_string(run) + " ORDER BY SIMILAR_YEAR");
  ASSERT_EQ(distances->Count(), static_cast<int>(savedDistances.size()));
  // A record value of 6.25 matches a saved distance of 2.5.
  for (int i = 0; i < distances->Count(); ++i)
    EXPECT_NEAR(std::sqrt(Number((*distances)[i])), Number(savedDistances[static_cast<std::size_t>(i)]), 1e-9)
        << "squared distances, saved as distances";
  TStringList* included = nullptr;
  scenario.GetIncludedIndicators(included);
  EXPECT_EQ(included->CommaText(), kIndicators) << "the codes, no coefficients of a trend fit";

  // The page: the same values, every table and graph, in the report folder of its kind.
  report.GenerateModelDetails(true, MissingValue);
  ASSERT_TRUE(report.ShowsReport());
  const QUrl first = report.GetURL();
  const fs::path page = first.toLocalFile().toStdString();
  EXPECT_EQ(page.filename(), "modeldetailsscen.htm");
  EXPECT_EQ(page.parent_path().filename(), "modeldetailsscen");
  const std::string html = Page(report);
  for (const char* key : {"PRED", "RSQ", "RMSQ_ERR_PRED", "STD_ERR_PRED_NEW", "TREND_FOR_TARGET_YR", "SimilarYears",
                          "SUM_OF_CONTRIBUTIONS", "NutsName", "StatCropName", "DekadAsString", "PercTotalExplVariance"})
    EXPECT_NE(html.find(report.KeyValues().Values(key)), std::string::npos) << key;
  // Key tokens begin with the same sign as a colour, so the first one found in the page must be
  // that of the white colour.
  EXPECT_EQ(html.find('#'), html.find("#FFFFFF")) << "no key token is left";
  EXPECT_EQ(html.find("%TAB("), std::string::npos) << "no table token is left";
  EXPECT_NE(html.find("<TD>Constant</TD>"), std::string::npos);
  EXPECT_NE(html.find("<TD>Timetrend linear</TD>"), std::string::npos);
  // At least 2 components were asked for, but two do not reach the required share of 80 %, so a
  // third is added. With a share of 30 % the edge cases below stay at two.
  EXPECT_EQ(keys.Values("NumCompsUsed"), "3") << "80 % of the variance";
  EXPECT_NE(html.find("<TH ALIGN=\"right\">Factor 3</TH>"), std::string::npos) << "the loadings and scores head";
  EXPECT_EQ(html.find("Factor 4"), std::string::npos);
  EXPECT_NE(html.find("<TD>" + years[0] + "</TD><TD ALIGN=\"right\">"), std::string::npos) << "a prediction row";
  // A heading spans its table's columns, and the viewer draws no empty column beside the values.
  int headed = 0;
  // The list serves as a queue: it starts with the document's root frame, and each frame visited
  // appends its children, so nested tables are reached too.
  std::vector<QTextFrame*> frames{report.WebBrowser->document()->rootFrame()};
  // Goes by index because the loop body appends to the vector, which can move its elements and
  // would invalidate iterators.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (QTextFrame* child : frames[i]->childFrames()) frames.push_back(child);
    auto* table = qobject_cast<QTextTable*>(frames[i]);
    // Only tables with a spanning heading and at least one row below it are checked. Other frames
    // are passed over, but their children are already in the queue.
    if (!table || table->rows() < 2 || table->cellAt(0, 0).columnSpan() < 2) continue;
    ++headed;
    const QString heading = table->cellAt(0, 0).firstCursorPosition().block().text();
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), table->columns()) << heading.toStdString();
    bool filled = false;
    // Starts below the heading. One filled cell in the last column is enough, as single values may
    // be absent.
    for (int r = 1; r < table->rows(); ++r) {
      const QTextTableCell cell = table->cellAt(r, table->columns() - 1);
      // A cell holds text when its first cursor position lies before its last. In an empty cell
      // the two are the same.
      filled = filled || cell.firstCursorPosition().position() < cell.lastCursorPosition().position();
    }
    EXPECT_TRUE(filled) << heading.toStdString() << ": " << table->columns() << " columns, the last one empty";
  }
  EXPECT_GE(headed, 3) << "the loadings, factor scores and clustered values at least";
  for (int graph : {7, 8, 9, 10, 11, 12, 13, 15}) {
    SCOPED_TRACE(graph);
    const QImage image = Graph(report, graph);
    ASSERT_FALSE(image.isNull());
    // Graph 9 is twice as high as the others.
    EXPECT_EQ(image.size(), graph == 9 ? QSize(325, 500) : QSize(325, 250));
    EXPECT_GT(chromiumtest::DrawnPixels(image), 1500) << "the graph has its axes, points and lines";
  }
  EXPECT_EQ(report.WebBrowser->documentTitle().toStdString().rfind("Scenario model details", 0), 0u);
  report.GenerateModelDetails(true, MissingValue);
  EXPECT_NE(report.GetURL(), first) << "every report has a new address";
  EXPECT_EQ(fs::current_path(), fs::path(KORVANA_BIN_DIR)) << "back in the program folder";
  // A reset empties the key list, and without it no record can be built, so the call is refused
  // with a message.
  report.Reset();
  EXPECT_TRUE(report.KeyValues().Empty());
  EXPECT_EQ(ErrorOf([&] { report.GetModelIndicatifs(); }), "Important model details were not available!");
}

TEST_F(ScenarioReport, EdgeCasesOfTheModel) {
  TMessages messages;
  ASSERT_GT(RunBatch(2.5), 0);  // the selection's data and trend in the managers
  // The squared distances of the years within 2.5 of the target year: a cut-off between the two
  // nearest leaves exactly one similar year.
  double oneYear = 0;
  {
    // A first report whose only purpose is to supply the distances, from which the second case
    // takes its cut-off.
    TModelDetailsFrameScen probe;
    Prepare(probe, smPlain, 2.5);
    probe.GenerateModelDetails(false, MissingValue);
    TStringList distances;
    // Distances are separated by semicolons here, unlike the comma-separated years.
    distances.SetDelimiter(';');
    distances.SetDelimitedText(probe.KeyValues().Values("EUCLID_DIST"));
    std::vector<double> d;
    for (int i = 0; i < distances.Count(); ++i) d.push_back(Number(distances[i]));
    ASSERT_GE(d.size(), 2u);
    std::sort(d.begin(), d.end());
    // The list holds squares, so the mean of the two smallest is taken before the root. Squares of
    // 1 and 4 would give the root of 2.5, about 1.58, which lies between the distances 1 and 2.
    oneYear = std::sqrt((d[0] + d[1]) / 2);
  }
  // Keys holds only what is special to the case. Of the excluded 2020, 1995, 2025 and 2003, just
  // 1995 and 2003 lie before the target year, so 30 - 2 = 28 observations remain.
  struct TCase {
    const char* Why;
    int Type;
    double Cutoff;
    const char* Excluded;
    int Components;
    int MinSimYears;
    double MinExplVariance;
    std::map<std::string, std::string> Keys;
  } cases[] = {
      {"the trend alone: no components, no similar years",
       smNone, 2.5, "", 2, 3, 0.8,
       {{"ModelType", "None"}, {"PercTotalExplVariance", "0.000"}, {"NumCompsUsed", "0"}, {"NumSim", "0"},
        {"MinSim", "-"}, {"AvgSim", "-"}, {"PRED_OPTIM", "-"}, {"PRED_PESSIM", "-"}, {"EUCLID_DIST", ""},
        {"SimilarYears", ""}, {"NumOther", "30"}, {"SUM_OF_CONTRIBUTIONS", "0"}, {"IndicatorName", "None"}}},
      {"one similar year: no pessimistic or optimistic prediction and no spread",
       smWeighed, oneYear, "", 2, 1, 0.8,
       {{"ModelType", "Weighed residuals"}, {"NumSim", "1"}, {"PRED_OPTIM", "-"}, {"PRED_PESSIM", "-"},
        {"STD_ERR_PRED_NEW", "*"}, {"NumOther", "29"}}},
      {"two components: one score plot", smPlain, 2.5, "", 2, 3, 0.3, {{"NumCompsUsed", "2"}}},
      {"four components: still three score plots", smPlain, 2.5, "", 4, 3, 0.8, {{"NumCompsUsed", "4"}}},
      {"excluded years from the target year on are not listed", smPlain, 2.5, "2020,1995,2025,2003", 2, 3, 0.8,
       {{"ExcludedYears", "1995, 2003"}, {"NumObs", "28"}}},
      {"1900 stands for none", smPlain, 2.5, "1900", 2, 3, 0.8, {{"ExcludedYears", "-"}, {"NumObs", "30"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    // The batch run uses the cut-off 2.5 in every case, because only its data and trend are
    // needed. The case's own cut-off goes to the report.
    ASSERT_GT(RunBatch(2.5, c.Excluded), 0);  // the trend of the selection with these years excluded
    // Drops what earlier steps reported, so the check for the factor plot message sees this case
    // alone.
    messages.Lines.clear();
    TModelDetailsFrameScen report;
    Prepare(report, c.Type, c.Cutoff, c.Excluded, c.Components, c.MinSimYears, c.MinExplVariance);
    report.GenerateModelDetails(true, MissingValue);
    ASSERT_TRUE(report.ShowsReport());
    const TStringList& keys = report.KeyValues();
    for (const auto& [key, value] : c.Keys) {
      // An absent key could read as an empty value, so its presence is checked first. This matters
      // for the keys expected to be empty, such as EUCLID_DIST.
      EXPECT_GE(keys.IndexOfName(key), 0) << key;
      EXPECT_EQ(keys.Values(key), value) << key;
    }
    const std::string html = Page(report);
    EXPECT_EQ(html.find("%TAB("), std::string::npos);
    const bool components = c.Type != smNone;
    for (int graph : {9, 10, 11}) EXPECT_EQ(Graph(report, graph) == EmptyGraph(), !components) << graph;
    const int used = std::stoi(keys.Values("NumCompsUsed"));
    // These two score plots need a third factor. With two components they are the empty picture,
    // and so they are for the trend alone, which uses none.
    for (int graph : {12, 13}) EXPECT_EQ(Graph(report, graph) == EmptyGraph(), used < 3) << graph;
    // The message must appear for four components and must not appear for three or fewer.
    EXPECT_EQ(messages.Holds("Cannot create more than 3 factor plots", umtInfo), used > 3);
    for (int graph : {7, 8, 15}) EXPECT_GT(chromiumtest::DrawnPixels(Graph(report, graph)), 1500) << graph;
    if (!components) {
      // The trend alone: the trend fit's error and the case statistics of the trend.
      EXPECT_NE(html.find("<TH ALIGN=\"right\">Residual</TH>"), std::string::npos);
      EXPECT_EQ(html.find("<TH ALIGN=\"right\">Distance</TH>"), std::string::npos);
      // Generated again without a page, as for a save, before the record is taken.
      report.GenerateModelDetails(false, MissingValue);
      auto record = report.GetModelIndicatifs();
      auto& scenario = dynamic_cast<TScenarioIndicatifs&>(*record);
      EXPECT_EQ(scenario.GetSimilarYears().Count(), 0);
      EXPECT_EQ(scenario.GetPCOMP_COUNT(), 0);
      EXPECT_GT(scenario.GetRSQ(), 0);
      EXPECT_GT(scenario.GetRMSQ_ERR_PRED(), 0);
    }
  }
}

// Puts markup into a region name and an indicator name, and expects the page to show it as text.
TEST_F(ScenarioReport, NamesFromTheDatabaseAreEscapedInThePage) {
  TMessages messages;
  ASSERT_GT(RunBatch(2.5), 0);
  analysistest::Execute("UPDATE REGION SET NUTS_NAME = 'Coast <b>&\"co\"</b>' WHERE REG_MAP_ID = 8");
  // The new name keeps its two leading digits, since the batch item takes the indicator's number
  // from them.
  analysistest::Execute("UPDATE INDICATORS SET INDICATOR_NAME = '01 Rain <i>mm</i>' WHERE INDICATOR_CODE = 'RAIN'");
  // The first run has already loaded data into the singletons. They are freed so that the second
  // run starts anew from the changed tables.
  analysistest::FreeSingletons();
  ASSERT_GT(RunBatch(2.5), 0);
  TModelDetailsFrameScen report;
  Prepare(report, smPlain, 2.5);
  report.GenerateModelDetails(true, MissingValue);
  ASSERT_TRUE(report.ShowsReport());
  const std::string html = Page(report);
  EXPECT_NE(html.find("Coast &lt;b&gt;&amp;&quot;co&quot;&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<b>&"), std::string::npos);
  // The break is the page's own markup and must stay unescaped, while the name before it is
  // escaped.
  EXPECT_NE(html.find("01 Rain &lt;i&gt;mm&lt;/i&gt;<BR>"), std::string::npos) << "the line break after the name";
  EXPECT_NE(html.find("<TD>01 Rain &lt;i&gt;mm&lt;/i&gt;</TD>"), std::string::npos) << "the loadings row";
}

// FITMODEL refusing the trend fit.
void RefusingFitModel(const int32_t*, const double*, const double*, const double*, const int32_t*, const int32_t*,
                      const int32_t*, const double*, const int32_t*, const double*, const double*, const int32_t*,
                      const int32_t*, const int32_t*, const int32_t*, const int32_t*, double*, double*, double*,
                      double*, double*, int32_t* aErrNum) {
  *aErrNum = 12;
}

// The batch run comes before the routine is replaced, so the selection's data and trend are in
// place and only the report's own fit fails. The error number 12 is told as years that do not
// increase.
TEST_F(ScenarioReport, AFailedTrendFitShowsTheErrorPageAndLeavesNothingToSave) {
  TMessages messages;
  ASSERT_GT(RunBatch(2.5), 0);
  TModelFitter::SetFitModelRoutineForTesting(&RefusingFitModel);
  TModelDetailsFrameScen report;
  Prepare(report, smPlain, 2.5);
  report.GenerateModelDetails(true, MissingValue);
  EXPECT_FALSE(report.ShowsReport());
  EXPECT_TRUE(report.GetURL().isEmpty());
  EXPECT_EQ(report.WebBrowser->LocationURL().fileName(), "error.htm");
  EXPECT_TRUE(messages.Holds("Year is not increasing", umtError));
  EXPECT_EQ(report.KeyValues().IndexOfName("RSQ"), -1) << "the list holds only the keys gathered before the fit";
  // The list has no statistics after the failed fit, so building the record stops at a value that
  // is no number. No text stands before the blank in the message.
  EXPECT_EQ(ErrorOf([&] { report.GetModelIndicatifs(); }), " is not a valid floating point number!");
  const fs::path archive = analysistest::Root() / "error.mht";
  // The export is refused before it writes, so no archive file is left behind.
  EXPECT_EQ(ErrorOf([&] { report.SaveModelDetailsAsMHT(archive.string()); }), "There is no model details report to save.");
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_EQ(fs::current_path(), fs::path(KORVANA_BIN_DIR));
}

// The report's own texts when its folder cannot be made or the program folder is gone after an export.
TEST_F(ScenarioReport, FolderFailuresAreToldInTheReportsWords) {
  TMessages messages;
  ASSERT_GT(RunBatch(2.5), 0);
  TModelDetailsFrameScen report;
  Prepare(report, smPlain, 2.5);
  report.GenerateModelDetails(true, MissingValue);
  ASSERT_TRUE(report.ShowsReport());

  const fs::path archive = analysistest::Root() / "folder.mht";
  // Kept so that the real program folder can be put back right after the export.
  const fs::path program = platform::ProgramFolder();
  // A folder that does not exist: the export can still write its archive, but the step back to the
  // program folder fails and is told as information, not as an error.
  platform::SetProgramFolderForTesting(analysistest::Root() / "gone");
  report.SaveModelDetailsAsMHT(archive.string());
  platform::SetProgramFolderForTesting(program);
  // The failed step back leaves the working folder elsewhere, so the test restores it for the
  // steps and tests that follow.
  fs::current_path(KORVANA_BIN_DIR);
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_TRUE(messages.Holds("Error: could not move back to installlation directory!", umtInfo));

  const fs::path folder = Folder(report);
  fs::remove_all(folder);
  // The temporary stream closes at the end of the statement and leaves a plain file under the
  // folder's name, where no directory can then be created.
  std::ofstream(folder) << "a file where the folder belongs";
  EXPECT_EQ(ErrorOf([&] { report.GenerateModelDetails(true, MissingValue); }),
            "Could not create directory " + folder.string());
  fs::remove(folder);
  // The working folder must be right even after a report that ended with an exception.
  EXPECT_EQ(fs::current_path(), fs::path(KORVANA_BIN_DIR));
}

// The table matrix is given column by column: its first list, 0.0004 and 1.5, fills the first
// value column of both rows. A column with a single value therefore shows "*" in the second row.
TEST(ScenarioReportRowsOfTheFrame, FormatsHeadsAndModelTypes) {
  uitest::Application();
  TModelDetailsFrameScen report;
  // Columns 1 to 4 three decimals, from 5 on two; exponent form below 0.001 and 0.01; "*" for the
  // missing value and for a value the matrix lacks; labels escaped, an empty label gives no cell.
  EXPECT_EQ(report.GetHtmlTableRows({"<a>", ""}, {{0.0004, 1.5}, {2}, {3}, {MissingValue}, {0.009, 12.345}}),
            "<TR>\r\n<TD>&lt;a&gt;</TD><TD ALIGN=\"right\">4.000E-4</TD><TD ALIGN=\"right\">2.000</TD>"
            "<TD ALIGN=\"right\">3.000</TD><TD ALIGN=\"right\">*</TD><TD ALIGN=\"right\">9.000E-3</TD></TR>\r\n"
            "<TR>\r\n<TD ALIGN=\"right\">1.500</TD><TD ALIGN=\"right\">*</TD><TD ALIGN=\"right\">*</TD>"
            "<TD ALIGN=\"right\">*</TD><TD ALIGN=\"right\">12.35</TD></TR>\r\n");
  // The first heading is aligned left, as the labels are, and the others right, as the numbers
  // are.
  EXPECT_EQ(TModelDetailsFrameScen::HeaderRow("Year", {"Factor 1", "a&b"}),
            "<TR><TH ALIGN=\"left\">Year</TH><TH ALIGN=\"right\">Factor 1</TH><TH ALIGN=\"right\">a&amp;b</TH></TR>\r\n");
  // The 2 is accepted, and the 3 and -1 that follow are ignored, so the last valid type stays.
  for (int type : {2, 3, -1}) report.SetModelType(type);
  EXPECT_EQ(report.ModelType(), smWeighed) << "only 0, 1 and 2 are model types";
}

}  // namespace
