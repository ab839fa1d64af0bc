// Filling objects from result rows by name and by position, the column names of a SELECT list,
// objects turned into SQL parameters, and the fixed number format.

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include <stdexcept>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"

namespace {

// Two small class families, each with a registered property table, feed the tests. Values enter an
// object from a row by column name or by position, or one at a time through SetPropValue, and
// leave it as SQL parameters or as text. The order in which a table is built is the order the
// tests see in lists and parameters. Each test builds its own objects; the message box handler and
// the locale belong to the whole process, so the tests that change them set them back.
enum TColour { clRed, clGreen };

// A base class and a derived one with one property of every kind.
class TSampleBase : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TSampleBase)
 public:
  int Year = 0;
};

class TSample : public TSampleBase {
  KORVANA_PERSISTENT_CLASS(TSample)
 public:
  std::int8_t Rank = 0;
  double Share = 0;
  std::string Code;
  TColour Colour = clRed;
  TSQLTimeStamp Stamp;
  std::string Guarded;  // its writer refuses "bad" with an error that is no conversion error
};

// The table is a local static, so it is built on the first call and only once. Building it calls
// the parent's ClassProperties first, which means the parent's table exists before entries are
// added to it.
const TPropertyTable& TSampleBase::ClassProperties() {
  static const TPropertyTable t = TPropertyTableBuilder<TSampleBase>(TPersistentObject::ClassProperties())
      .Integer("Year", &TSampleBase::Year, &TSampleBase::Year)
      .Build();
  return t;
}

// The builder calls run in property order, and the inherited Year comes before them. The texts
// given for the enumeration follow the numeric order of TColour: position 0 is clRed and position
// 1 is clGreen, so a new colour has to be added at the same place in both.
const TPropertyTable& TSample::ClassProperties() {
  static const TPropertyTable t = TPropertyTableBuilder<TSample>(TSampleBase::ClassProperties())
      .SmallInt("Rank", &TSample::Rank, &TSample::Rank)
      .Float("Share", &TSample::Share, &TSample::Share)
      .String("Code", &TSample::Code, &TSample::Code)
      .Enumeration<TColour>("Colour", "TColour", {"clRed", "clGreen"}, &TSample::Colour, &TSample::Colour)
      .Record("Stamp", "TSQLTimeStamp", &TSample::Stamp, &TSample::Stamp)
      .String("Guarded", &TSample::Guarded,
              [](TSample& s, const std::string& v) {
                // The type matters here: an EConvertError would look like a value that does not
                // fit, and the fill would skip it.
                if (v == "bad") throw std::logic_error("Guarded refuses bad");
                s.Guarded = v;
              })
      .Build();
  return t;
}

// Like TSample without the record property, so that it turns into parameters.
class TPlain : public TSampleBase {
  KORVANA_PERSISTENT_CLASS(TPlain)
 public:
  double Share = 0;
  TColour Colour = clRed;
};

// Year, Share and Colour end up as properties 1, 2 and 3, and the parameter tests address them by
// these numbers.
const TPropertyTable& TPlain::ClassProperties() {
  static const TPropertyTable t = TPropertyTableBuilder<TPlain>(TSampleBase::ClassProperties())
      .Float("Share", &TPlain::Share, &TPlain::Share)
      .Enumeration<TColour>("Colour", "TColour", {"clRed", "clGreen"}, &TPlain::Colour, &TPlain::Colour)
      .Build();
  return t;
}

// A value-initialised field stands for a database null in the rows below.
const TFieldValue Null{};

TEST(PersistentObjectTest, ClassReferenceCreatesObjectsAndListsPropertiesBaseFirst) {
  const TPersistentObjectClass& cls = TSample::ClassType();
  EXPECT_EQ(cls.ClassName(), "TSample");
  auto object = cls.Create();
  EXPECT_NE(dynamic_cast<TSample*>(object.get()), nullptr);
  std::vector<std::string> names;
  for (const auto& p : object->Properties()) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Year", "Rank", "Share", "Code", "Colour", "Stamp", "Guarded"}));
  EXPECT_EQ(object->ToString(), "TSample");
  EXPECT_TRUE(TSampleBase::ClassType().IsInstance(*object)) << "a derived object is of its base class";
  // The relation holds in one direction only: a plain base object is no instance of the derived
  // class.
  EXPECT_FALSE(cls.IsInstance(TSampleBase()));
  // Compared by address, since the object must return the very class reference that ClassType
  // hands out, not an equal copy.
  EXPECT_EQ(&object->GetClass(), &cls);
}

