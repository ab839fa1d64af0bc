// The time-trend page without widgets: its year boxes and counts on the demo database, the
// settings its handlers write and the messages they send to the main window, the window table's
// radio buttons, and the recomputations that fail and leave table and fitted trend in place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TestFolders.h"
#include "app/UTimetrendState.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniObject.h"
#include "framework/USettingsManager.h"
#include "framework/USqlTimeStamp.h"
#include "framework/UUserMessage.h"
#include "platform/LibraryLoader.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
  static const fs::path root = testfolders::ProcessRoot("korvana-timetrend");
  return root;
}

class TEnvironment : public testfolders::TFolderEnvironment {
 public:
  TEnvironment() : TFolderEnvironment(Root(), KORVANA_BIN_DIR) {}
  void SetUp() override {
    TFolderEnvironment::SetUp();
    // The page offers target years up to the year after the current one.
    TDateTime now;
    TryEncodeDateTime(2020, 6, 15, 10, 0, 0, 0, now);
    SetClockForTesting([now] { return now; });
  }
  void TearDown() override {
    SetClockForTesting({});
    TFolderEnvironment::TearDown();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TEnvironment);

quenlib::TTimeTrendProc Timetrend() {
  static const platform::QuenlibLibrary library{fs::path(KORVANA_BIN_DIR)};
  return library.Routines().TIMETREND;
}

using TMessages = std::vector<std::pair<std::string, TUserMessageType>>;

class TCapture : public TUserMessageReceiver {
 public:
  void UMLogMessage(TUserMessage& aSink) override { Messages.emplace_back(aSink.text(), aSink.MessageType()); }
  TMessages Messages;
};

// Rows of one region and crop in memory; the span query counts the years that are not excluded.
// The test may change the rows while the page holds the source.
class TFakeSource : public TTimetrendDataSource {
 public:
  explicit TFakeSource(std::vector<TTrendYieldRow> aRows)
      : FShared(std::make_shared<std::vector<TTrendYieldRow>>(std::move(aRows))), FRows(*FShared) {}
  std::shared_ptr<std::vector<TTrendYieldRow>> Shared() const { return FShared; }
  std::vector<TTrendYieldRow> CropStatistics(int, int, int aFirst, int aLast, const std::string&) override {
    std::vector<TTrendYieldRow> rows;
    for (const auto& r : FRows)
      if (r.Year >= aFirst && r.Year <= aLast) rows.push_back(r);
    return rows;
  }
  std::optional<TCropStatsSpan> CropStatsAvailability(int, int, const std::string& aExcluded) override {
    if (FRows.empty()) return std::nullopt;
    TCropStatsSpan span{FRows.front().Year, FRows.back().Year, 0};
    const std::string list = "," + aExcluded + ",";
    for (const auto& r : FRows)
      if (list.find("," + std::to_string(r.Year) + ",") == std::string::npos) ++span.NumYears;
    return span;
  }

