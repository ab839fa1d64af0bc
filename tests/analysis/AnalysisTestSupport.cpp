/*
 * Builds the private world the analysis tests run in and reads results back out of it. FreshDemo
 * drops the singletons, copies the demo database below Root() and writes an INI file naming that
 * copy, so singletons used afterwards work on it. Query and Execute reach the copy through the
 * shared broker, and RunBatchFile drives a whole batch run and then clears the singletons again.
 * PrintedReportFaults stands apart: it compares an HTML page with PDF text and needs neither the
 * database nor the singletons.
 */
#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QTextDocumentFragment>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "TestFolders.h"
#include "framework/UArrayManager.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "models/UResultsManager.h"
#include "models/UScenarioModel.h"
#include "models/UStatsManager.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace analysistest {

// A function-local static, because kEnvironment calls Root() during static initialisation, before
// main. A namespace-level object could still be unconstructed at that point.
const fs::path& Root() {
  static const fs::path root = testfolders::ProcessRoot("korvana-analysis");
  return root;
}

fs::path Database() { return Root() / "db" / "Korvana.db"; }

namespace {

class TEnvironment : public testfolders::TFolderEnvironment {
 public:
  TEnvironment() : TFolderEnvironment(Root(), KORVANA_BIN_DIR) {}
  // Singletons go first, while the folder environment they worked in still stands.
  void TearDown() override {
    FreeSingletons();
    TFolderEnvironment::TearDown();
  }
};

// The initialiser registers the environment before main runs the tests. GoogleTest takes ownership
// of the pointer and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TEnvironment);

}  // namespace

// References obtained from an Instance() call dangle after this, so callers let go of objects that
// use the singletons first.
void FreeSingletons() {
  TResultsManager::FreeInstance();
  TArrayManager::FreeInstance();
  TSettingsManager::FreeInstance();
  TScenarioModel::FreeInstance();
  TStatsManager::FreeInstance();
  TDatabaseBroker::FreeInstance();
  TIniObject::FreeInstance();
}

// The values belong together: 1990 to 2019 is 30 years, less the excluded 2003 gives NumInclYears
// 29, and FreeIndicators lists the 5 names that NumberOfFreeIndicators counts.
const std::map<std::string, std::string>& DemoRegressionRows() {
  static const std::map<std::string, std::string> rows = {
      {"TargetYear", "2020"}, {"StartYear", "1990"}, {"EndYear", "2019"}, {"ExcludedYears", "2003"},
      {"TrendModelType", "Linear"}, {"TimetrendSignificanceLevel", "0.05"}, {"TransformType", "None"},
      {"YearOffset", "1980"}, {"OrderOfTimetrend", "1"}, {"NumInclYears", "29"}, {"Username", ""},
      {"Description", "Demo"}, {"Timestamp", ""}, {"FreeIndicators", "RAIN,TAVG,RAD,CWB,NDVI"},
      {"ForcedIndicators", ""}, {"ModelingMethod", "BestSubset"}, {"ModelOrdering", "4"},
      {"BestModelSelection", "4"}, {"DisplayFilterSign", "Highlight"}, {"DisplayFilterSignificance", "Highlight"},
      {"TermSignificanceLevel", "0.1"}, {"StatsToDisplay", "RSQ,RSQ_ADJ,RMSQ_ERR_PRED,PRED"},
      {"MaxVifMeasure", "10"}, {"MaxNumFreeIndicators", "3"}, {"MaxNumModelsInSubset", "5"},
      {"SignsOfIndicators", "S+-++++++"}, {"RanksOfIndicators", "#01234"}, {"NumberOfFreeIndicators", "5"},
      {"NumberOfForcedIndicators", "0"}, {"CalibrationMode", "0"}};
  return rows;
}