// A common base class is not enough for an assignment, even though both objects have Year. The
// message names the source first and the target second.
TEST(PersistentObjectTest, BaseAssignRaisesTheConversionError) {
  TSample target;
  TPlain source;
  EXPECT_EQ(ErrorOf<EConvertError>([&] { target.Assign(source); }),
            "Cannot assign a TPlain to a TSample");
}

TEST(LoadObjectFromDataSetTest, FillsByNameWithoutRegardToCaseAndSkipsNulls) {
  TSample s;
  // The start value differs from the default 0, so a null written as zero would be noticed.
  s.Share = 7.5;
  // Names and values pair up by index. Unrelated has no property and is passed over without an
  // error, because other columns were filled.
  TDataRow row{{"YEAR", "share", "code", "COLOUR", "Unrelated"},
               {2019LL, Null, std::string("W"), std::string("clGreen"), 1LL}};
  LoadObjectFromDataSet(s, row);
  EXPECT_EQ(s.Year, 2019);
  EXPECT_EQ(s.Share, 7.5) << "a null column leaves the property as it was";
  EXPECT_EQ(s.Code, "W");
  EXPECT_EQ(s.Colour, clGreen);
}

TEST(LoadObjectFromDataSetTest, RaisesWhenNothingCouldBeFilled) {
  TSample s;
  // The lambda checks the exact text as well as the type. An exception of another type is not
  // caught here and fails the test.
  const auto expectUndetected = [&](const TDataRow& row, const char* why) {
    try {
      LoadObjectFromDataSet(s, row);
      ADD_FAILURE() << why;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Unable to detect fields in dataset") << why;
    }
  };
  expectUndetected({{"Year", "Code"}, {Null, Null}}, "every matching column null");
  expectUndetected({{"Other"}, {1LL}}, "no column matches");
  // Both columns have a property of their name, yet neither counts: "abc" is no whole number, and
  // a record property is not filled from a row even when the value has its type.
  expectUndetected({{"Year", "Stamp"}, {std::string("abc"), TSQLTimeStamp{2019, 1, 1}}},
                   "a value that does not convert and a record column count as not filled");
  // One filled column is enough, so the null in Year raises nothing.
  EXPECT_NO_THROW(LoadObjectFromDataSet(s, {{"Year", "Code"}, {Null, std::string("X")}}));

  // With no properties there is nothing that could have been filled, so the error for an empty
  // fill does not apply.
  TPersistentObject withoutProperties;
  EXPECT_NO_THROW(LoadObjectFromDataSet(withoutProperties, {{"Year"}, {1LL}}));
}

TEST(LoadObjectFromDataSetTest, ConversionErrorsAreSkippedOtherErrorsEndTheFill) {
  TSample s;
  s.Year = 1;
  s.Rank = 3;
  // The two bad columns come before the good one, which shows that the fill goes on after a
  // conversion error. An 8-bit signed property ends at 127, so 300 is refused rather than cut down
  // to 44.
  LoadObjectFromDataSet(s, {{"Year", "Rank", "Code"}, {std::string("n/a"), 300LL, std::string("ok")}});
  EXPECT_EQ(s.Year, 1);
  EXPECT_EQ(s.Rank, 3) << "300 does not fit an 8-bit property";
  EXPECT_EQ(s.Code, "ok");
  // The writer throws std::logic_error, which is not a std::runtime_error, so the loader has to
  // end the fill with an exception of its own type instead of letting the original through.
  EXPECT_THROW(LoadObjectFromDataSet(s, {{"Guarded"}, {std::string("bad")}}), std::runtime_error);
}

