// The dekad table, the replacement rule and the removal of stored values that new ones replace.

#include <gtest/gtest.h>

#include "DataMgmtTestSupport.h"
#include "datamgmt/UImportUtils.h"
#include "framework/UUserMessage.h"

namespace {

// Stands in as the receiver of user messages and keeps their texts in order of arrival, so a test
// can compare the whole list; an empty list shows that nothing was said.
class TSinkCapture : public TUserMessageReceiver {
 public:
  void UMLogMessage(TUserMessage& aSink) override { Texts.push_back(aSink.text()); }
  std::vector<std::string> Texts;
};

// Fills in the key (region, crop, code, dekad, year) and leaves the value itself unset. Callers
// release() the result into a list, because add is given the raw pointer.
std::unique_ptr<TIndicatorValue> Value(int aRegion, int aCrop, const char* aCode, int aDekad, int aYear) {
  auto v = std::make_unique<TIndicatorValue>();
  v->SetNutsCode(aRegion);
  v->SetStatCropNo(aCrop);
  v->SetIndicatorCode(aCode);
  v->SetDecade(aDekad);
  v->SetYear(aYear);
  return v;
}

}  // namespace

TEST(DekadTable, LengthsOfTheDekads) {
  // Entry d - 1 belongs to dekad d. The third dekad of a month takes the days left after the 20th:
  // 11, 10 or, in February, 8, so the table knows no leap day.
  const int expected[36] = {10, 10, 11, 10, 10, 8,  10, 10, 11, 10, 10, 10, 10, 10, 11, 10, 10, 10,
                            10, 10, 11, 10, 10, 11, 10, 10, 10, 10, 10, 11, 10, 10, 10, 10, 10, 11};
  int total = 0;
  for (int d = 1; d <= 36; ++d) {
    EXPECT_EQ(DekadDays(d), expected[d - 1]) << d;
    total += DekadDays(d);
  }
  // 24 dekads of 10 days give 240, the twelve third ones 7 * 11 + 4 * 10 + 8 = 125.
  EXPECT_EQ(total, 365);
  EXPECT_THROW(DekadDays(0), std::runtime_error);
  EXPECT_THROW(DekadDays(37), std::runtime_error);
}

TEST(DekadTable, WindowsWithinTheYearAndAcrossItsEnd) {
  // In is ascending, not in window order, because the loop below collects from 1 to 36: the window
  // 28..9 therefore begins with 1.
  struct TCase { int Start, End; std::vector<int> In; };
  std::vector<int> all(36);
  for (int d = 1; d <= 36; ++d) all[d - 1] = d;
  const TCase cases[] = {
      {10, 20, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {28, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 28, 29, 30, 31, 32, 33, 34, 35, 36}},
      {5, 5, all},  // start equal to end: the whole year
      {34, 3, {1, 2, 3, 34, 35, 36}},
  };
  for (const auto& c : cases) {
    auto table = BuildDekadTable(c.Start, c.End);
    ASSERT_EQ(table->size(), 36);
    std::vector<int> in;
    for (int i = 1; i <= 36; ++i) {
      const auto* dekad = static_cast<const TDekad*>(table->getItem(i));
      EXPECT_EQ(dekad->GetNumber(), i);
      EXPECT_EQ(dekad->GetNumdays(), DekadDays(i));
      // Ties the flag to DekadInWindow; the literal list compared afterwards catches the case that
      // both are wrong in the same way.
      EXPECT_EQ(dekad->GetEffective() == 1, DekadInWindow(i, c.Start, c.End));
      if (dekad->GetEffective() == 1) in.push_back(i);
    }
    EXPECT_EQ(in, c.In) << c.Start << ".." << c.End;
  }
}

TEST(Replacement, WhatBecomesOfANewValue) {
  // The first three members are the inputs, the next two the outcome. A delete needs a stored
  // value and overwrite; an insert needs a value that is not missing and either nothing stored or
  // overwrite.
  struct TCase { bool Stored, Overwrite, Missing, Delete, Insert; const char* Why; };
  const TCase cases[] = {
      {false, false, false, false, true, "a new value is written"},
      {false, true, false, false, true, "nothing to replace"},
      {true, false, false, false, false, "a stored value is kept without overwrite"},
      {true, true, false, true, true, "a stored value is replaced with overwrite"},
      {true, true, true, true, false, "a missing value withdraws a stored one with overwrite"},
      {true, false, true, false, false, "a missing value leaves a stored one without overwrite"},
      {false, false, true, false, false, "a missing value is not written"},
  };
  for (const auto& c : cases) {
    const TReplacement r = DecideReplacement(c.Stored, c.Overwrite, c.Missing);
    EXPECT_EQ(r.Delete, c.Delete) << c.Why;
    EXPECT_EQ(r.Insert, c.Insert) << c.Why;
  }
  // The comparison has a tolerance: 0.0005 away from the marker still counts as missing, 0.002
  // away does not.
  EXPECT_TRUE(IsMissingValue(-999.9995, -999.999));
  EXPECT_FALSE(IsMissingValue(-999.997, -999.999));
}