 private:
  std::shared_ptr<std::vector<TTrendYieldRow>> FShared;
  std::vector<TTrendYieldRow>& FRows;
};

// aCount yields that rise and wobble, so that every window has a trend to test.
std::vector<double> Wobbly(int aCount) {
  std::vector<double> yields;
  for (int i = 0; i < aCount; ++i) yields.push_back(4.0 + 0.05 * i + 0.3 * std::sin(1.7 * i));
  return yields;
}

std::vector<TTrendYieldRow> Rows(int aFirst, const std::vector<double>& aYields) {
  std::vector<TTrendYieldRow> rows;
  for (std::size_t i = 0; i < aYields.size(); ++i) rows.push_back({aFirst + static_cast<int>(i), 1, aYields[i]});
  return rows;
}

class TimetrendStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Root() / "db");
    fs::copy_file(fs::path(KORVANA_BIN_DIR) / "demo" / "Korvana.db", Root() / "db" / "Korvana.db",
                  fs::copy_options::overwrite_existing);
    WriteIni({});
  }
  void TearDown() override {
    FState.reset();
    TSettingsManager::FreeInstance();
    TDatabaseBroker::FreeInstance();
    TIniObject::FreeInstance();
  }

  static void WriteIni(const std::map<std::string, std::string>& aChanges) {
    std::map<std::string, std::string> keys = {
        {"UseDps", "N"}, {"Dbms", "Sqlite"}, {"DbQualifier", (Root() / "db" / "Korvana.db").string()},
        {"TempDbms", "Sqlite"}, {"DefaultTimetrendSignificanceLevel", "0.1"}, {"TrendModelType", "Linear"},
        {"TransformYear", "None"}, {"YearOffset", "1980"}, {"ShrinkingWindowMinimumSize", "4"},
        {"MaxWeight", "2.5"}, {"DebugLevel", "0"}};
    for (const auto& [key, value] : aChanges) keys[key] = value;
    std::string text = "[settings]\r\n";
    for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    fs::create_directories(testfolders::IniFileUnder(Root()).parent_path());
    std::ofstream(testfolders::IniFileUnder(Root()), std::ios::binary) << text;
    TIniObject::FreeInstance();
    TSettingsManager::FreeInstance();
  }

  // The page as the main window has it once shown, for region aNuts and crop aCrop of the current
  // settings; aSource: nullptr for the demo database.
  TTimetrendState& Open(int aNuts, int aCrop, std::unique_ptr<TTimetrendDataSource> aSource = nullptr) {
    FState = std::make_unique<TTimetrendState>(Timetrend(), std::move(aSource));
    FState->SetSendMessage([this](int aMessage) { Sent.push_back(aMessage); });
    FState->SetBeep([this] { ++Beeps; });
    TSettings& s = Settings();
    s.SetNUTS_CODE(aNuts);
    s.SetSTAT_CROP_NO(aCrop);
    FState->Activate();
    FState->Adapt(aNuts, aCrop);
    Sent.clear();
    Capture.Messages.clear();
    return *FState;
  }

  static TSettings& Settings() { return TSettingsManager::Instance().Settings(); }
  static TYieldArray FittedTrend() { return TSettingsManager::Instance().GetFittedTrend(); }

  // TIMETREND called by hand on years aFirst .. aLast of the demo yields of region 8 soft wheat
  // (offset 1980, no transform), without aExcluded; answers the fitted values of order aOrder.
  static TYieldArray DirectFit(int aFirst, int aLast, int aTarget, int aOrder, std::vector<int> aExcluded = {}) {
    const double wheat[] = {6.27, 6.51, 5.73, 6.42, 5.54, 5.4,  5.57, 5.71, 6.69, 5.43, 5.91, 4.29, 7.14, 6.13, 6.32,
                            6.44, 6.45, 6.04, 7.57, 6.16, 6.15, 6.39, 6.65, 6.4,  6.73, 6.23, 6.99, 7.99, 7.65, 6.94};
    std::int32_t n = 0;
    double y[45] = {}, t[45] = {};
    for (int year = aFirst; year <= aLast; ++year) {
      if (std::find(aExcluded.begin(), aExcluded.end(), year) != aExcluded.end()) continue;
      y[n] = wheat[year - 1990];
      t[n++] = year - 1980;
    }
    t[n++] = aTarget - 1980;
    const std::int32_t minWindow = 4, userTrend = aOrder;
    const double level = 0.1, miss = MissingValue;
    std::int32_t windows = 0, testTrend = 0, errs[45] = {};
    double start[45], end[45], pLin[45], pQuad[45], fit[2][45] = {};
    Timetrend()(&n, y, t, &minWindow, &windows, start, end, pLin, pQuad, fit[0], fit[1], &userTrend, &level,
                &testTrend, &miss, errs);
    TYieldArray trend{};
    for (int i = 0; i < n; ++i) trend[i + 1] = fit[aOrder - 1][i];
    return trend;
  }

  TCapture Capture;
  TMessageTargetScope CaptureScope{&Capture};
  std::vector<int> Sent;
  int Beeps = 0;
  std::unique_ptr<TTimetrendState> FState;
};

