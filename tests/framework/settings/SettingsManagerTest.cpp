// The settings manager: run identifiers held while Busy, a failed identifier raised instead of 0,
// the analysis letters, the region and crop names, the INI values read at creation; and the
// calendar start read from the database.

#include <gtest/gtest.h>

#include <string>

#include "SettingsTestSupport.h"
#include "framework/UCalendar.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniDatabase.h"
#include "framework/USettingsManager.h"

namespace {

using namespace settings_test;

// The tests share two things that outlive a test object: the single TSettingsManager and the RUN
// table. SetUp leaves exactly one run, number 41, so the next identifier is 42; TearDown frees the
// manager, so each test starts with a newly created one.
class SettingsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTestDatabase()) GTEST_SKIP() << "the demo database was not built";
    Exec("DELETE FROM RUN; INSERT INTO RUN VALUES (41, 8, 1, 10, 'R', 2020, NULL)");
  }
  void TearDown() override {
    TSettingsManager::FreeInstance();
    // TearDown also runs after a skipped SetUp, so the database has to be asked for again.
    if (HaveTestDatabase()) Exec("DELETE FROM RUN");
  }
};

TEST_F(SettingsManagerTest, RunIdentifierStaysTheSameUntilBusyIsCleared) {
  TSettingsManager& m = TSettingsManager::Instance();
  // A new manager starts out busy, so Busy must be cleared before an identifier is drawn from the
  // database.
  EXPECT_TRUE(m.GetBusy());
  m.SetBusy(false);
  EXPECT_EQ(m.GetRunId(), 42);  // the highest RUN_ID plus one
  EXPECT_TRUE(m.GetBusy());
  // The highest identifier is now 42, so a query would answer 43; getting 42 again proves that
  // none was made.
  Exec("INSERT INTO RUN VALUES (42, 8, 1, 10, 'R', 2020, NULL)");
  EXPECT_EQ(m.GetRunId(), 42);  // busy: the database is not asked
  m.SetBusy(false);
  EXPECT_EQ(m.GetRunId(), 43);
}

TEST_F(SettingsManagerTest, ARunIdentifierThatCannotBeHadIsRaisedNotAnsweredAsZero) {
  TSettingsManager& m = TSettingsManager::Instance();
  m.SetBusy(false);
  // Without its table the query for the highest identifier must fail. The name is put back before
  // the next checks, which need the table.
  Exec("ALTER TABLE RUN RENAME TO RUN_AWAY");
  EXPECT_THROW(m.GetRunId(), std::runtime_error);
  Exec("ALTER TABLE RUN_AWAY RENAME TO RUN");
  // The failure must not leave the manager busy, or the next call would hand out a number that was
  // never drawn.
  EXPECT_FALSE(m.GetBusy());
  EXPECT_EQ(m.GetRunId(), 42);
}

TEST_F(SettingsManagerTest, StateAtCreationNamesAndLetters) {
  TSettingsManager& m = TSettingsManager::Instance();
  EXPECT_EQ(m.Settings().GetExcludedYears(), "1900");
  EXPECT_EQ(m.GetAnalysisType(), atNone);
  EXPECT_EQ(m.GetMaxWeight(), 2.5);
  EXPECT_EQ(m.GetDebugLevel(), 0);
  EXPECT_EQ(m.GetFittedTrend()[1], 0);

  const struct {
    // Only the exact capital letters count: 's' and the unknown 'X' both give atNone.
    char letter;
    TAnalysisType type;
  } letters[] = {{'S', atScenario}, {'s', atNone}, {'R', atRegression}, {'M', atMovingAverage}, {'X', atNone}};
  for (const auto& c : letters) {
    m.SetAppliesTo(c.letter);
    EXPECT_EQ(m.GetAnalysisType(), c.type) << c.letter;
  }
  m.SetAppliesTo('M');
  EXPECT_EQ(m.GetAppliesTo(), 'M');

  m.Settings().SetNUTS_CODE(96);
  m.Settings().SetSTAT_CROP_NO(2);
  EXPECT_EQ(m.GetNutsName(), "Écija del Río");  // UTF-8 comes back intact
  EXPECT_EQ(m.GetStatCropName(), "Grain maize");
  m.Settings().SetNUTS_CODE(12345);
  EXPECT_EQ(m.GetNutsName(), "");

  // The reference m is dead from here on, so the checks below fetch the instance again. The type
  // was moving average just before; atNone shows that the state did not carry over.
  TSettingsManager::FreeInstance();
  EXPECT_NE(&TSettingsManager::Instance(), nullptr);  // created anew
  EXPECT_EQ(TSettingsManager::Instance().GetAnalysisType(), atNone);
}