TEST(LoadObjectFromFieldListTest, FillsByPositionAndConvertsNumericTexts) {
  struct Case {
    const char* why;
    TFieldValue field;
    int year;
    std::string code;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Rounding halves upwards
  // would turn the first into 3.
  const Case cases[] = {
      {"a half rounds down to the even 2", std::string("2.5"), 2, ""},
      {"a half rounds up to the even 4", std::string("3.5"), 4, ""},
      {"a float field rounds the same way", 2.5, 2, ""},
      {"a whole-number field as it is", 2019LL, 2019, ""},
      {"a text that is no number leaves a whole-number property alone", std::string("n/a"), -1, ""},
  };
  TStringList names;
  names.SetCommaText("Year,Code");
  for (const auto& c : cases) {
    TSample s;
    // No numeric case yields -1, so finding it afterwards proves that the property was not
    // written.
    s.Year = -1;
    LoadObjectFromFieldList(s, {c.field, Null}, names);
    EXPECT_EQ(s.Year, c.year) << c.why;
  }
  // A text that reads as a number is rewritten in the general number form even for a string
  // property, so "0012" loses its leading zeros and "2.50" its last one. The sum 0.1 + 0.2 is
  // slightly above 0.3 in binary and becomes "0.3" at 15 digits.
  const std::pair<TFieldValue, std::string> texts[] = {
      {std::string("12"), "12"}, {std::string("0012"), "12"}, {std::string("2.50"), "2.5"},
      {std::string("Wheat"), "Wheat"}, {0.1 + 0.2, "0.3"}};
  for (const auto& [field, expected] : texts) {
    TSample s;
    LoadObjectFromFieldList(s, {Null, field}, names);
    EXPECT_EQ(s.Code, expected);
  }
}

TEST(LoadObjectFromFieldListTest, SkipsAbsentNamesNullsAndMissingFields) {
  TSample s;
  s.Year = 5;
  TStringList names;
  // Field 1 meets Other, which is no property; the null meets year, and "C" meets Code.
  names.SetCommaText("Other,year,Code,Share");
  LoadObjectFromFieldList(s, {1LL, Null, std::string("C")}, names);  // Share has no field
  EXPECT_EQ(s.Year, 5);
  EXPECT_EQ(s.Code, "C");
  EXPECT_EQ(s.Share, 0);
  TSample untouched;
  // Filling by position differs here from filling by name, which raises when nothing was filled.
  EXPECT_NO_THROW(LoadObjectFromFieldList(untouched, {}, names)) << "never raises for an empty fill";
}

TEST(GetSelectColumnNamesTest, TakesAliasesQualifiedNamesAndWholeItems) {
  struct Case {
    const char* why;
    const char* sql;
    std::vector<std::string> names;
  };
  // Only AS separates an alias, in either case, whereas SELECT and FROM must be upper case. In the
  // third statement the list is cut where FROM_YEAR begins; the comma before it remains and leaves
  // an empty second name.
  const Case cases[] = {
      {"alias, qualified column, bare alias kept whole",
       "SELECT r.NUTS_CODE AS NutsCode, r.NAME, count(*) NumYears FROM REGION r",
       {"NutsCode", "NAME", "count(*) NumYears"}},
      {"quoted alias loses its quotes", "SELECT a.x as \"Year\" FROM t", {"Year"}},
      {"the list ends at the first FROM, also inside a name",
       "SELECT IndicatorCode, FROM_YEAR FROM t", {"IndicatorCode", ""}},
      {"lower-case keywords are not found", "select a from t", {}},
  };
  for (const auto& c : cases) {
    TStringList names;
    GetSelectColumnNames(c.sql, &names);
    EXPECT_EQ(names.ToVector(), c.names) << c.why;
  }
}

TEST(GetSelectColumnNamesTest, MissingListIsReportedInAnErrorBoxNotRaised) {
  std::vector<std::string> boxes;
  SetMessageBoxHandler([&](const std::string& t, TUserMessageType k) {
    if (k == umtError) boxes.push_back(t);
  });
  EXPECT_NO_THROW(GetSelectColumnNames("SELECT a FROM t", nullptr));
  // The handler refers to the local vector, so it has to be removed before the test returns.
  SetMessageBoxHandler(nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Input argument of type TStrings not initialised!"}));
}

TEST(ObjectToParamListTest, ParametersFollowThePropertyOrderWithTheirDatatypes) {
  TPlain p;
  p.Year = 2019;
  p.Share = 0.5;
  p.Colour = clGreen;
  auto params = ObjectToParamList(p);
  ASSERT_EQ(params->size(), 3);
  // Items are counted from 1, so param(1) is the first property.
  const auto param = [&](int i) { return params->getItemAs<TSqlParameter>(i); };
  EXPECT_EQ(param(1)->GetName(), "Year");
  EXPECT_EQ(param(1)->GetValue(), "2019");
  EXPECT_EQ(param(1)->GetDatatype(), "Integer");
  EXPECT_EQ(param(2)->GetValue(), "0.5");
  EXPECT_EQ(param(2)->GetDatatype(), "Float");
  EXPECT_EQ(param(3)->GetValue(), "clGreen");
  EXPECT_EQ(param(3)->GetDatatype(), "String");
  // An object without properties still gives a list, an empty one.
  EXPECT_EQ(ObjectToParamList(TPersistentObject())->size(), 0);
}

// One record property makes the whole conversion fail, although the properties before it could be
// turned into parameters.
TEST(ObjectToParamListTest, RecordPropertyHasNoParameterForm) {
  TSample s;
  EXPECT_EQ(ErrorOf<std::runtime_error>([&] { ObjectToParamList(s); }),
            "Invalid property type: TSQLTimeStamp");
}

TEST(FixedNumberFormatTest, GeneralFormIsShortWithPointAndAtMost15Digits) {
  // The exponent form begins below 0.0001 and at 1e15, the first value with 16 digits before the
  // point. The exponent carries neither a plus sign nor leading zeros, and 2/3 is rounded in its
  // fifteenth digit.
  const std::pair<double, const char*> cases[] = {
      {0.5, "0.5"}, {5, "5"}, {0.00001, "1E-5"}, {0.0001, "0.0001"}, {-2.75, "-2.75"},
      {1.5e20, "1.5E20"}, {123456789012345.0, "123456789012345"}, {1e15, "1E15"},
      {0.1 + 0.2, "0.3"}, {-99999999999.0, "-99999999999"}, {2.0 / 3.0, "0.666666666666667"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FloatToStrGeneral(value), text);
}

TEST(FixedNumberFormatTest, ReadsOnlyPlainNumbers) {
  double v = 0;
  // Blanks around the number and a leading plus sign are accepted.
  EXPECT_TRUE(TryStrToFloatFixed(" 2.5 ", v));
  EXPECT_EQ(v, 2.5);
  EXPECT_TRUE(TryStrToFloatFixed("+1e3", v));
  EXPECT_EQ(v, 1000);
  // The whole text has to be a decimal number. The C function strtod would accept inf, nan and
  // 0x10, and would stop quietly after the 12 of "12abc".
  for (const char* bad : {"", "2,5", "inf", "nan", "0x10", "1.2.3", "12abc", "+-1", "+"})
    EXPECT_FALSE(TryStrToFloatFixed(bad, v)) << bad;
}

// The suite also runs under a comma-decimal locale; this makes that locale the process's own.
TEST(FixedNumberFormatTest, CommaLocaleChangesNoNumberText) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string saved = old ? old : "C";
  // A failed setlocale changes nothing, so skipping here needs no clean-up.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  std::locale::global(std::locale("de_DE.UTF-8"));
  TPlain p;
  // In German notation this value would have a decimal comma and could gain a grouping point, as
  // in "1.234,5".
  p.Share = 1234.5;
  const std::string text = ObjectToParamList(p)->getItemAs<TSqlParameter>(2)->GetValue();
  double back = 0;
  const bool read = TryStrToFloatFixed("0.25", back);
  // The order matters: setting the global C++ locale to the classic one also sets the C locale to
  // "C", so the saved C locale has to be put back after it. The comparisons wait until both are
  // restored.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, "1234.5");
  EXPECT_TRUE(read);
  EXPECT_EQ(back, 0.25);
}

// Text becomes a float, a float becomes text, and a whole number selects an enumeration member by
// its position.
TEST(PropertyAccessTest, ReadsAndWritesByNameWithConversions) {
  TSample s;
  SetPropValue(s, "share", std::string("0.25"));
  SetPropValue(s, "Code", 12.0);
  SetPropValue(s, "Colour", 1LL);
  EXPECT_EQ(s.Share, 0.25);
  EXPECT_EQ(s.Code, "12");
  EXPECT_EQ(GetPropText(s, "COLOUR"), "clGreen");
  // The positions are 0 and 1, so 2 lies just past the end and is refused instead of being stored.
  EXPECT_THROW(SetPropValue(s, "Colour", 2LL), EVariantError);
  EXPECT_THROW(SetPropValue(s, "Nope", 1LL), EPropertyError);
}

}  // namespace
