// Domain entities: their columns, copies, comparisons, table names and run stamps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/UEntities.h"
#include "framework/USettingsManagerBase.h"

namespace {

// Keeps the order in which Properties() gives the columns, so the comparisons that use it check
// the order as well as the names.
std::vector<std::string> PropertyNames(const TPersistentObject& aObject) {
  std::vector<std::string> names;
  for (const auto& p : aObject.Properties()) names.push_back(p.Name);
  return names;
}

TDateTime At(int y, int mo, int d, int h, int mi, int s) {
  TDateTime t{};
  // A failed expectation does not stop the helper: an invalid date is reported and t is still
  // returned.
  EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, 0, t));
  return t;
}

class EntitiesTest : public ::testing::Test {
 protected:
  // The clock set by a test may refer to that test's local variable, so it must not outlive the
  // test.
  void TearDown() override { SetClockForTesting(nullptr); }
};

TEST_F(EntitiesTest, SavedRowsListTheirColumnsBaseClassFirst) {
  // The vectors are compared position by position, so reordering the properties of a class fails
  // here even when the set of names is unchanged.
  EXPECT_EQ(PropertyNames(TForecastRun()),
            (std::vector<std::string>{"RUN_ID", "NUTS_CODE", "STAT_CROP_NO", "DECADE", "ANALYSIS", "TARGET_YEAR",
                                      "RUN_CODE"}));
  EXPECT_EQ(PropertyNames(TForecastedNutsYield()), (std::vector<std::string>{"RUN_ID", "FORECASTED_YIELD"}));
  EXPECT_EQ(PropertyNames(TIndicatorValue()),
            (std::vector<std::string>{"NutsCode", "StatCropNo", "IndicatorCode", "Decade", "Included", "Year",
                                      "IndicatorValue"}));
}

TEST_F(EntitiesTest, NullYieldInTheDatabaseStaysMissing) {
  TCropStatistic stat;
  // The first list names the columns and the second is one row; the empty TFieldValue is the
  // database null. STATCROPNO still reaches StatCropNo, so letter case does not matter.
  LoadObjectFromDataSet(stat, {{"STATCROPNO", "NutsCode", "Year", "OfficialYield"},
                               {3LL, std::string("211"), 2001LL, TFieldValue{}}});
  // A null becomes the missing marker and not 0, which would read as a real yield. CultivatedArea,
  // which has no column in this row, keeps its 0.00.
  EXPECT_EQ(stat.GetOfficialYield(), -99999999999.0);
  EXPECT_EQ(stat.GetYear(), 2001);
  EXPECT_EQ(stat.ToString(),
            "CropStatistic( StatCropNo=3, NutsCode=211, Year=2001, CultivatedArea=0.00, OfficialYield=-99999999999.00 )");
}

TEST_F(EntitiesTest, IndicatorNameComesFromTheNameListOrStaysTheCode) {
  TStringList names;
  names.SetText("tavg=Average temperature\r\nWSI=Water stress");
  struct Case {
    const char* why;
    const TStringList* list;
    const char* code;
    const char* name;
  };
  TStringList empty;
  const Case cases[] = {
      {"no list", nullptr, "WSI", "WSI"},
      {"empty list", &empty, "WSI", "WSI"},
      {"code absent", &names, "RAIN", "RAIN"},
      {"code in other letter case", &names, "TAVG", "Average temperature"},
  };
  for (const auto& c : cases) {
    TIndicator indicator;
    indicator.SetIndicatorCode(c.code);
    // Sets a wrong name first, so a path that leaves the name untouched, such as the one without a
    // list, would show up as "stale".
    indicator.SetIndicatorName("stale");
    indicator.assignIndicatorName(c.list);
    EXPECT_EQ(indicator.GetIndicatorName(), c.name) << c.why;
  }
}

TEST_F(EntitiesTest, AnalysisLetterNIsIgnoredByTheWriter) {
  TResult result;
  // R goes in first so that an ignored N can be told apart from one that clears the field.
  result.SetANALYSIS("R");
  result.SetANALYSIS("N");
  EXPECT_EQ(result.GetANALYSIS(), "R");
  SetPropValue(result, "ANALYSIS", std::string("N"));  // the same writer when filled by name
  EXPECT_EQ(result.GetANALYSIS(), "R");
}

