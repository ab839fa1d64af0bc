// The new-indicator logic: the checks of code and name, the number of the new indicator and the
// row it inserts.

#include <gtest/gtest.h>

#include "DataMgmtTestSupport.h"
#include "datamgmt/UNewIndicator.h"
#include "framework/UArrayManager.h"

using dmtest::Rows;

TEST(NewIndicator, ChecksOfCodeAndName) {
  struct TCase { std::string Code, Name, Error; };
  const TCase cases[] = {
      {"", "Rain", "Code cannot be empty!"},
      {"RA IN", "Rain", "Code should not contain any whitespace!"},
      {"RA.IN", "Rain", "Code should not contain any period!"},
      {"RAIN'--", "Rain", "Code should contain only letters, digits, underscores and hyphens!"},
      {"R#1", "Rain", "Code should contain only letters, digits, underscores and hyphens!"},
      {"RAIN", "  ", "Name cannot be empty!"},
      {"SOIL_M-2", "Soil moisture", ""},
      // What the columns (20 and 100 characters, the name after "NN ") cannot hold.
      {"ABCDEFGHIJKLMNOPQRST", "Twenty", ""},
      {"ABCDEFGHIJKLMNOPQRSTU", "Twenty-one", "Code should not be longer than 20 characters!"},
      {"LONG", std::string(97, 'x'), ""},
      {"LONG", std::string(98, 'x'), "Name should not be longer than 97 characters!"},
      {"LONG", "  " + std::string(97, 'x') + "  ", ""},  // the blanks around are not stored
      {"LONG", "\u00c4" + std::string(96, 'x'), ""},    // counted in characters, not bytes
      {"RAIN", "Rain\nfall", "Name should not contain any line break!"},
      {"RAIN", "Rain\rfall", "Name should not contain any line break!"},
      {"RAIN", "Rain\tfall", "Name should not contain any control character!"},
      {"RAIN", "Rain \xff", "Name cannot be stored, because it is not UTF-8 text!"},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckNewIndicator(c.Code, c.Name), c.Error) << c.Code << " " << c.Name;
  EXPECT_EQ(IndicatorNumberOf("07 Rainfall sum"), 7);
  EXPECT_EQ(IndicatorNumberOf("Rainfall"), 0);
}

class NewIndicatorDb : public ::testing::TestWithParam<TDbmsType> {
 protected:
  void SetUp() override {
    if (GetParam() == TDbmsType::Firebird) REQUIRE_FIREBIRD();
    dmtest::UseFixture(GetParam());
  }
  void TearDown() override { dmtest::FreeSingletons(); }
};

TEST_P(NewIndicatorDb, TakesTheNumberAfterTheHighestAlsoAfterADeletion) {
  // Three indicators 01 to 03; 02 deleted while the program runs (the array manager, which
  // renumbers the names when it starts, already exists): count + 1 would repeat 03.
  TArrayManager::Instance();
  TDatabaseBroker& broker = TDatabaseBroker::Instance();
  broker.DeleteRecord("DELETE FROM INDICATORS WHERE INDICATOR_CODE = 'TAVG'");
  const TNewIndicatorResult added = AddNewIndicator(broker, "  SOIL-M ", "Soil moisture");
  ASSERT_TRUE(added.Added) << added.Error;
  EXPECT_EQ(added.StoredName, "04 Soil moisture");
  EXPECT_EQ(Rows("SELECT INDICATOR_CODE, INDICATOR_NAME, WRITE_PROTECTED FROM INDICATORS "
                 "WHERE INDICATOR_CODE = 'SOIL-M'"),
            std::vector<std::string>{"SOIL-M|04 Soil moisture|N"});
  EXPECT_EQ(TArrayManager::Instance().GetIndicatorNames().Values("SOIL-M"), "04 Soil moisture");

  // The same code again is refused; one differing only in letter case is not.
  EXPECT_EQ(AddNewIndicator(broker, "SOIL-M", "Again").Error, "Indicator code already in use");
  const TNewIndicatorResult lower = AddNewIndicator(broker, "soil-m", "Lower");
  EXPECT_TRUE(lower.Added) << lower.Error;
  EXPECT_EQ(lower.StoredName, "05 Lower");
  // A refused code writes nothing.
  EXPECT_EQ(AddNewIndicator(broker, "X'); DROP TABLE INDICATORS; --", "Bad").Added, false);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATORS"), std::vector<std::string>{"4"});
}

TEST_P(NewIndicatorDb, BeyondNinetyNineIndicatorsTheInsertIsRefusedSayingWhy) {
  TDatabaseBroker& broker = TDatabaseBroker::Instance();
  broker.DeleteRecord("UPDATE INDICATORS SET INDICATOR_NAME = '99 Last' WHERE INDICATOR_CODE = 'TAVG'");
  const TNewIndicatorResult added = AddNewIndicator(broker, "NEW", "New");
  EXPECT_FALSE(added.Added);
  EXPECT_EQ(added.Error, "Input value exceeds maximum: indicator names are numbered 01 to 99, and number 99 is in "
                         "use, so no new indicator can be numbered.");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INDICATORS"), std::vector<std::string>{"3"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, NewIndicatorDb, ::testing::Values(TDbmsType::Sqlite, TDbmsType::Firebird),
                         [](const auto& aInfo) { return DbmsTypeName(aInfo.param); });