TEST_F(SettingsManagerTest, CalendarStartMustBeAnUpperCaseAbbreviation) {
  EXPECT_EQ(GetAgriculturalYearStart(), "OCT");
  std::vector<std::string> boxes;
  SetMessageBoxHandler([&](const std::string& t, TUserMessageType) { boxes.push_back(t); });
  Exec("UPDATE AGRICULTURAL_YEAR SET START_MONTH = 'oct'");
  try {
    GetAgriculturalYearStart();
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Error: Month indication in query AGRICULTURAL_YEAR should be from this list: "
                           "JAN, FEB, MAR, APR, MAY, JUN, JUL, AUG, SEP, OCT, NOV, DEC!");
  }
  Exec("UPDATE AGRICULTURAL_YEAR SET START_MONTH = 'OCT'");
  // The handler holds a reference to the local boxes and must be gone before the function ends.
  // The month and the handler are both put back ahead of the ASSERT, which leaves the function
  // when it fails.
  SetMessageBoxHandler(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Month indication in query AGRICULTURAL_YEAR", 0), 0u);
}

TEST_F(SettingsManagerTest, CalendarStartIsReadOnceWithinAScopeUntilTheBrokerConnectsAgain) {
  // A destructor puts the month back on every way out, a failed ASSERT included, since other tests
  // expect OCT.
  struct TRestore {
    ~TRestore() { Exec("UPDATE AGRICULTURAL_YEAR SET START_MONTH = 'OCT'"); }
  } restore;
  ASSERT_EQ(GetAgriculturalYearStart(), "OCT");
  Exec("UPDATE AGRICULTURAL_YEAR SET START_MONTH = 'MAR'");
  EXPECT_EQ(GetAgriculturalYearStart(), "MAR");  // without a scope every call asks
  {
    const TCalendarStartScope scope;
    EXPECT_EQ(GetAgriculturalYearStart(), "MAR");
    Exec("UPDATE AGRICULTURAL_YEAR SET START_MONTH = 'APR'");
    {
      const TCalendarStartScope inner;
      // The inner scope neither reads anew nor, when it ends, drops the value kept by the outer
      // one.
      EXPECT_EQ(GetAgriculturalYearStart(), "MAR");  // kept
    }
    EXPECT_EQ(GetAgriculturalYearStart(), "MAR");  // the outer scope still keeps it
    TDatabaseBroker& broker = IniDatabaseBroker();
    broker.InActivate();  // another database, or the same anew: read again
    EXPECT_EQ(GetAgriculturalYearStart(), "APR");
    Exec("UPDATE AGRICULTURAL_YEAR SET START_MONTH = 'MAY'");
    EXPECT_EQ(GetAgriculturalYearStart(), "APR");
  }
  EXPECT_EQ(GetAgriculturalYearStart(), "MAY");  // the scope ended: asked again
  {
    // A value that is refused is never kept.
    const TCalendarStartScope scope;
    Exec("UPDATE AGRICULTURAL_YEAR SET START_MONTH = 'may'");
    SetMessageBoxHandler([](const std::string&, TUserMessageType) {});
    EXPECT_THROW(GetAgriculturalYearStart(), std::runtime_error);
    // The second call has to fail as well: had the refused month been kept, it would be answered
    // here without an error.
    EXPECT_THROW(GetAgriculturalYearStart(), std::runtime_error);
    SetMessageBoxHandler(nullptr);
  }
}

}  // namespace