::testing::AssertionResult SameTrend(const TYieldArray& aActual, const TYieldArray& aExpected) {
  for (int i = 1; i <= kMaxYears; ++i)
    if (std::fabs(aActual[i] - aExpected[i]) > 1e-12)
      return ::testing::AssertionFailure() << "entry " << i << ": " << aActual[i] << " vs " << aExpected[i];
  return ::testing::AssertionSuccess();
}

TEST_F(TimetrendStateTest, DemoYieldsFillBoxesCountsTableAndFittedTrend) {
  TTimetrendState& page = Open(8, 1);
  EXPECT_EQ(page.StartYearBox().Years.front(), 1990);
  EXPECT_EQ(page.GetStartYear(), 1990);
  EXPECT_EQ(page.GetEndYear(), 2019);
  // From the last year + 1 to the smaller of last year + 5 and the current year + 1.
  EXPECT_EQ(page.TargetYearBox().Years, (std::vector<int>{2020, 2021}));
  EXPECT_EQ(page.GetTargetYear(), 2020);
  EXPECT_EQ(page.NumYears(), 30);
  EXPECT_EQ(page.NumYearsWithYields(), 30);
  EXPECT_EQ(page.NumExcludedYears(), 0);

  // The INI's linear model: 27 windows, the linear radio button of window 1 selected.
  ASSERT_EQ(page.WindowRows().size(), 27u);
  EXPECT_EQ(page.WindowRows().front().YearsText(), "1990-2019");
  EXPECT_EQ(page.WindowRows().back().YearsText(), "2016-2019");
  EXPECT_EQ(page.Selection().Row, 1);
  EXPECT_EQ(page.Selection().Column, 1);
  EXPECT_EQ(page.TestTrendText(), "Resulting trend is linear");
  EXPECT_EQ(Settings().GetOrderOfTimetrend(), "1");
  EXPECT_TRUE(SameTrend(FittedTrend(), DirectFit(1990, 2019, 2020, 1)));
  // The chart: one point per year in offset units, the linear trend as one segment.
  ASSERT_EQ(page.Chart().Points.size(), 30u);
  EXPECT_EQ(page.Chart().Points.front().X, 10);
  ASSERT_EQ(page.Chart().LinearLine.size(), 2u);
  EXPECT_EQ(page.Chart().LinearLine.back().X, 39);
  EXPECT_EQ(page.Chart().QuadraticLine.size(), 30u);
  // Year axis 1989 .. 2020 in offset units, labelled every fifth year; yields 4.29 .. 7.99 on 4 .. 9.
  EXPECT_EQ(page.Chart().XLower, 9);
  EXPECT_EQ(page.Chart().XUpper, 40);
  EXPECT_EQ(page.Chart().MinTicksX, 5);
  EXPECT_EQ(page.Chart().TickText, "90|95|00|05|10|15|20|");
  EXPECT_EQ(page.Chart().YLower, 4);
  EXPECT_EQ(page.Chart().YUpper, 9);
  EXPECT_EQ(page.Chart().YGridStep, 1);
}

// Yields below zero (differences, say) widen the yield axis at the order of the smallest one.
TEST_F(TimetrendStateTest, NegativeYieldsGiveALowerBoundAtTheirOwnOrder) {
  TTimetrendState& page =
      Open(8, 1, std::make_unique<TFakeSource>(Rows(2000, {-2.5, 1.0, 3.0, -1.0, 8.0, 2.0, 4.0, 5.5})));
  EXPECT_EQ(page.Chart().YLower, -3);
  EXPECT_EQ(page.Chart().YUpper, 9);
  EXPECT_EQ(page.Chart().YGridStep, 1);
}

