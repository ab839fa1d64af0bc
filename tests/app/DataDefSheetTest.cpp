// The data sub-frames' grid behind the widgets: the excluded-year rule, the year rows from the
// first year with data to the target-year row, include states and colours, and the comparison of
// year lists.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/UDataDefSheet.h"
#include "app/UYearListComparison.h"
#include "framework/UUserMessage.h"

namespace {

struct TCollector : TUserMessageReceiver {
  std::vector<std::pair<std::string, TUserMessageType>> Messages;
  void UMLogMessage(TUserMessage& aSink) override { Messages.emplace_back(aSink.text(), aSink.MessageType()); }
};

// Years 1990..2016 with yields (1995 without one) as the array manager gives them: observation
// n is the target year with the missing yield.
struct TData {
  TYearArray Years;
  TYieldArray Yields;
  int n = 0;
};
TData DemoData() {
  TData d;
  d.Years.Fill(MissingValue);
  d.Yields.Fill(MissingValue);
  for (int y = 1990; y <= 2016; ++y) {
    if (y == 1995) continue;
    ++d.n;
    d.Years[d.n] = y;
    d.Yields[d.n] = 5 + (y - 1990) * 0.1;
  }
  ++d.n;
  d.Years[d.n] = 2020;
  return d;
}

// Loads a sheet as the yield check does.
void Show(TDataDefSheet& aSheet, TData& aData) {
  const int first = aSheet.TakePeriod(aData.Years, aData.n);
  aSheet.Grid.SetSize(aSheet.TargetYear - first + 2, 3);
  aSheet.Dirty = true;
  aSheet.AddIncludeCheckBoxes(aData.Years, aData.Yields, aData.n);
  aSheet.FillYearColumn(aData.Years, aData.Yields, aData.n);
  aSheet.FillYieldColumn(aData.Years, aData.Yields, aData.n);
  aSheet.ApplyIncludeStates();
  aSheet.ColourRows();
}

}  // namespace

TEST(ExcludedYears, TheRuleOfThePlaceholder) {
  struct Case {
    const char* text;
    bool addPlaceholder;
    const char* read;
  };
  const Case cases[] = {
      {"", true, "1900"},                  // empty reads as "none"
      {"1900,2001", true, "2001"},         // the placeholder never stands beside a year
      {"1900", true, "1900"},
      {"2003, 1992", true, "2003,1992"},   // blanks around entries, order kept
      {"", false, "1900"},                 // the host's setter adds nothing; reading still gives 1900
  };
  for (const auto& c : cases) {
    TStringList list = excludedyears::MakeList();
    excludedyears::SetFromText(list, c.text, c.addPlaceholder);
    EXPECT_EQ(excludedyears::ToText(list), c.read) << c.text;
  }
}