TEST_F(EntitiesTest, ResultKeyParametersAndTheirOrder) {
  TResult result;
  result.SetNUTS_CODE(211);
  result.SetSTAT_CROP_NO(3);
  result.SetTARGET_YEAR(2019);
  result.SetDECADE(14);
  result.SetANALYSIS("S");
  // The list counts from 1, and each parameter carries its value as text next to the name of its
  // datatype.
  auto params = result.GetParamList();
  std::vector<std::string> got;
  for (int i = 1; i <= params->size(); ++i) {
    const auto* p = params->getItemAs<TSqlParameter>(i);
    got.push_back(p->GetName() + "=" + p->GetValue() + ":" + p->GetDatatype());
  }
  EXPECT_EQ(got, (std::vector<std::string>{"NutsCode=211:Integer", "StatCropNo=3:Integer", "Year=2019:Integer",
                                           "Decade=14:Integer", "Analysis=S:String"}));
  // The base class keys on RunId; the list of TResult above does not contain it, so the result
  // replaces the base key instead of extending it.
  EXPECT_EQ(TSavable().GetParamList()->getItemAs<TSqlParameter>(1)->GetName(), "RunId");
}

TEST_F(EntitiesTest, ForecastRunCheckTableNameSettlesTheNameAndRenewsTheStamp) {
  TDateTime clock = At(2024, 3, 1, 9, 0, 0);
  // The lambda captures clock by reference, so assigning a new time to the variable below moves
  // the time the entity sees.
  SetClockForTesting([&] { return clock; });
  TForecastRun run;
  EXPECT_EQ(run.GetTableName(), "RUN");
  // DUMMY is a placeholder that CheckTableName turns into RUN; another name, such as RUN2, is
  // kept.
  run.SetTableName("DUMMY");
  run.CheckTableName();
  EXPECT_EQ(run.GetTableName(), "RUN");
  EXPECT_EQ(run.GetRUN_CODE(), (TSQLTimeStamp{2024, 3, 1, 9, 0, 0, 0}));

  clock = At(2024, 3, 1, 9, 0, 7);
  run.SetTableName("RUN2");
  run.CheckTableName();
  EXPECT_EQ(run.GetTableName(), "RUN2");
  // The stamp is renewed even when the table name stays as it was. Each call can therefore change
  // RUN_CODE, and a value read before the call may be out of date.
  EXPECT_EQ(run.GetRUN_CODE().Second, 7);
}

TEST_F(EntitiesTest, ForecastRunsCompareByRegionCropDekadAndTargetYearOnly) {
  TForecastRun a, b;
  for (TForecastRun* r : {&a, &b}) {
    r->SetNUTS_CODE(211);
    r->SetSTAT_CROP_NO(3);
    r->SetDECADE(14);
    r->SetTARGET_YEAR(2019);
  }
  // The analysis letter and the run identifier differ on purpose and must not affect the
  // comparison.
  a.SetANALYSIS("R");
  b.SetANALYSIS("S");
  b.SetRUN_ID(99);
  EXPECT_TRUE(a.Compares(b));
  b.SetDECADE(15);
  EXPECT_FALSE(a.Compares(b));
  // Another class simply counts as different here, whereas the forecasted yield below raises
  // EInvalidCast for it.
  EXPECT_FALSE(a.Compares(TForecastedNutsYield()));
}