TEST(DeleteExistingValues, DeletesExactlyTheStoredDuplicatesInOneGo) {
  dmtest::UseFixture(TDbmsType::Sqlite);
  TSinkCapture sink;
  // Declared after the sink, so it is destroyed before the receiver it was given.
  TMessageTargetScope scope(&sink);
  // None stored: nothing written, nothing said.
  TAggregationList none;
  none.add(Value(3, 0, "RAIN", 15, 1999).release());
  DeleteExistingValues(0, none);
  EXPECT_TRUE(sink.Texts.empty());
  EXPECT_EQ(dmtest::Rows("SELECT COUNT(*) FROM INDICATOR_DATA"), std::vector<std::string>{"5"});
  // Three stored among four.
  TAggregationList values;
  values.add(Value(3, 0, "RAIN", 15, 2000).release());
  values.add(Value(3, 0, "RAIN", 15, 2001).release());
  values.add(Value(3, 0, "RAIN", 15, 1999).release());
  values.add(Value(3, 0, "RAIN", 16, 2000).release());
  DeleteExistingValues(0, values);
  // Rows are deleted but the list keeps its four entries, also the one of 1999 that had no stored
  // row. Of the 5 rows, 3 go and 2 stay.
  EXPECT_EQ(values.size(), 4);
  EXPECT_EQ(dmtest::Rows("SELECT IND_YEAR, DECADE FROM INDICATOR_DATA ORDER BY 1"),
            (std::vector<std::string>{"2003|15", "2004|15"}));
  EXPECT_EQ(sink.Texts, std::vector<std::string>{
                            "In total, 3 records were deleted in order to make room for new ones ..."});
  // Per crop: only the value of that crop goes.
  TAggregationList crop;
  // With 1 as first argument the rows go from CROP_INDICATOR_DATA, with 0 from INDICATOR_DATA.
  // Crop 2 has a row of the same year, which must stay.
  crop.add(Value(3, 1, "WBIOM", 15, 2001).release());
  DeleteExistingValues(1, crop);
  EXPECT_EQ(dmtest::Rows("SELECT STAT_CROP_NO, IND_YEAR FROM CROP_INDICATOR_DATA ORDER BY 1, 2"),
            (std::vector<std::string>{"1|2000", "2|2001"}));
}

TEST(DeleteExistingValues, AFailingDeleteRemovesNothing) {
  dmtest::TFailingWrites failing;
  dmtest::UseFixture(TDbmsType::Sqlite);
  TAggregationList values;
  values.add(Value(3, 0, "RAIN", 15, 2000).release());
  values.add(Value(3, 0, "RAIN", 15, 2001).release());
  failing.Arm(2);
  // The two deletions stand or fall together: a count of 4 below would mean that one of them
  // outlived the failure.
  EXPECT_THROW(DeleteExistingValues(0, values), std::exception);
  failing.Arm(0);
  EXPECT_EQ(dmtest::Rows("SELECT COUNT(*) FROM INDICATOR_DATA"), std::vector<std::string>{"5"});
}

TEST(LogValuesIfDebug, ListsOnlyWithADebugLevelAboveZero) {
  struct TCase { const char* Level; size_t Lines; };
  // A level that is no number, such as "x", lists nothing, just like 0. The 2 lines at level 2
  // match the two values in the list.
  for (const TCase c : {TCase{"0", 0}, TCase{"x", 0}, TCase{"2", 2}}) {
    dmtest::UseFixture(TDbmsType::Sqlite, std::string("[Debug]\r\nDebugLevel=") + c.Level + "\r\n");
    TSinkCapture sink;
    TMessageTargetScope scope(&sink);
    TAggregationList values;
    values.add(Value(3, 0, "RAIN", 15, 2000).release());
    values.add(Value(3, 0, "RAIN", 15, 2001).release());
    LogValuesIfDebug(values);
    EXPECT_EQ(sink.Texts.size(), c.Lines) << c.Level;
    if (c.Lines > 0) {
      EXPECT_EQ(sink.Texts[0], "IndicatorValue( NutsCode=3, StatCropNo=0, IndicatorCode=RAIN, "
                               "DekadInYear=15, Year=2000, IndicatorValue=0.00 )");
    }
  }
}