TEST(ExcludedYears, AnythingButWholeYearsIsRefusedBeforeItReachesAQuery) {
  for (const char* text : {"2001;DROP TABLE RUN", "2001) OR (1=1", "20x1", "2001.5", "-3", "0", "12345"}) {
    TStringList list = excludedyears::MakeList();
    excludedyears::SetFromText(list, "1999", true);
    try {
      excludedyears::SetFromText(list, text, true);
      ADD_FAILURE() << "accepted " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Invalid excluded year: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(excludedyears::ToText(list), "1999") << "the list changed on " << text;
  }
}

TEST(DataDefSheet, RowsRunFromTheFirstYearToTheTargetYearRow) {
  TDataDefSheet sheet;
  sheet.StartYear = 1975;
  sheet.SetExcludedYears("2003");
  TData data = DemoData();
  Show(sheet, data);

  // Last yield 2016: target year 2021, end year 2020; rows 1990..2020 and the horizon row.
  EXPECT_EQ(sheet.StartYear, 1990);
  EXPECT_EQ(sheet.TargetYear, 2021);
  EXPECT_EQ(sheet.EndYear, 2020);
  EXPECT_EQ(data.Years[data.n], 2021);
  const TDataGrid& g = sheet.Grid;
  ASSERT_EQ(g.RowCount(), 33);
  EXPECT_EQ(g.Cell(1, 1), "1990");
  EXPECT_EQ(g.Cell(2, 1), "5");
  EXPECT_EQ(g.Cell(1, 31), "2020");
  EXPECT_EQ(g.Cell(0, 32), "Horizon");
  EXPECT_EQ(g.Cell(1, 32), "2021");
  EXPECT_EQ(g.Cell(2, 32), "*");
  EXPECT_FALSE(g.Check(32).has_value());

  struct Row {
    int row;
    const char* yield;
    bool checked;
    TCellColour colour;
    const char* why;
  };
  const Row rows[] = {
      {1, "5", true, TCellColour::White, "a year with a yield"},
      {6, "*", false, TCellColour::Silver, "1995 has no yield"},
      {14, "6.3", false, TCellColour::Silver, "2003 is excluded"},
      {27, "7.6", true, TCellColour::White, "2016, the last yield"},
      {28, "*", false, TCellColour::Silver, "2017 to 2020 have no yield"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(g.Cell(2, r.row), r.yield) << r.why;
    EXPECT_EQ(g.Check(r.row), std::optional<bool>(r.checked)) << r.why;
    EXPECT_EQ(g.Colour(2, r.row), r.colour) << r.why;
  }
  EXPECT_EQ(g.Colour(2, 32), TCellColour::LightYellow);
  EXPECT_EQ(sheet.CountIncludedYears(), 30);  // 1990..2020 without 2003
}

TEST(DataDefSheet, IncludeBoxesGoIntoTheExcludedYears) {
  TDataDefSheet sheet;
  sheet.StartYear = 1992;  // years before the period are never written into the list
  TData data = DemoData();
  Show(sheet, data);
  EXPECT_EQ(sheet.GetExcludedYears(), "1900");
  sheet.Grid.SetChecked(1, false);   // 1990: before the period, ignored
  sheet.Grid.SetChecked(14, false);  // 2003
  sheet.Grid.SetChecked(20, false);  // 2009
  sheet.UpdateExcludedYears();
  // Unticked years without a yield (1995, 2017..2020) lie in the period and are written too.
  EXPECT_EQ(sheet.GetExcludedYears(), "1995,2003,2009,2017,2018,2019,2020");
  sheet.SetYearIncluded(2003, true);
  sheet.SetYearIncluded(2009, false);  // once only
  EXPECT_FALSE(sheet.IsYearIncluded(2009));
  EXPECT_TRUE(sheet.IsYearIncluded(2003));
  EXPECT_FALSE(sheet.IsYearIncluded(1991));
  EXPECT_EQ(sheet.GetExcludedYears(), "1995,2009,2017,2018,2019,2020");
}

TEST(DataDefSheet, AShortGridStopsTheBoxesEarlyAndStaysDirty) {
  TDataDefSheet sheet;
  sheet.StartYear = 1975;
  TData data = DemoData();
  sheet.TakePeriod(data.Years, data.n);
  sheet.Grid.SetSize(10, 3);
  sheet.Dirty = true;
  EXPECT_FALSE(sheet.AddIncludeCheckBoxes(data.Years, data.Yields, data.n));
  EXPECT_TRUE(sheet.Dirty);
  EXPECT_TRUE(sheet.Grid.Check(9).has_value());
  EXPECT_EQ(sheet.Grid.Cell(0, 9), "");
}

TEST(DataDefSheet, NegativeYieldsAreReportedOncePerDisplay) {
  TCollector collector;
  TMessageTargetScope scope(&collector);
  TDataDefSheet sheet;
  int beeps = 0;
  sheet.OnBeep = [&] { ++beeps; };
  TData data = DemoData();
  data.Yields[3] = -1.5;  // 1992
  Show(sheet, data);
  ASSERT_EQ(collector.Messages.size(), 1u);
  EXPECT_EQ(collector.Messages[0].first, "Negative yield detected for year 1992! Please check your data!");
  EXPECT_EQ(collector.Messages[0].second, umtWarning);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(sheet.Grid.Cell(2, 3), "-1.5");
}

TEST(DataDefSheet, FindYearIndexTriesTheLastHitFirst) {
  TData data = DemoData();
  TDataDefSheet sheet;
  EXPECT_EQ(sheet.FindYearIndex(data.Years, data.n, 1996), 6);
  EXPECT_EQ(sheet.FindYearIndex(data.Years, data.n, 1996), 6);
  EXPECT_EQ(sheet.FindYearIndex(data.Years, data.n, 1990), 1);
  EXPECT_EQ(sheet.FindYearIndex(data.Years, data.n, 1995), -1);
  EXPECT_EQ(sheet.FindYearIndex(data.Years, data.n, 1996.5), -1);
}

TEST(YearListComparison, ComparesYearsAsSets) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  };
  const Case cases[] = {
      {"2001,1999", "1999,2001", 0},
      {"1999", "1999,2001", -1},
      {"1998,2001", "1999,2001", -1},
      {"", "", 0},
      {"2005,1990", "1990,2001", 4},
      {"abc", "1999", -1999},  // a non-number counts 0 in the first list
      {"1999", "abc", 1998},   // and 1 in the second
  };
  TYearListComparison comparison;
  for (const auto& c : cases) {
    auto a = TYearListComparison::createYearList(c.a);
    auto b = TYearListComparison::createYearList(c.b);
    EXPECT_EQ(comparison.compare(a.get(), b.get()), c.result) << c.a << " vs " << c.b;
  }
  TCollector collector;
  TMessageTargetScope scope(&collector);
  TStringList list;
  TObject other;
  EXPECT_EQ(comparison.compare(&list, &other), -1);
  ASSERT_EQ(collector.Messages.size(), 1u);
  EXPECT_EQ(collector.Messages[0].first, "Attempt to compare 2 objects failed!");
}
