// Saved-model records: the excluded-years rules, the offset rounding, copies and equality, the
// number reading, the model type names, and records read back from a query file fetching their
// details once.

#include <gtest/gtest.h>

#include <clocale>

#include "ExpectError.h"
#include "ResultsTestSupport.h"
#include "framework/UIniDatabase.h"
#include "models/UModelIndicatifs.h"
#include "models/UMovingAverageModel.h"

using results_test::TCapture;

namespace {

std::vector<std::string> Lines(const TStringList& aList) { return aList.ToVector(); }

}  // namespace

// The list is sorted text order, repeats are ignored, and the placeholder 1900 never shows.
TEST(ModelRecords, ExcludedYearsKeepOrderDropRepeatsAndThePlaceholder) {
  struct TCase {
    const char* Source;
    std::vector<std::string> Held;  // what GetExcludedYears returns
  } cases[] = {
      {"1900", {}},                                // alone it stays in the list but is never returned
      {"1995,1900,1990", {"1990", "1995"}},        // dropped beside real years
      {"2001,1999,2001", {"1999", "2001"}},        // sorted, repeat ignored
      {"", {}},
  };
  for (const auto& c : cases) {
    TRegressionIndicatifs r;
    r.SetDirty(false);
    r.SetExcludedYears(c.Source);
    EXPECT_EQ(Lines(r.GetExcludedYears()), c.Held) << c.Source;
  }
}

TEST(ModelRecords, YearOffsetIsHeldAsDoubleAndReadRoundedHalfToEven) {
  for (const auto& [held, read] : std::vector<std::pair<double, int>>{{1965, 1965}, {1965.5, 1966}, {1964.5, 1964}}) {
    TScenarioIndicatifs s;
    s.SetYEAR_OFFSET(held);
    EXPECT_EQ(s.GetYEAR_OFFSET(), read) << held;
    EXPECT_EQ(std::get<long long>(GetPropValue(s, "YEAR_OFFSET")), read);
  }
}

TEST(ModelRecords, TransformYearsTakesMemberNamesOnly) {
  TRegressionIndicatifs r;
  r.SetTRANSFORM_YEARS("Logarithmic");
  EXPECT_EQ(r.GetTRANSFORM_YEARS(), "Logarithmic");
  EXPECT_THROW(r.SetTRANSFORM_YEARS("Log"), EConvertError);
}

TEST(ModelRecords, MovingAverageModelTypeFollowsTheWindowSize) {
  TMovingAvgIndicatifs m;
  EXPECT_EQ(m.GetModelType(), "None");
  EXPECT_EQ(GetPropText(m, "MAVG_MODEL_TYPE"), "None");
  m.SetWINDOW_SIZE(5);
  EXPECT_EQ(m.GetModelType(), "Simple moving average");
  EXPECT_EQ(MovingAverageModelTypeName(maNone), "None");
  EXPECT_EQ(MovingAverageModelTypeName(maSimple), "Simple moving average");
}

TEST(ModelRecords, StrToFloatExReadsDotsUnderAnyLocaleAndNamesTheBadText) {
  EXPECT_DOUBLE_EQ(TModelIndicatifs::StrToFloatEx("  0.25 "), 0.25);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
    EXPECT_DOUBLE_EQ(TModelIndicatifs::StrToFloatEx(" 0.25"), 0.25);
    std::setlocale(LC_ALL, "C");
  }
  EXPECT_EQ(ErrorOf<std::runtime_error>([&] { TModelIndicatifs::StrToFloatEx("abc"); }),
            "abc is not a valid floating point number!");
}

// Copies take the listed properties of each class but not the coefficients, the efficiency or
// the lists; Assign also takes the run identifier.
TEST(ModelRecords, AssignCopiesTheListedPropertiesOnly) {
  TMovingAvgIndicatifs a;
  a.SetRUN_ID(7);
  a.SetSTART_YEAR(1990);
  a.SetEND_YEAR(2010);
  a.SetYEAR_OFFSET(1965.5);
  a.SetWINDOW_SIZE(5);
  a.SetRMSQ_ERR_PRED(0.4);
  a.SetCONST_COEF(3.0);
  a.SetMODEL_EFF(0.7);
  a.SetExcludedYears("1995");
  TMovingAvgIndicatifs b;
  b.Assign(a);
  EXPECT_EQ(b.GetRUN_ID(), 7);
  EXPECT_EQ(b.GetSTART_YEAR(), 1990);
  EXPECT_EQ(b.GetEND_YEAR(), 2010);
  EXPECT_EQ(b.YearOffsetValue(), 1966);  // copied as the rounded integer
  EXPECT_EQ(b.GetWINDOW_SIZE(), 5);
  EXPECT_EQ(b.GetRMSQ_ERR_PRED(), 0.4);
  EXPECT_EQ(b.GetCONST_COEF(), 0);
  EXPECT_EQ(b.GetMODEL_EFF(), 0);
  b.SetDirty(false);
  EXPECT_TRUE(b.GetExcludedYears().Empty());

  TExcludedYear row;  // another TSavable: only its run identifier
  row.SetRUN_ID(9);
  b.Assign(row);
  EXPECT_EQ(b.GetRUN_ID(), 9);
  EXPECT_EQ(b.GetWINDOW_SIZE(), 5);
  TNutsArea area;
  EXPECT_THROW(b.Assign(area), EConvertError);
}