void WriteDemoRegressionSettings(const std::filesystem::path& aFile) {
  // Binary mode keeps the written "\r\n" as it is; text mode on Windows would turn it into
  // "\r\r\n".
  std::ofstream out(aFile, std::ios::binary);
  // The column names and their order match the "Fields" key that FreshDemo writes to the INI file.
  out << "\"REG_MAP_ID\",\"STAT_CROP_NO\",\"DECADE\",\"ANALYSIS\",\"SETTING_NAME\",\"VALUE\"\r\n";
  // Rows come out in the map's alphabetical order of names. Values are written unescaped, so they
  // must hold no double quote.
  for (const auto& [name, value] : DemoRegressionRows())
    out << "\"8\",\"1\",\"15\",\"R\",\"" << name << "\",\"" << value << "\"\r\n";
}

bool RunBatchFile(const std::filesystem::path& aFile) {
  bool accepted = false;
  {
    // The block ends the runner and its log before FreeSingletons runs; the log is declared first
    // because the runner refers to it.
    TSilentBatchLog log;
    TBatchRunner runner(log);
    runner.FormCreate();
    accepted = runner.SetSettingsFileName(aFile.string());
    if (accepted) runner.Run();
  }
  FreeSingletons();
  return accepted;
}

void FreshDemo(const std::string& aExtraLines) {
  // Comes before the copy, so that no broker of an earlier test is still connected to the file
  // being overwritten.
  FreeSingletons();
  fs::create_directories(Database().parent_path());
  // Without overwrite_existing the copy would fail as soon as an earlier test had left its
  // database there.
  fs::copy_file(fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db", Database(), fs::copy_options::overwrite_existing);
  std::map<std::string, std::string> keys = {
      {"UseDps", "N"}, {"Dbms", "Sqlite"}, {"DbQualifier", Database().string()}, {"TempDbms", "Sqlite"},
      {"TempUsername", ""}, {"TempPassword", ""}, {"DefaultTimetrendSignificanceLevel", "0.1"},
      {"DefaultTermSignificanceLevel", "0.05"}, {"TrendModelType", "Linear"}, {"MaxVifMeasure", "5"},
      {"YearOffset", "1980"}, {"MaxWeight", "2.5"}, {"RecentYearsWindowSize", "5"},
      {"ShrinkingWindowMinimumSize", "4"}, {"MinNumAvailYears", "8"}, {"SaveForecastedYield", "Y"},
      {"ForceMovingAvgModel", "N"}, {"SecToCloseBatchWindow", "0"}, {"DebugLevel", "0"},
      {"Fields", "REG_MAP_ID,STAT_CROP_NO,DECADE,ANALYSIS,SETTING_NAME,VALUE"},
      {"FieldSizes", "10,10,10,1,50,255"}, {"FieldTypes", "Integer,Integer,Integer,String,String,String"},
      {"SettingsFileExt", "csv"}};
  // Splits at the first '=' of each line, so a value may itself hold '='. A line without '=' is
  // skipped, and a key not listed above is added: "CorrelationFilterValue=0.4" becomes a new
  // entry.
  std::size_t pos = 0;
  while (pos < aExtraLines.size()) {
    const std::size_t end = aExtraLines.find('\n', pos);
    const std::string line = aExtraLines.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (line.find('=') != std::string::npos) keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    pos = end == std::string::npos ? aExtraLines.size() : end + 1;
  }
  std::string text = "[settings]\r\n";
  for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
  const fs::path ini = testfolders::IniFileUnder(Root());
  fs::create_directories(ini.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(ini, std::ios::binary) << text;
}

bool TMessages::Holds(const std::string& aText, TUserMessageType aType) const {
  for (const auto& [text, type] : Lines)
    if (text == aText && type == aType) return true;
  return false;
}

// Counts equal texts whatever their message type, unlike Holds, which compares both.
int TMessages::Count(const std::string& aText) const {
  int count = 0;
  for (const auto& line : Lines) count += line.first == aText ? 1 : 0;
  return count;
}

// A NULL field reads as the text NULL, so a stored string "NULL" looks the same in the result.
std::vector<std::string> Query(const std::string& aSql) {
  TDatabaseBroker& broker = IniDatabaseBroker();
  auto command = broker.GetSQLConnection()->Prepare(aSql);
  command->Open();
  std::vector<std::string> rows;
  TDataRow row;
  while (command->Fetch(row)) {
    std::string text;
    for (std::size_t i = 0; i < row.Values.size(); ++i)
      text += (i > 0 ? "|" : "") + (IsNull(row.Values[i]) ? std::string("NULL") : FieldValueToStr(row.Values[i]));
    rows.push_back(text);
  }
  return rows;
}

// Dropping the broker makes the next Query or model open a new connection after the change.
void Execute(const std::string& aSql) {
  IniDatabaseBroker().GetSQLConnection()->ExecuteDirect(aSql);
  TDatabaseBroker::FreeInstance();
}

namespace {

// The text of an HTML fragment as shown: tags dropped, entities decoded, blanks made plain.
QString ShownText(const QString& aHtml) {
  // Qt puts the object replacement character where an image stood; left in, it would stick to the
  // neighbouring word.
  return QTextDocumentFragment::fromHtml(aHtml)
      .toPlainText()
      .remove(QChar::ObjectReplacementCharacter)
      .replace(QChar(0xA0), ' ')
      .simplified();
}

}  // namespace

// An empty result means no fault. Tokens are compared as a set, so a number counts as printed if
// it stands whole anywhere in the PDF, not just in its own cell.
std::vector<std::string> PrintedReportFaults(const fs::path& aHtmlPage, const std::string& aPdfText) {
  std::ifstream in(aHtmlPage, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const QString html = QString::fromStdString(buffer.str());
  // The PDF draws "fi", "ff" and "fl" as ligatures.
  const QString text = QString::fromStdString(aPdfText).normalized(QString::NormalizationForm_KC);
  // The form feeds between pages count as white space here, so words on both sides of a page break
  // stay separate.
  const QStringList printedTokens = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  const std::set<QString> printed(printedTokens.begin(), printedTokens.end());
  std::vector<std::string> faults;
  std::set<QString> reported;
  // The innermost cells: a cell that holds a table is that table's frame, not a cell of its own.
  static const QRegularExpression cell("<T([DH])\\b[^>]*>((?:(?!<T[DH]\\b|<TABLE\\b).)*?)</T\\1>",
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // Group 2 is the cell's content. The insert into reported succeeds once per token, so a value
  // missing in many cells gives one fault.
  for (auto match = cell.globalMatch(html); match.hasNext();) {
    for (const QString& token : ShownText(match.next().captured(2)).split(' ', Qt::SkipEmptyParts))
      if (!printed.count(token) && reported.insert(token).second)
        faults.push_back("\"" + token.toStdString() + "\" is not printed whole");
  }
  // A heading over pictures may end a page's text: its pictures follow it there.
  static const QRegularExpression heading("<H[1-6]\\b[^>]*>(.*?)</H[1-6]>((?:\\s|<(?!IMG\\b)[^>]*>)*)(<IMG\\b)?",
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  std::set<QString> headings;
  // Group 3 is filled when just blanks and tags other than IMG lie between the heading and a
  // picture; such a heading is exempt.
  for (auto match = heading.globalMatch(html); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    if (found.captured(3).isEmpty()) headings.insert(ShownText(found.captured(1)));
  }
  const QStringList pages = text.split('\f');
  // The last piece is left out: pdftotext ends each page with a form feed, so what follows the
  // final one is no page.
  for (int p = 0; p + 1 < pages.size(); ++p) {
    QStringList lines = pages[p].split('\n', Qt::SkipEmptyParts);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    // Both sides are simplified, so the padding of the layout text does not hide a match.
    if (!lines.isEmpty() && headings.count(lines.last().simplified()))
      faults.push_back("heading \"" + lines.last().simplified().toStdString() + "\" ends page " + std::to_string(p + 1));
  }
  return faults;
}

}  // namespace analysistest
