// The selection panel's query files on every database kind the tests reach (SQLite, the Access
// kind through ODBC, the Firebird test server): the rows and columns the panel reads.
#include <gtest/gtest.h>

#include <memory>

#include "DbTestSupport.h"
#include "framework/UEntities.h"
#include "framework/UPersistentObject.h"

using namespace dbtest;

namespace {

// Turns the kind into the last part of the test's name. GoogleTest accepts only letters, digits
// and underscores there, and the name must differ for each kind.
std::string KindName(const testing::TestParamInfo<TDbmsType>& aInfo) { return DbmsTypeName(aInfo.param); }

// Builds a query's parameter list from (name, value, type) triples. Values are passed as text even
// when the type says Integer. The caller owns the list; a temporary one passed with .get() lives
// until the end of the full expression, so it outlasts the broker call it is written in.
std::unique_ptr<TAggregationList> Params(std::vector<std::tuple<std::string, std::string, std::string>> aParams) {
  auto list = std::make_unique<TAggregationList>();
  for (const auto& [name, value, type] : aParams) list->add(new TSqlParameter(name, value, type));
  return list;
}

class PanelQueries : public testing::TestWithParam<TDbmsType> {
 protected:
  // The order matters: the fixture database is built in FFolder and described by FDb before
  // Activate makes a broker for it.
  void SetUp() override {
    if (GetParam() == TDbmsType::Firebird) REQUIRE_FIREBIRD();
    if (GetParam() == TDbmsType::Access) ConfigureOdbc();
    SetUpProgramFolder();
    FDb = BuildFixture(GetParam(), FFolder.Path());
    Broker = &Activate(FDb);
  }
  void TearDown() override {
    // The broker goes first, so that it no longer works on the database when the Firebird file is
    // removed.
    TDatabaseBroker::FreeInstance();
    std::error_code ec;
    // With ec the removal reports a failure instead of throwing, so a missing or locked file does
    // not fail the test.
    if (GetParam() == TDbmsType::Firebird) std::filesystem::remove(FDb.File, ec);
  }
  // Puts each area on one line, so that a single comparison checks row order, count and columns:
  // code 3, level 2, region KV11 and parent 2 give "3 Aalvik L2 KV11 <2>". An area without a
  // parent ends in "<>".
  std::vector<std::string> Names(const TAggregationList& aAreas) {
    std::vector<std::string> names;
    // The list counts from 1, so the last index is size() itself.
    for (int i = 1; i <= aAreas.size(); ++i) {
      const auto* a = aAreas.getItemAs<TNutsArea>(i);
      names.push_back(std::to_string(a->GetNutsCode()) + " " + a->GetNutsName() + " L" +
                      std::to_string(a->GetNutsLevel()) + " " + a->GetRegCode() + " <" + a->GetParentCode() + ">");
    }
    return names;
  }
  TTempFolder FFolder;
  TFixtureDb FDb;
  // Not owned: points at the broker Activate returned and must not be used after FreeInstance in
  // TearDown.
  TDatabaseBroker* Broker = nullptr;
};

TEST_P(PanelQueries, AreasCropsAndCalendar) {
  // A bare nullptr would not say which parameter type is meant; the cast names it. This query
  // takes no parameters.
  const auto countries = Broker->GetObjects(TNutsArea::ClassType(), ".\\Queries\\Countries.sql",
                                            static_cast<const TIndexedCollection*>(nullptr));
  EXPECT_EQ(Names(*countries), std::vector<std::string>{"1 Korvana L0 KV <>"});
  const auto children = Broker->GetObjects(TNutsArea::ClassType(), ".\\Queries\\LowerNutsareas.sql",
                                           Params({{"ParentNuts", "2", "Integer"}, {"NutsLevel", "2", "Integer"}}).get());
  // The parent is named by its number, so that a remembered area can be reached from the top.
  EXPECT_EQ(Names(*children), std::vector<std::string>{"3 Aalvik L2 KV11 <2>"});
  // Same parent, but level 3: no match gives an empty list, not a null pointer, whereas GetObject
  // below returns null.
  const auto none = Broker->GetObjects(TNutsArea::ClassType(), ".\\Queries\\LowerNutsareas.sql",
                                       Params({{"ParentNuts", "2", "Integer"}, {"NutsLevel", "3", "Integer"}}).get());
  EXPECT_EQ(none->size(), 0);
  // The areas beside an area, as the settings duplicator offers them (its comment's second line
  // is part of the statement the ODBC driver reads).
  const auto siblings = Broker->GetObjects(TNutsArea::ClassType(), ".\\Queries\\NutsAreas.sql",
                                           Params({{"NutsCode", "3", "Integer"}, {"NutsLevel", "2", "Integer"}}).get());
  EXPECT_EQ(Names(*siblings), std::vector<std::string>{"3 Aalvik L2 KV11 <2>"});
  auto one = Broker->GetObject(TNutsArea::ClassType(), ".\\Queries\\Nutsarea.sql",
                               Params({{"NutsCode", "3", "Integer"}}).get());
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(dynamic_cast<TNutsArea&>(*one).GetParentCode(), "2");
  // Area 1 is the country at the top, so its parent code reads as empty text.
  one = Broker->GetObject(TNutsArea::ClassType(), ".\\Queries\\Nutsarea.sql", Params({{"NutsCode", "1", "Integer"}}).get());
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(dynamic_cast<TNutsArea&>(*one).GetParentCode(), "");
  EXPECT_EQ(Broker->GetObject(TNutsArea::ClassType(), ".\\Queries\\Nutsarea.sql", Params({{"NutsCode", "99", "Integer"}}).get()),
            nullptr);

  const auto crops = Broker->GetObjects(TStatCrop::ClassType(), ".\\Queries\\StatCrops.sql",
                                        Params({{"NutsCode", "3", "Integer"}}).get());
  ASSERT_EQ(crops->size(), 1);  // only the crop with statistics there, once
  EXPECT_EQ(crops->getItemAs<TStatCrop>(1)->GetStatCropName(), "Soft wheat");
  EXPECT_EQ(Broker->GetObjects(TStatCrop::ClassType(), ".\\Queries\\StatCrops.sql",
                               Params({{"NutsCode", "1", "Integer"}}).get())->size(), 0);

  // Here both keys are passed as String, unlike the Integer parameters of the queries above.
  const auto calendar = Broker->GetObject(TCropCalendar::ClassType(), ".\\Queries\\CropCalendar.sql",
                                          Params({{"NutsCode", "3", "String"}, {"StatCropNo", "1", "String"}}).get());
  ASSERT_NE(calendar, nullptr);
  const auto& c = dynamic_cast<const TCropCalendar&>(*calendar);
  EXPECT_EQ(std::vector<int>({c.GetSowing(), c.GetFlowering(), c.GetMaturity()}), std::vector<int>({29, 15, 20}));
  // Crop 2 has no calendar in area 3, so the result is null.
  EXPECT_EQ(Broker->GetObject(TCropCalendar::ClassType(), ".\\Queries\\CropCalendar.sql",
                              Params({{"NutsCode", "3", "String"}, {"StatCropNo", "2", "String"}}).get()),
            nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PanelQueries, testing::Values(TDbmsType::Sqlite, TDbmsType::Access, TDbmsType::Firebird),
                         KindName);

}  // namespace
