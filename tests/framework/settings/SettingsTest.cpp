// The settings classes: the setting names in their order, the writers' checks and defaults with
// the warnings they send, the derived counts, copying and ordering by time stamp.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"

namespace {

using settings_test::TCapture;
using settings_test::TFixedClock;

std::vector<std::string> NamesAfterTargetYear(const TPersistentObject& aObject) {
  std::vector<std::string> names;
  const auto& props = aObject.Properties();
  for (int i = 6; i < props.Count(); ++i) names.push_back(props[i].Name);
  return names;
}

TEST(Settings, PublishedSettingNamesFollowTheKeyPropertiesInFileOrder) {
  const std::vector<std::string> base = {
      "TargetYear", "StartYear", "EndYear", "ExcludedYears", "TrendModelType",
      "TimetrendSignificanceLevel", "TransformType", "YearOffset", "OrderOfTimetrend",
      "NumInclYears", "Username", "Description", "Timestamp"};
  std::vector<std::string> regression = base;
  for (const char* n : {"FreeIndicators", "ForcedIndicators", "ModelingMethod", "ModelOrdering",
                        "BestModelSelection", "DisplayFilterSign", "DisplayFilterSignificance",
                        "TermSignificanceLevel", "StatsToDisplay", "MaxVifMeasure",
                        "MaxNumFreeIndicators", "MaxNumModelsInSubset", "SignsOfIndicators",
                        "RanksOfIndicators", "NumberOfFreeIndicators", "NumberOfForcedIndicators",
                        "CalibrationMode"})
    regression.push_back(n);
  std::vector<std::string> scenario = base;
  for (const char* n : {"IncludedIndicators", "MinPCompCount", "MinExplVariance", "CutOffD1",
                        "MinSimYears", "MinObs"})
    scenario.push_back(n);
  std::vector<std::string> movingAvg = base;
  for (const char* n : {"WindowSize", "MinNumYearsWithData", "MinNumWindows"}) movingAvg.push_back(n);

  TRegressionSettings r;
  TScenarioSettings s;
  TMovingAvgSettings m;
  EXPECT_EQ(NamesAfterTargetYear(r), regression);
  EXPECT_EQ(NamesAfterTargetYear(s), scenario);
  EXPECT_EQ(NamesAfterTargetYear(m), movingAvg);
  const auto& props = r.Properties();
  const std::vector<std::string> keys = {"RUN_ID", "NUTS_CODE", "STAT_CROP_NO", "DECADE", "ANALYSIS", "TARGET_YEAR"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(props[i].Name, keys[i]);
  EXPECT_EQ(r.GetANALYSIS(), "R");
  EXPECT_EQ(s.GetANALYSIS(), "S");
  EXPECT_EQ(m.GetANALYSIS(), "M");
  EXPECT_EQ(TSettings().GetANALYSIS(), "N");
  EXPECT_EQ(r.GetTableName(), "MODEL_SETTINGS");
  // The start value comes from the INI file; every other number starts at 0.
  EXPECT_EQ(r.GetTimetrendSignificanceLevel(), "0.1");
  EXPECT_EQ(r.GetTermSignificanceLevel(), "0");
  EXPECT_FALSE(r.GetUsername().empty());
  EXPECT_FALSE(r.IsComplete);
}

// A new settings object of the class of an analysis letter.
std::unique_ptr<TSettings> NewOfKind(char aKind) {
  if (aKind == 'S') return std::make_unique<TScenarioSettings>();
  if (aKind == 'M') return std::make_unique<TMovingAvgSettings>();
  return std::make_unique<TRegressionSettings>();
}

// Writers: the value written, what reads back and how many warnings it costs (of a regression
// settings object unless the row names another kind). The INI file of the tests holds
// DefaultTimetrendSignificanceLevel 0.1, DefaultTermSignificanceLevel 0.05, TrendModelType Linear
// and MaxVifMeasure 5; the clock stands in 2024.
TEST(Settings, WritersReplaceBadValuesByTheirDefaults) {
  const struct {
    const char* name;
    const char* written;
    const char* read;
    int warnings;
    char kind = 'R';
  } cases[] = {
      {"EndYear", "abc", "2023", 1},
      {"StartYear", "abc", "2009", 1},
      {"TargetYear", "20x4", "2024", 1},
      {"TargetYear", "2021", "2021", 0},
      // Years outside the sane range count as bad values, so no loop over years runs away.
      {"EndYear", "2147483647", "2023", 1},
      {"StartYear", "-2000000000", "2009", 1},
      {"TargetYear", "100000000", "2024", 1},
      {"StartYear", "1799", "2009", 1},
      {"StartYear", "1800", "1800", 0},
      {"EndYear", "2200", "2200", 0},
      {"EndYear", "2201", "2023", 1},
      {"ExcludedYears", "2003,99999,-5", "2003", 1},
      {"YearOffset", "abc", "1965", 1},
      {"YearOffset", "-2147483648", "1965", 1},  // years less the offset would overflow
      {"YearOffset", "2201", "1965", 1},
      {"YearOffset", "0", "0", 0},
      {"OrderOfTimetrend", "4294967297", "0", 1},  // never cut to 1
      {"OrderOfTimetrend", "one", "0", 1},
      {"TimetrendSignificanceLevel", "0.3", "0.1", 1},
      {"TimetrendSignificanceLevel", "0.25", "0.25", 0},
      {"TimetrendSignificanceLevel", "0", "0", 0},
      {"TimetrendSignificanceLevel", "abc", "0.1", 1},
      {"TimetrendSignificanceLevel", "0,05", "0.1", 1},  // only '.' separates decimals
      {"TermSignificanceLevel", "0", "0.05", 1},
      {"TermSignificanceLevel", "0.25", "0.05", 1},
      {"TermSignificanceLevel", "0.01", "0.01", 0},
      {"MaxVifMeasure", "-1", "5", 1},
      {"MaxVifMeasure", "0", "0", 0},
      {"TrendModelType", "linear", "Linear", 1},  // names compare with regard to case
      {"TrendModelType", "AutoUpToQuadratic", "AutoUpToQuadratic", 0},
      {"TransformType", "Log", "None", 1},
      {"TransformType", "Logarithmic", "Logarithmic", 0},
      {"ModelingMethod", "Best", "SingleFree", 1},
      {"ModelingMethod", "BestSubset", "BestSubset", 0},
      {"ModelOrdering", "-5", "3", 1},
      {"ModelOrdering", "-12", "3", 1},
      {"ModelOrdering", "-8", "-8", 0},
      {"ModelOrdering", "-10", "-10", 0},
      {"ModelOrdering", "R2", "3", 1},  // every default taken is said
      {"ModelOrdering", "4294967300", "3", 1},  // never cut to 4
      {"BestModelSelection", "-4", "3", 1},
      {"DisplayFilterSign", "1", "Highlight", 1},
      {"DisplayFilterSignificance", "Exclude", "Exclude", 0},
      {"MaxNumFreeIndicators", "x", "4", 1},
      {"MaxNumFreeIndicators", "30", "30", 0},
      {"MaxNumFreeIndicators", "31", "4", 1},
      {"MaxNumFreeIndicators", "-1", "4", 1},
      {"MaxNumFreeIndicators", "4294967298", "4", 1},
      {"MaxNumModelsInSubset", "x", "5", 1},
      {"MaxNumModelsInSubset", "40", "40", 0},
      {"MaxNumModelsInSubset", "41", "5", 1},
      {"NumInclYears", "many", "1", 1},  // the count of the period 0 to 0, said
      {"CalibrationMode", "1", "1", 0},
      {"SignsOfIndicators", "+-0", "S+-0", 0},
      {"SignsOfIndicators", "S+x-", "S000", 1},
      {"RanksOfIndicators", "#021", "#021", 0},
      {"RanksOfIndicators", "#12", "#012", 0},
      {"RanksOfIndicators", "#00", "#01", 1},    // a position repeated
      {"RanksOfIndicators", "#013", "#012", 1},  // 3 is no position among three indicators
      {"RanksOfIndicators", "#0123456789BA", "#0123456789BA", 0},
      {"RanksOfIndicators", "#0123456789AC", "#0123456789AB", 1},
      {"NumberOfFreeIndicators", "7", "0", 0},  // derived: writing has no effect
      {"ExcludedYears", "2005, 2003,2003", "2003,2005", 0},
      {"ExcludedYears", "1900,1995", "1995", 0},
      {"ExcludedYears", "1900", "1900", 0},
      {"ExcludedYears", "", "1900", 0},
      {"ExcludedYears", "2003,abc,1999;DROP", "2003", 1},  // only whole years are kept
      {"MinPCompCount", "x", "2", 1, 'S'},
      {"MinPCompCount", "30", "30", 0, 'S'},
      {"MinPCompCount", "31", "2", 1, 'S'},
      {"MinSimYears", "x", "2", 1, 'S'},
      {"MinSimYears", "-3", "2", 1, 'S'},
      {"MinObs", "x", "10", 1, 'S'},
      {"MinObs", "401", "401", 0, 'S'},
      {"MinObs", "402", "10", 1, 'S'},
      // A window no longer than the years any period holds: 4294967301 was cut to 5, 2147483647
      // overflowed the model and 100000000 made it allocate 800 MB.
      {"WindowSize", "2", "3", 1, 'M'},
      {"WindowSize", "4", "4", 0, 'M'},
      {"WindowSize", "401", "401", 0, 'M'},
      {"WindowSize", "402", "3", 1, 'M'},
      {"WindowSize", "4294967301", "3", 1, 'M'},
      {"WindowSize", "2147483647", "3", 1, 'M'},
      {"WindowSize", "100000000", "3", 1, 'M'},
      {"MinNumYearsWithData", "-2147483648", "3", 1, 'M'},
      {"MinNumWindows", "9223372036854775807", "3", 1, 'M'},
  };
  TFixedClock clock(2024, 6, 1);
  for (const auto& c : cases) {
    const auto settings = NewOfKind(c.kind);
    TCapture capture;
    SetPropValue(*settings, c.name, std::string(c.written));
    EXPECT_EQ(GetPropText(*settings, c.name), c.read) << c.name << " " << c.written;
    EXPECT_EQ(capture.Warnings(), c.warnings) << c.name << " " << c.written << "\n" << capture.All();
    if (c.warnings > 0) {
      EXPECT_EQ(capture.Warnings(std::string("Invalid value detected for ")), c.warnings);
    }
  }
}

// Every setting of every kind, written with values that are no value of a number setting: each
// is refused (the conversion error), replaced with the warning, or kept exactly as written. None
// is cut to 32 bits, wraps or is taken silently as something else.
TEST(Settings, EverySettingRefusesOrWarnsAboutHostileValues) {
  const char* const hostile[] = {"4294967301", "2147483648", "-2147483649", "2147483647", "-2147483648",
                                 "99999999999999999999", "100000000", "-1", "abc", "1e3", "0x10", "1.5"};
  // Texts that are stored as they come, the derived counts that writing does not change, and the
  // indicator codes of a list.
  const std::vector<std::string> verbatim = {"Username", "Description", "Timestamp", "FreeIndicators",
                                             "ForcedIndicators", "StatsToDisplay", "IncludedIndicators"};
  const std::vector<std::string> derived = {"NumberOfFreeIndicators", "NumberOfForcedIndicators"};
  TFixedClock clock(2024, 6, 1);
  for (const char kind : {'R', 'S', 'M'}) {
    const auto names = NamesAfterTargetYear(*NewOfKind(kind));
    for (const std::string& name : names) {
      for (const char* value : hostile) {
        SCOPED_TRACE(std::string(1, kind) + " " + name + " = " + value);
        const auto settings = NewOfKind(kind);
        const std::string before = GetPropText(*settings, name);
        TCapture capture;
        try {
          SetPropValue(*settings, name, std::string(value));
        } catch (const EConvertError&) {
          EXPECT_EQ(GetPropText(*settings, name), before);  // refused: nothing was taken
          continue;
        }
        const std::string read = GetPropText(*settings, name);
        const bool isDerived = std::find(derived.begin(), derived.end(), name) != derived.end();
        if (isDerived) {
          EXPECT_EQ(read, before);
        } else if (std::find(verbatim.begin(), verbatim.end(), name) != verbatim.end()) {
          EXPECT_EQ(read, value);
        } else if (capture.Warnings("Invalid value detected for ") == 0) {
          // Taken without a word: only as the value written (a number may be written anew).
          double written = 0, taken = 0;
          const bool sameNumber =
              TryStrToFloatFixed(value, written) && TryStrToFloatFixed(read, taken) && written == taken;
          EXPECT_TRUE(read == value || sameNumber) << read << "\n" << capture.All();
        }
      }
    }
  }
}

TEST(Settings, WarningNamesTheSettingTheRegionTheCropAndTheDekad) {
  TRegressionSettings r;
  r.SetNUTS_CODE(1203);
  r.SetSTAT_CROP_NO(4);
  r.SetDECADE(17);
  TCapture capture;
  r.SetBestModelSelection("-6");
  r.SetDisplayFilterSign("Maybe");
  r.SetDisplayFilterSignificance("Maybe");
  ASSERT_EQ(capture.Messages.size(), 3u);
  EXPECT_EQ(capture.Messages[0].first,
            "Invalid value detected for ModelSelection for area 1203, crop 4, dekad 17 - default assumed.");
  EXPECT_EQ(capture.Messages[0].second, umtWarning);
  EXPECT_EQ(capture.Warnings("IndicatorsWithWrongSign"), 1);
  EXPECT_EQ(capture.Warnings("TermsWithNoSignificance"), 1);
}

TEST(Settings, ScenarioAndMovingAverageNumbers) {
  TScenarioSettings s;
  s.SetMinPCompCount("x");
  s.SetMinSimYears("x");
  s.SetMinObs("x");
  s.SetCutOffD1("0.75");
  EXPECT_EQ(s.GetMinPCompCount(), "2");
  EXPECT_EQ(s.GetMinSimYears(), "2");
  EXPECT_EQ(s.GetMinObs(), "10");
  EXPECT_EQ(s.GetCutOffD1(), "0.75");
  EXPECT_THROW(s.SetMinExplVariance("much"), EConvertError);
  EXPECT_THROW(s.SetCutOffD1(""), EConvertError);

  TMovingAvgSettings m;
  m.SetWindowSize("2");
  m.SetMinNumYearsWithData("4");
  EXPECT_EQ(m.GetWindowSize(), "3");
  EXPECT_EQ(m.GetMinNumYearsWithData(), "4");
  EXPECT_THROW(m.SetMinNumWindows("five"), EConvertError);
  EXPECT_EQ(m.GetIncludedIndicators(), "");
  EXPECT_EQ(m.GetApproach(), "SimpleMovingAverage");
}

TEST(Settings, LongListsRefuseToBeRead) {
  TRegressionSettings r;
  std::string years;
  for (int y = 1940; y <= 2000; ++y) years += std::to_string(y) + ",";
  years += ",,";  // empty entries are passed over
  {
    TCapture capture;
    r.SetExcludedYears(years);
    EXPECT_EQ(capture.Warnings(), 0);
  }
  EXPECT_THROW(
      {
        try {
          r.GetExcludedYears();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Too many excluded years!");
          throw;
        }
      },
      std::runtime_error);
  std::string codes;
  for (int i = 0; i < 30; ++i) codes += (i ? ",INDICATOR_" : "INDICATOR_") + std::to_string(i);
  r.SetFreeIndicators(codes);
  r.SetForcedIndicators(codes);
  EXPECT_THROW(r.GetFreeIndicators(), std::runtime_error);
  EXPECT_THROW(r.GetForcedIndicators(), std::runtime_error);
  EXPECT_EQ(r.GetNumberOfFreeIndicators(), "30");
  EXPECT_EQ(r.GetNumberOfIndicators(), 60);
}

TEST(Settings, NumInclYearsIsDerivedFromThePeriodWhenNoNumberIsWritten) {
  TRegressionSettings r;
  r.SetStartYear("2000");
  r.SetEndYear("2010");
  r.SetExcludedYears("2003,2005");
  r.SetNumInclYears("?");
  EXPECT_EQ(r.GetNumInclYears(), "9");
  r.SetExcludedYears("1900");
  r.SetNumInclYears("?");
  EXPECT_EQ(r.GetNumInclYears(), "11");
  r.SetNumInclYears("7");
  EXPECT_EQ(r.GetNumInclYears(), "7");
  // A count that no period of sane years holds is derived as well.
  for (const char* count : {"-5", "100000", "2147483647"}) {
    r.SetNumInclYears(count);
    EXPECT_EQ(r.GetNumInclYears(), "11") << count;
  }
}

TEST(Settings, AssignCopiesTheBaseSettingsOnly) {
  TRegressionSettings source;
  source.SetRUN_ID(12);
  source.SetNUTS_CODE(5);
  source.SetSTAT_CROP_NO(2);
  source.SetDECADE(20);
  source.SetTARGET_YEAR(2020);
  source.SetStartYear("1995");
  source.SetEndYear("2019");
  source.SetExcludedYears("2003");
  source.SetTrendModelType("Quadratic");
  source.SetTimetrendSignificanceLevel("0.05");
  source.SetYearOffset("1980");
  source.SetTimestamp("20190101120000");
  source.SetDescription("best model");
  source.SetUsername("analyst");
  source.SetNumInclYears("24");
  source.SetFreeIndicators("RAIN,TAVG");
  source.IsComplete = true;

  TSettings target;
  target.Assign(source);
  EXPECT_EQ(target.GetRUN_ID(), 12);
  EXPECT_EQ(target.GetANALYSIS(), "R");
  EXPECT_EQ(target.GetTargetYear(), "2020");
  for (const char* name : {"NUTS_CODE", "STAT_CROP_NO", "DECADE", "StartYear", "EndYear",
                           "ExcludedYears", "TrendModelType", "TimetrendSignificanceLevel",
                           "YearOffset", "Timestamp", "Description", "Username", "NumInclYears"})
    EXPECT_EQ(GetPropText(target, name), GetPropText(source, name)) << name;
  EXPECT_FALSE(target.IsComplete);

  // The letter "N" of a plain source is not copied over a letter the target has; the years an
  // unset source has not been given stay unset, without a warning.
  TRegressionSettings regression;
  {
    TCapture capture;
    regression.Assign(TSettings());
    EXPECT_EQ(capture.Messages.size(), 0u) << capture.All();
  }
  EXPECT_EQ(regression.GetANALYSIS(), "R");
  for (const char* name : {"StartYear", "EndYear", "YearOffset", "NumInclYears"})
    EXPECT_EQ(GetPropText(regression, name), "0") << name;
  regression.SetANALYSIS("N");
  EXPECT_EQ(regression.GetANALYSIS(), "R");
  EXPECT_EQ(regression.GetFreeIndicators(), "");
  EXPECT_THROW(target.Assign(TNutsArea()), EInvalidCast);
}

TEST(Settings, RequiredObservationsDependOnTheForcedIndicators) {
  TRegressionSettings r;
  r.SetForcedIndicators("RAIN,TAVG");
  EXPECT_EQ(r.GetNumOfRequiredObs(), 5);
  EXPECT_EQ(TScenarioSettings().GetNumOfRequiredObs(), 4);
}

TEST(Settings, SortingByTimestampPutsTheOldestFirstAndAnUnreadableStampLast) {
  TFixedClock clock(2024, 6, 1);
  TAssociationList list;
  TRegressionSettings a, b, c;
  a.SetTimestamp("20190101120000");
  b.SetTimestamp("");
  c.SetTimestamp("20180101120000");
  list.add(&a);
  list.add(&b);
  list.add(&c);
  list.Sort(TSettingsComparison());
  EXPECT_EQ(list.getItem(1), &c);
  EXPECT_EQ(list.getItem(2), &a);
  EXPECT_EQ(list.getItem(3), &b);
  TNutsArea area;
  EXPECT_EQ(TSettingsComparison().compare(&a, &area), 0);
}

}  // namespace