TEST_F(TimetrendStateTest, SignificanceSpinsStepThroughTheLadder) {
  const struct {
    const char* why;
    double start;
    bool up;
    double expected;  // 0: refused with the text
    const char* error;
  } cases[] = {
      {"down from 0.1", 0.1, false, 0.05, ""},
      {"up from 0.01", 0.01, true, 0.025, ""},
      {"down from between two levels", 0.03, false, 0.025, ""},
      {"up at 0.1", 0.1, true, 0, "Request for unusual significance level - ignored"},
      {"down at 0.001", 0.001, false, 0, "Request for unusual significance level - ignored"},
      {"outside the ladder", 0.2, false, 0, "Significance level not within usual range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TTimetrendState& page = Open(8, 1);
    page.SetSignificance(c.start);
    Sent.clear();
    if (c.expected == 0) {
      try {
        c.up ? page.SpinButtonSignificanceUpClick() : page.SpinButtonSignificanceDownClick();
        ADD_FAILURE() << "not refused";
      } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
      EXPECT_DOUBLE_EQ(page.GetSignificance(), c.start);
      EXPECT_TRUE(Sent.empty());
      continue;
    }
    c.up ? page.SpinButtonSignificanceUpClick() : page.SpinButtonSignificanceDownClick();
    EXPECT_DOUBLE_EQ(page.GetSignificance(), c.expected);
    EXPECT_EQ(Settings().AsTimetrendSignificanceLevel(), c.expected);
    EXPECT_EQ(Sent.back(), TTimetrendState::UM_TimetrendChanged);
  }
}

TEST_F(TimetrendStateTest, QuadraticRadioOfAWindowMovesTheFirstYearAndStoresOrder2) {
  TTimetrendState& page = Open(8, 1);
  page.TimetrendAdvGridRadioMouseUp(3, 3);
  EXPECT_EQ(page.GetStartYear(), 1992);
  EXPECT_EQ(page.TestTrendText(), "Selected trend is quadratic");
  EXPECT_EQ(page.GetSelectedTimetrend(), 2);
  // The table keeps its rows and the clicked button; the trend is refitted from 1992.
  EXPECT_EQ(page.WindowRows().size(), 27u);
  EXPECT_EQ(page.Selection().Row, 3);
  EXPECT_EQ(Settings().GetOrderOfTimetrend(), "2");
  EXPECT_TRUE(SameTrend(FittedTrend(), DirectFit(1992, 2019, 2020, 2)));
  EXPECT_EQ(Sent, (std::vector<int>{TTimetrendState::UM_TimetrendChanged}));
  // Two years moved out of the span count as excluded or missing.
  EXPECT_EQ(page.NumExcludedYears(), 2);

  page.TimetrendAdvGridRadioMouseUp(1, 1);
  EXPECT_EQ(page.Selection().Row, 1);
  EXPECT_EQ(page.GetSelectedTimetrend(), 1);
  EXPECT_EQ(Settings().GetOrderOfTimetrend(), "1");
}

// Each handler's settings and message; none of them before the page is activated.
TEST_F(TimetrendStateTest, HandlersWriteTheirSettingsAndTellTheMainWindow) {
  using S = TTimetrendState;
  const struct {
    const char* what;
    void (*act)(TTimetrendState&);
    std::vector<int> sent;
    void (*check)(const TSettings&);
  } cases[] = {
      {"first year", [](S& p) { p.StartyearComboBoxChange(5); }, {S::UM_DataChanged},
       [](const TSettings& s) {
         EXPECT_EQ(s.GetStartYear(), "1995");
         EXPECT_EQ(s.GetNumInclYears(), "25");
         EXPECT_EQ(s.GetExcludedYears(), "1900");
       }},
      {"last year", [](S& p) { p.EndyearComboBoxChange(25); }, {S::UM_DataChanged},
       [](const TSettings& s) {
         EXPECT_EQ(s.GetEndYear(), "2015");
         EXPECT_EQ(s.AsTargetYear(), 2016);
         EXPECT_EQ(s.GetNumInclYears(), "26");
       }},
      {"target year", [](S& p) { p.TargetyearComboBoxChange(1); }, {S::UM_TargetYearChanged},
       [](const TSettings& s) { EXPECT_EQ(s.AsTargetYear(), 2021); }},
      {"model", [](S& p) { p.ModelComboBoxChange(2); }, {S::UM_TimetrendChanged},
       [](const TSettings& s) {
         EXPECT_EQ(s.GetTrendModelType(), "Quadratic");
         EXPECT_EQ(s.GetOrderOfTimetrend(), "2");
       }},
      {"transform", [](S& p) { p.TransformComboBoxChange(1); }, {S::UM_TimetrendChanged},
       [](const TSettings& s) { EXPECT_EQ(s.GetTransformType(), "Logarithmic"); }},
      {"offset spin", [](S& p) { p.SpinButtonOffsetDownClick(); }, {S::UM_TimetrendChanged},
       [](const TSettings& s) { EXPECT_EQ(s.GetYearOffset(), "1979"); }},
      {"significance", [](S& p) { p.AdvEdtSignificanceChange("0.050"); }, {S::UM_TimetrendChanged},
       [](const TSettings& s) { EXPECT_EQ(s.GetTimetrendSignificanceLevel(), "0.05"); }},
      {"data view", [](S& p) { p.DataViewAccepted("1995,2003", 8, 1); }, {S::UM_DataChanged},
       [](const TSettings& s) {
         EXPECT_EQ(s.GetExcludedYears(), "1995,2003");
         EXPECT_EQ(s.GetNumInclYears(), "28");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTimetrendState& page = Open(8, 1);
    c.act(page);
    EXPECT_EQ(Sent, c.sent);
    c.check(Settings());
    EXPECT_TRUE(Capture.Messages.empty()) << Capture.Messages.front().first;
  }
  // Before Activate the handlers only change the controls.
  FState = std::make_unique<TTimetrendState>(Timetrend());
  FState->SetSendMessage([this](int aMessage) { Sent.push_back(aMessage); });
  Sent.clear();
  Settings().SetTrendModelType("None");
  FState->ModelComboBoxChange(2);
  FState->TransformComboBoxChange(1);
  FState->TargetyearComboBoxChange(0);
  EXPECT_TRUE(Sent.empty());
  EXPECT_EQ(Settings().GetTrendModelType(), "None");
  EXPECT_EQ(FState->ModelIndex(), 2);
}

TEST_F(TimetrendStateTest, ActivateWritesTheOptionsOfTheIni) {
  WriteIni({{"TrendModelType", "AutoUpToQuadratic"}, {"DefaultTimetrendSignificanceLevel", "0.025"},
            {"TransformYear", "Logarithmic"}, {"YearOffset", "1970"}});
  TTimetrendState page(Timetrend());
  EXPECT_TRUE(page.SignificanceVisible());
  EXPECT_TRUE(page.OffsetEnabled());
  EXPECT_EQ(page.SignificanceText(), "0.025");
  page.Activate();
  EXPECT_EQ(Settings().GetTrendModelType(), "AutoUpToQuadratic");
  EXPECT_EQ(Settings().GetTransformType(), "Logarithmic");
  EXPECT_EQ(Settings().GetTimetrendSignificanceLevel(), "0.025");
  EXPECT_EQ(Settings().GetYearOffset(), "1970");
  // The significance goes with the automatic models.
  page.ModelComboBoxChange(tmLinear);
  EXPECT_FALSE(page.SignificanceVisible());
  page.ModelComboBoxChange(tmAutoUpToLinear);
  EXPECT_TRUE(page.SignificanceVisible());
  EXPECT_TRUE(page.SignificanceEnabled());
  // A significance level that is no number keeps the page from being created.
  WriteIni({{"DefaultTimetrendSignificanceLevel", "tenth"}});
  EXPECT_THROW(TTimetrendState{Timetrend()}, std::exception);
}

// Spans that hold fewer than the smallest window of years that are not excluded move outwards.
TEST_F(TimetrendStateTest, TooShortSpansMoveOutwardsAndWarn) {
  const std::string warning = "Attempt to fit a model with less than 4 years of data was aborted";
  const struct {
    const char* why;
    std::string excluded;
    bool firstYear;  // else the last year
    int index;
    int expected;
  } cases[] = {
      {"first year 2017 of 2019: back to 2016", "1900", true, 27, 2016},
      {"first year 2016 with 2017 excluded: back by the excluded year too", "2017", true, 26, 2015},
      {"last year 1991: forward to 1993", "1900", false, 1, 1993},
      {"last year 1993 with 1992 excluded: forward to 1994", "1992", false, 3, 1994},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TTimetrendState& page = Open(8, 1);
    page.SetExcludedYears(c.excluded);
    if (c.firstYear) {
      page.StartyearComboBoxChange(c.index);
      EXPECT_EQ(page.GetStartYear(), c.expected);
    } else {
      page.EndyearComboBoxChange(c.index);
      EXPECT_EQ(page.GetEndYear(), c.expected);
    }
    ASSERT_FALSE(Capture.Messages.empty());
    EXPECT_EQ(Capture.Messages.front(), std::make_pair(warning, umtWarning));
    EXPECT_EQ(Sent, (std::vector<int>{TTimetrendState::UM_DataChanged}));
  }
}

TEST_F(TimetrendStateTest, OffsetStaysFiveYearsBeforeTheFirstYear) {
  WriteIni({{"YearOffset", "1965"}});
  TTimetrendState& page = Open(8, 1, std::make_unique<TFakeSource>(Rows(1968, Wobbly(20))));
  EXPECT_EQ(page.GetYearOffset(), 1965);
  // Choosing the first year 1968 lowers the offset of 1965 to 1963.
  page.StartyearComboBoxChange(0);
  EXPECT_EQ(page.GetYearOffset(), 1963);
  EXPECT_EQ(Settings().GetYearOffset(), "1963");
  EXPECT_TRUE(Capture.Messages.empty());
  // Typing an offset beyond the limit beeps, corrects the text and warns.
  page.AdvEdtYearOffsetChange("1970");
  EXPECT_EQ(page.YearOffsetText(), "1963");
  EXPECT_EQ(Settings().GetYearOffset(), "1963");
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Capture.Messages.back(), std::make_pair(std::string("Maximum offset exceeded"), umtWarning));
}

TEST_F(TimetrendStateTest, TransformNoneResetsTheOffset) {
  TTimetrendState& page = Open(8, 1);
  EXPECT_FALSE(page.OffsetEnabled());
  page.TransformComboBoxChange(1);
  EXPECT_TRUE(page.OffsetEnabled());
  EXPECT_TRUE(page.Chart().Logarithmic);
  page.AdvEdtYearOffsetChange("1975");
  EXPECT_EQ(Settings().GetYearOffset(), "1975");
  page.TransformComboBoxChange(0);
  EXPECT_EQ(page.GetYearOffset(), 1965);
  EXPECT_EQ(Settings().GetYearOffset(), "1965");
  EXPECT_EQ(Settings().GetTransformType(), "None");
  EXPECT_FALSE(page.OffsetEnabled());
  EXPECT_FALSE(page.Chart().Logarithmic);
}

TEST_F(TimetrendStateTest, AutomaticChoiceWithoutSignificantTrendSelectsNothing) {
  WriteIni({{"TrendModelType", "AutoUpToQuadratic"}});
  TTimetrendState& page =
      Open(8, 1, std::make_unique<TFakeSource>(Rows(2000, {5.1, 4.9, 5.2, 4.8, 5.0, 5.3, 4.7, 5.0})));
  ASSERT_EQ(page.WindowRows().size(), 5u);
  EXPECT_EQ(page.Selection().Row, 0);
  EXPECT_EQ(page.TestTrendText(), "No trend");
  EXPECT_EQ(Settings().GetOrderOfTimetrend(), "0");
  // The mean yield in every entry up to the target year 2008.
  const TYieldArray trend = FittedTrend();
  for (int i = 1; i <= 9; ++i) EXPECT_DOUBLE_EQ(trend[i], 5.0) << i;
  EXPECT_EQ(trend[10], 0);
}

// A target year that has a yield of its own, or the calibration mode, change nothing of the fit:
// the target year's yield never enters it.
TEST_F(TimetrendStateTest, TargetYearWithAYieldAndCalibrationModeFitTheSame) {
  TTimetrendState& page = Open(8, 1);
  page.EndyearComboBoxChange(25);  // last year 2015, target 2016 has a yield in the database
  EXPECT_EQ(page.GetTargetYear(), 2016);
  // After a change of the last year the target years run up to the year after the current one.
  EXPECT_EQ(page.TargetYearBox().Years, (std::vector<int>{2016, 2017, 2018, 2019, 2020, 2021}));
  EXPECT_TRUE(SameTrend(FittedTrend(), DirectFit(1990, 2015, 2016, 1)));
  TSettingsManager::Instance().SetCalibrationMode(true);
  page.ModelComboBoxChange(1);
  EXPECT_TRUE(SameTrend(FittedTrend(), DirectFit(1990, 2015, 2016, 1)));
  // An excluded year is drawn red but does not enter the fit.
  page.SetExcludedYears("2003");
  page.BtnReapplyClick();
  EXPECT_TRUE(SameTrend(FittedTrend(), DirectFit(1990, 2015, 2016, 1, {2003})));
  const auto& points = page.Chart().Points;
  ASSERT_EQ(points.size(), 26u);
  EXPECT_TRUE(points[13].Excluded);
  EXPECT_EQ(std::count_if(points.begin(), points.end(), [](const auto& p) { return p.Excluded; }), 1);
}

// A failing recomputation says why and leaves the table and the fitted trend of the last success.
TEST_F(TimetrendStateTest, TooFewYearsKeepTableAndTrendAndStoreOrderMinusOne) {
  auto source = std::make_unique<TFakeSource>(Rows(2000, {3.1, 3.4, 3.3, 3.9, 4.2, 4.0, 4.6, 4.4, 4.9, 5.1}));
  const auto rows = source->Shared();
  TTimetrendState& page = Open(8, 1, std::move(source));
  ASSERT_EQ(page.WindowRows().size(), 7u);
  const TYieldArray trend = FittedTrend();
  // Only one year still counts: the span is long enough, the yields are not.
  for (auto& r : *rows) r.Included = r.Year == 2004 ? 1 : 0;
  page.ModelComboBoxChange(2);
  EXPECT_EQ(Capture.Messages, (TMessages{{"The number of yield observations is insufficient", umtWarning}}));
  EXPECT_EQ(page.WindowRows().size(), 7u);
  EXPECT_EQ(page.Selection().Row, 1);
  EXPECT_TRUE(SameTrend(FittedTrend(), trend));
  EXPECT_EQ(Settings().GetOrderOfTimetrend(), "-1");
  EXPECT_EQ(Sent, (std::vector<int>{TTimetrendState::UM_TimetrendChanged}));
  // The next fit that succeeds stores its order again.
  for (auto& r : *rows) r.Included = 1;
  page.ModelComboBoxChange(2);
  EXPECT_EQ(Settings().GetOrderOfTimetrend(), "2");
}

TEST_F(TimetrendStateTest, LibraryErrorsAreShownNotDropped) {
  TTimetrendState& page = Open(8, 1);
  const std::size_t rows = page.WindowRows().size();
  // A smallest window of 3: status 5 of the library, shown as information per part by the
  // first-year handler, which goes on.
  WriteIni({{"ShrinkingWindowMinimumSize", "3"}});
  Settings().SetNUTS_CODE(8);
  Settings().SetSTAT_CROP_NO(1);
  page.StartyearComboBoxChange(1);
  EXPECT_EQ(Capture.Messages,
            (TMessages{{"Error in window 1: the minwindow must be greater than 3, nothing is returned", umtInfo}}));
  EXPECT_EQ(page.WindowRows().size(), rows);
  EXPECT_EQ(Sent, (std::vector<int>{TTimetrendState::UM_DataChanged}));
  // The model handler reports it as an error and aborts.
  Capture.Messages.clear();
  try {
    page.ModelComboBoxChange(2);
    ADD_FAILURE() << "not aborted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Operation initiated by the user was aborted.");
  }
  EXPECT_EQ(Capture.Messages,
            (TMessages{{"Error in window 1: the minwindow must be greater than 3, nothing is returned|", umtError}}));
  EXPECT_EQ(page.WindowRows().size(), rows);
}

TEST_F(TimetrendStateTest, LogarithmicOffsetNotBeforeEveryYearIsRefusedWithItsReason) {
  WriteIni({{"TransformYear", "Logarithmic"}, {"YearOffset", "1980"}});
  auto source = std::make_unique<TFakeSource>(Rows(1990, {3.1, 3.4, 3.3, 3.9, 4.2, 4.0, 4.6, 4.4, 4.9, 5.1}));
  const auto rows = source->Shared();
  TTimetrendState& page = Open(8, 1, std::move(source));
  ASSERT_EQ(page.WindowRows().size(), 7u);
  const TYieldArray trend = FittedTrend();
  // Another region whose yields begin before the offset.
  *rows = Rows(1978, Wobbly(22));
  try {
    page.Adapt(8, 1);
    ADD_FAILURE() << "accepted";
  } catch (const ETimetrendError& e) {
    EXPECT_STREQ(e.what(), "The year offset 1980 does not lie before every year, as the logarithmic transform needs");
  }
  EXPECT_EQ(page.WindowRows().size(), 7u);
  EXPECT_TRUE(SameTrend(FittedTrend(), trend));
  // Choosing a first year moves the offset below it, and the fit runs again.
  page.StartyearComboBoxChange(0);
  EXPECT_EQ(page.GetYearOffset(), 1973);
  EXPECT_EQ(page.WindowRows().size(), 19u);
}

TEST_F(TimetrendStateTest, YearAxisRunsFrom1975ToThisYearUntilTheFirstFit) {
  const TTimetrendState page(Timetrend());  // the clock says 2020
  EXPECT_EQ(page.Chart().TickText, "75|80|85|90|95|00|05|10|15|20|");
  EXPECT_LT(page.Chart().XLower, page.Chart().XUpper);
  EXPECT_TRUE(page.Chart().Points.empty());
}

TEST_F(TimetrendStateTest, ExcludedYearsAndCounts) {
  TTimetrendState& page = Open(8, 1);
  EXPECT_EQ(page.GetExcludedYears(), "1900");
  page.SetExcludedYears("1900,1995,2003");
  EXPECT_EQ(page.GetExcludedYears(), "1995,2003");
  page.StartyearComboBoxChange(3);  // 1993 .. 2019: three years before, two excluded inside
  EXPECT_EQ(page.NumExcludedYears(), 5);
  EXPECT_EQ(Settings().GetNumInclYears(), "25");
  EXPECT_EQ(Settings().GetExcludedYears(), "1995,2003");
  page.ResetExcludedYears();
  EXPECT_EQ(page.GetExcludedYears(), "1900");
  EXPECT_EQ(TTimetrendState::ProcessMessages("a|b||c|"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(TTimetrendState::ProcessMessages("a|b"), (std::vector<std::string>{"a", "b"}));
  // An empty list reaches the queries as 1900.
  page.SetExcludedYears("");
  EXPECT_NO_THROW(page.Adapt(8, 1));
  EXPECT_EQ(page.NumYearsWithYields(), 30);
  EXPECT_EQ(page.WindowRows().size(), 27u);
  // An unknown region has no span of years.
  EXPECT_THROW(page.AdaptComboBoxes(999, 1), std::runtime_error);
  page.Reset();
  EXPECT_TRUE(page.StartYearBox().Empty());
  EXPECT_TRUE(page.WindowRows().empty());
  EXPECT_EQ(page.NumYears(), 0);
  // A reset page shows no region, so that the main window adapts it again to the one it had.
  EXPECT_EQ(page.NutsCode(), 0);
  EXPECT_EQ(page.StatCropNo(), 0);
}

}  // namespace