TEST(ModelRecords, EqualityComparesPeriodOffsetAndLists) {
  auto make = [](double aOffset, const char* aYears, const char* aIndicators) {
    auto r = std::make_unique<TRegressionIndicatifs>();
    r->SetDirty(false);
    r->SetSTART_YEAR(1990);
    r->SetEND_YEAR(2010);
    r->SetNUMBER_OF_YEARS(20);
    r->SetORDER_OF_TIMETREND(1);
    r->SetYEAR_OFFSET(aOffset);
    r->SetExcludedYears(aYears);
    r->SetIncludedIndicators(aIndicators);
    return r;
  };
  auto base = make(1965, "1995", "RAIN,TAVG");
  EXPECT_TRUE(base->Compares(*make(1965.0005, "1995", "RAIN,TAVG")));
  EXPECT_FALSE(base->Compares(*make(1960, "1995", "RAIN,TAVG")));
  EXPECT_FALSE(base->Compares(*make(1965, "1996", "RAIN,TAVG")));
  EXPECT_FALSE(base->Compares(*make(1965, "1995", "TAVG,RAIN")));
  TExcludedYear row;
  EXPECT_THROW(base->Compares(row), EInvalidCast);

  TScenarioIndicatifs s1, s2;
  s1.SetDirty(false);
  s2.SetDirty(false);
  s1.SetSimilarYears("1999,2003");
  s2.SetSimilarYears("1999");
  EXPECT_FALSE(s1.Compares(s2));
  TMovingAvgIndicatifs m;
  EXPECT_TRUE(m.Compares(*base));
}

TEST(ModelRecords, DetailRowsWarnWhenComparedAndGiveTheirKeyParameters) {
  TCapture capture;
  TExcludedYear a, b;
  a.SetEXCLUDED_YEAR(1995);
  b.SetEXCLUDED_YEAR(1995);
  TSimilarYear y;
  EXPECT_TRUE(a.Compares(b));
  EXPECT_FALSE(a.Compares(y));
  EXPECT_EQ(capture.Count(umtWarning, "Unintended use of method Compares in class TExcludedYear"), 2);

  a.SetRUN_ID(12);
  auto params = a.GetParamList();
  ASSERT_EQ(params->size(), 2);
  auto* p = params->getItemAs<TSqlParameter>(2);
  EXPECT_EQ(p->GetName(), "ExcludedYear");
  EXPECT_EQ(p->GetValue(), "1995");
  EXPECT_EQ(p->GetDatatype(), "Integer");
  EXPECT_EQ(a.ToString(), "TExcludedYear(12, 1995)");
}

TEST(ModelRecords, TableNamesAreRestoredFromDummy) {
  TRegressionIndicatifs r;
  TSimilarYear y;
  r.SetTableName("DUMMY");
  y.SetTableName("");
  r.CheckTableName();
  y.CheckTableName();
  EXPECT_EQ(r.GetTableName(), "MODEL_REGR_INDICATIFS");
  EXPECT_EQ(y.GetTableName(), "MODEL_SCEN_SIM_YEARS");
}

TEST(ModelRecords, RetrieveUsedIndicatorsNeedsAList) {
  EXPECT_THROW(TModelIndicatifs::RetrieveUsedIndicators(IniDatabaseBroker(), 1, nullptr), std::runtime_error);
}

// The fixture's run 1 has one excluded year (2002) and one indicator (RAIN): a record made from
// its query row fetches them at the first accessor call, once, with empty t- and p-value lists.
TEST(ModelRecords, ARecordReadByItsQueryFetchesItsDetailsOnce) {
  TDatabaseBroker& broker = IniDatabaseBroker();
  TAggregationList params;
  params.add(new TSqlParameter("RunId", "1", "Integer"));
  auto records = broker.GetObjects(TRegressionIndicatifs::ClassType(), ".\\Queries\\ModelRegrIndicatifs.sql", &params);
  ASSERT_EQ(records->size(), 1);
  auto* r = records->getItemAs<TRegressionIndicatifs>(1);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->GetDirty());
  r->IndicatorTValues().Add("stale");
  TStringList *ind = nullptr, *t = nullptr, *p = nullptr;
  r->GetIncludedIndicators(ind, t, p);
  EXPECT_EQ(Lines(*ind), std::vector<std::string>{"RAIN"});
  EXPECT_TRUE(t->Empty());
  EXPECT_TRUE(p->Empty());
  EXPECT_EQ(Lines(r->GetExcludedYears()), std::vector<std::string>{"2002"});
  EXPECT_EQ(r->GetYEAR_OFFSET(), 1965);
  EXPECT_DOUBLE_EQ(r->GetSTD_ERR_PRED_MEAN(), 0.2);

  ind->Add("local");  // no second fetch while clean
  EXPECT_EQ(r->GetNumInclIndicators(), 2);
  r->SetDirty(true);
  EXPECT_EQ(r->GetNumInclIndicators(), 1);
}

TEST(ModelRecords, UsedModelTypeOfARunWithoutSuchRecordIsEmpty) {
  EXPECT_EQ(TScenarioIndicatifs::RetrieveUsedModelType(IniDatabaseBroker(), 1), "");
  EXPECT_EQ(TMovingAvgIndicatifs::RetrieveUsedModelType(IniDatabaseBroker(), 1), "");
}
