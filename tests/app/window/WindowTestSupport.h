#pragma once
// The set-up of the window tests: a private program folder (the query files, resources and map
// page of the source tree and the numerical library of the build) made the current folder, the
// program's folders and INI file below a temporary root, a copy of the demo database, the
// dialogs double, a fixed clock, and fresh singletons for every test.

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QSize>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeDialogs.h"

class QAction;
class QComboBox;
class QDateTime;
class QPushButton;
class QString;
class QWidget;
class QTreeWidget;
class TChart;
class TFormMain;
class TFrameWithPageControl;
class TYieldCheckFrame;
class TRegressionFrame;

namespace windowtest {

// Runs an SQL statement on a database file; fails the test on an error.
void Exec(const std::filesystem::path& aDatabase, const std::string& aSql);
// The rows of a query on the SQLite file aDatabase, "|" between the columns, "NULL" for a null.
std::vector<std::string> Query(const std::filesystem::path& aDatabase, const std::string& aSql);

class TWindowTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Writes the INI file (the demo INI on the database copy, with aExtra lines appended to it).
  void WriteIni(const std::string& aExtra = "");
  void RemoveIni();
  // Frees every singleton, so that the next window starts as a new program would.
  static void FreeSingletons();
  // A new main window, the messages' target, resized to aSize (when given) and shown.
  std::unique_ptr<TFormMain> NewMainWindow(QSize aSize = {});

  std::filesystem::path Root;        // the temporary root
  std::filesystem::path ProgramDir;  // the program folder, also the current folder
  std::filesystem::path Database;    // the copy of the demo database
  std::filesystem::path CookieFile() const;
  std::filesystem::path LogFolder() const { return ProgramDir / "Log"; }
  std::unique_ptr<TFakeDialogs> Dialogs;
};

// The walkthroughs of an analysis page: the save moments' clock at 15 July 2020, 10:30, the main
// window in Form, and the output page's dialog runner and the synchronisation answer undone
// afterwards.
class TAnalysisWalkthrough : public TWindowTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // A picture of the main window, once pending events ran, as aName in the artifacts folder.
  void Picture(const char* aName);
  // The window's log, its lines joined by " / ".
  std::string Log() const;
  // The INI file with aIniExtra and the log window shown, then the main window (1400 x 900) on the
  // demo selection, with the linear trend of 1990 - 2019 and target year 2020 chosen on the
  // time-trend page.
  void StartOnTheDemoTrend(const std::string& aIniExtra = "");
  // The main window (at aSize when given, else at its default size) on the demo selection, with
  // the INI file as it is.
  void StartOnTheDemoSelection(QSize aSize = {});
  // The analysis frame of the main window's page aPage.
  TFrameWithPageControl& Frame(int aPage);
  // The main window's page aPage shown, once its events ran.
  void ShowPage(int aPage);
  // Tools > Run on the active analysis page (the menu's state brought up to date first).
  void Run();
  // The analysis pages, each from its indicators to its output: the regression of the free
  // indicators RAIN, TAVG, RAD and NDVI, the scenario of RAIN, TAVG, RAD, CWB and NDVI (the
  // synchronisation answered Yes), and the moving average as it comes.
  void RunTheDemoRegression();
  void RunTheDemoScenario();
  void RunTheDemoMovingAverage();
  // File > Save current model with aDescription typed in the description box; aCancel: the
  // analyst cancels the box instead.
  void SaveCurrentModel(const QString& aDescription, bool aCancel = false);
  // The main window's page aPage, once its events ran: the analysis frame's widget.
  QWidget* OpenAnalysisPage(int aPage);
  // The model saved by the output page's button aSave with aDescription typed over the proposed
  // description (which aProposed checks, when given): the log says so, and the database holds
  // that one run (aRun, aWhere as OnlySavedRun gives them).
  void SaveModelAs(QPushButton& aSave, const QString& aDescription, std::string& aRun, std::string& aWhere,
                   std::function<void(const QString&)> aProposed = {});
  // The one run the database holds: its row after the run id (region|crop|dekad|analysis|target
  // year) in aRow, " WHERE RUN_ID = <id>" in aWhere.
  void OnlySavedRun(std::string& aRow, std::string& aWhere);
  // A saved model setting of the run aWhere names: its text, else its number; "(n rows)" unless
  // exactly one row holds it.
  std::string ModelSetting(const std::string& aWhere, const char* aName);
  // aChart saved through its pop-up menu as the bitmap aName in the artifacts folder: the file
  // dialog proposes that name and the bitmap has the chart's size.
  void SaveChartAs(TChart& aChart, const char* aName);
  // The report saved by aSave as the web archive aName in the artifacts folder (aArchive): the
  // file is there and the log says so.
  void SaveReportAs(QAction& aSave, const char* aName, std::filesystem::path& aArchive);

  std::unique_ptr<TFormMain> Form;
};

// The INI lines of the walkthroughs that make a model of each kind: best subsets of at most three
// free indicators, scenarios of at least two components and three similar years, and the log
// window shown.
extern const char* const kModelsIni;

// The value of a query of one row as a number; NaN unless it gives one row with a number.
double Number(const std::filesystem::path& aDatabase, const std::string& aSql);

// The moment of the tests' fixed clock, and that moment as the log lines write it.
QDateTime FixedMoment();
std::string FixedMomentText();

// Where the walkthroughs save their pictures (build/test-artifacts), created.
std::filesystem::path ArtifactsFolder();

// The width and height in a BMP file's header; {0, 0} when the file is none.
std::pair<int, int> BmpSize(const std::filesystem::path& aFile);
// A number written with '.', whatever the locale; NaN when the text is none.
double Fixed(const std::string& aText);
// The analyst picks the item aText of a box (a test failure when it has none).
void Choose(QComboBox* aBox, const QString& aText);
// The analyst picks region 8 (Aalvik Coast), soft wheat and the third dekad of May (15) in the
// selection panel of aForm.
void PickDemoSelection(TFormMain& aForm);
// The analyst chooses the linear trend of 1990 - 2019, target year 2020, on the time-trend page
// of aForm (left shown).
void ChooseDemoTrend(TFormMain& aForm);
// The analyst selects the indicator aCode among the available ones of the regression page and
// moves it with aButton (to the free or the forced indicators).
void AddIndicator(TRegressionFrame& aFrame, const std::string& aCode, QPushButton* aButton);
// The analyst selects the indicators aCodes among aAvailable and moves them with aAdd.
void PickIndicators(QTreeWidget* aAvailable, std::initializer_list<const char*> aCodes, QPushButton* aAdd);

// The analyst clicks the include cell of the year aYear in the grid of the yield check (scrolled
// to it); a test failure when the grid has no such year.
void ClickYearOnTheYieldCheck(TYieldCheckFrame& aCheck, int aYear);
// What the correlation window, opened with the button of the regression page's indicators, shows
// as its period, its count of observations and its count of years left out (closed with OK).
struct TCorrelationShown {
  std::string Period, Observations, Missing;
};
TCorrelationShown OpenCorrelation(TFormMain& aForm, TRegressionFrame& aFrame);

// Runs aBody on the modal window of class aClass once it is shown (database queries let events
// through, so a window may be awaited while the command is still preparing it); a test failure,
// and the modal window shown rejected, when none comes within 30 seconds.
void WhenModal(const QMetaObject& aClass, std::function<void(QWidget&)> aBody);
template <class T>
void WhenModal(std::function<void(T&)> aBody) {
  WhenModal(T::staticMetaObject, [aBody](QWidget& aWindow) { aBody(static_cast<T&>(aWindow)); });
}

}  // namespace windowtest