TEST_F(EntitiesTest, ForecastedYieldsCompareWithinAThousandth) {
  const auto yield = [](double v) {
    TForecastedNutsYield y;
    y.SetFORECASTED_YIELD(v);
    return y;
  };
  // A difference of 0.0009 counts as equal and 0.002 does not. The edge itself is not tested, as
  // 0.001 has no exact binary form.
  EXPECT_TRUE(yield(5.0000).Compares(yield(5.0009)));
  EXPECT_FALSE(yield(5.000).Compares(yield(5.002)));
  EXPECT_THROW(yield(5).Compares(TForecastRun()), EInvalidCast);

  TForecastedNutsYield fresh;
  EXPECT_EQ(fresh.GetFORECASTED_YIELD(), -99999999999.0);
  // The name a new object starts with differs from the one that replaces DUMMY, unlike in a
  // forecast run, where both are RUN.
  EXPECT_EQ(fresh.GetTableName(), "FOREYIELD_HIS_REGION");
  fresh.SetTableName("DUMMY");
  fresh.CheckTableName();
  EXPECT_EQ(fresh.GetTableName(), "FORECASTED_NUTS_YIELD");
}

TEST_F(EntitiesTest, AssignCopiesOwnClassAndRefusesOthers) {
  TNutsArea area;
  // The exception depends on the target class: TNutsArea raises EInvalidCast for a foreign source,
  // TForecastRun raises EConvertError.
  EXPECT_THROW(area.Assign(TStatCrop()), EInvalidCast);
  TIndicator indicator;
  EXPECT_THROW(indicator.Assign(TIndicator()), EConvertError) << "an indicator cannot be copied";

  TForecastRun source;
  source.SetRUN_ID(7);
  source.SetNUTS_CODE(211);
  source.SetANALYSIS("M");
  source.SetRUN_CODE({2019, 10, 11, 14, 30, 5, 0});
  TForecastRun copy;
  copy.Assign(source);
  EXPECT_EQ(copy.GetRUN_ID(), 7);
  EXPECT_EQ(copy.GetNUTS_CODE(), 211);
  EXPECT_EQ(copy.GetANALYSIS(), "M");
  EXPECT_EQ(copy.GetRUN_CODE(), source.GetRUN_CODE());
  EXPECT_THROW(copy.Assign(TNutsArea()), EConvertError);

  TForecastedNutsYield yield;
  yield.SetRUN_ID(4);
  yield.SetFORECASTED_YIELD(6.25);
  TForecastedNutsYield other;
  // The target is new, so a run identifier of 0 after CopyProps shows that it was left alone.
  // Assign copies the identifier together with the yield.
  other.CopyProps(yield);
  EXPECT_EQ(other.GetRUN_ID(), 0) << "CopyProps does not copy the run identifier";
  other.Assign(yield);
  EXPECT_EQ(other.GetRUN_ID(), 4);
  EXPECT_EQ(other.GetFORECASTED_YIELD(), 6.25);
}

TEST_F(EntitiesTest, TextFormsUseTwoDecimalsWithAPoint) {
  TIndicatorValue v;
  v.SetNutsCode(211);
  v.SetStatCropNo(3);
  v.SetIndicatorCode("WSI");
  v.SetDecade(14);
  v.SetYear(2001);
  v.SetIndicatorValue(1234.5);
  // The labels are fixed text and not always the property names: Decade is written as DekadInYear.
  // The value has no thousands separator.
  EXPECT_EQ(v.ToString(),
            "IndicatorValue( NutsCode=211, StatCropNo=3, IndicatorCode=WSI, DekadInYear=14, Year=2001, "
            "IndicatorValue=1234.50 )");
  TForecastRun run;
  run.SetNUTS_CODE(1);
  run.SetRUN_ID(5);
  // NUTS_CODE appears under the label FRegMapId, and fields never set print as 0.
  EXPECT_EQ(run.ToString(), "ForecastRun( FRegMapId=1, FStatCropNo=0, FTargetYear=0, FDecade=0, FRunId=5 )");
  EXPECT_EQ(TCropCalendar().ToString(), "TCropCalendar");
}

TEST_F(EntitiesTest, ForecastRunHasNoParameterFormButItsKeysDo) {
  EXPECT_THROW(ObjectToParamList(TForecastRun()), std::runtime_error);
  // Built from the object itself, a TResult gives six parameters, one more than the five keys of
  // its GetParamList.
  EXPECT_EQ(ObjectToParamList(TResult())->size(), 6);
}

}  // namespace
