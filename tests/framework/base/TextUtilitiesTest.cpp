/*
 * Pins the exact output and the refusals of the text helpers: fixed-point formatting, splitting a
 * line into words, integer lists with their SQL and text forms, index sorting and copying part of
 * a string. The parser tests set separators and quote character first, then hand over a line and
 * read the words by index. The list tests build their input through small local helpers. Positions
 * count from 0 in the parser and the integer list, but from 1 in CopyFromTo.
 */
#include "framework/UTextUtilities.h"
#include "framework/UFixedFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Sets the line first, because Count and GetWord refer to the line set last. The parser comes in
// by reference, so the settings the caller made beforehand apply.
std::vector<std::string> Words(TLineParse& aParser, const std::string& aLine) {
  aParser.SetLine(aLine);
  std::vector<std::string> words;
  for (int i = 0; i < aParser.Count(); ++i) words.push_back(aParser.GetWord(i));
  return words;
}

TIntegerList ListOf(std::initializer_list<int> aValues) {
  TIntegerList list;
  for (int v : aValues) list.Add(v);
  return list;
}

// Holds 1 to aCount, so the last value equals the count; the SQL test uses that to predict how the
// text ends.
TIntegerList Range(int aCount) {
  TIntegerList list;
  for (int i = 1; i <= aCount; ++i) list.Add(i);
  return list;
}

}  // namespace

// A shown number that rounds to zero carries no sign; every other keeps its own.
TEST(FixedFormatTest, ShownZeroHasNoSign) {
  // The sign depends on the rounded text, not on the value: -0.0004 at three decimals becomes
  // 0.000, while -0.0006 becomes -0.001. Width 7 still yields seven characters after the sign is
  // gone, and width 0 adds no padding.
  const struct {
    double Value;
    int Width, Precision;
    const char* Expected;
  } cases[] = {
      {-0.0004, 0, 3, "0.000"},  {-0.0004, 7, 3, "  0.000"}, {-0.0, 0, 1, "0.0"},
      {-0.0006, 0, 3, "-0.001"}, {-10.0004, 0, 3, "-10.000"}, {0.0004, 0, 3, "0.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixedShown(c.Value, c.Width, c.Precision), c.Expected) << c.Value;
  EXPECT_EQ(FormatFixed(-0.0004, 0, 3), "-0.000") << "files keep what printf writes";
}

TEST(LineParseTest, SplitsAtSeparatorsOutsideQuotes) {
  using W = std::vector<std::string>;
  struct Row {
    const char* why;
    std::string line;
    bool separateRepetitive;
    W words;
  };
  // By default only a field without a single character is dropped. A field of blanks or a lone
  // quote has characters when that is decided and becomes empty later, by trimming or unquoting,
  // so it stays as an empty word.
  const Row rows[] = {
      {"empty fields dropped by default", "a,,b", false, {"a", "b"}},
      {"empty fields kept on request", "a,,b", true, {"a", "", "b"}},
      {"separator inside quotes does not split", "1,\"x, y\",3", false, {"1", "x, y", "3"}},
      {"blanks only: one empty word", "   ", false, {""}},
      {"empty line: no word", "", false, {}},
      {"empty line kept: one empty word", "", true, {""}},
      {"words trimmed, one quote off each end", " \"a\" , b\t", false, {"a", "b"}},
      {"inner and doubled quotes stay", "\"say \"\"hi\"\"\",x", false, {"say \"\"hi\"\"", "x"}},
      {"quoted separator alone", "\",\"", false, {","}},
      {"lone quote becomes empty", "\"", false, {""}},
      {"trailing separator kept as empty word", "a,b,", true, {"a", "b", ""}},
      {"unclosed quote swallows the rest", "a,\"b,c", false, {"a", "b,c"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // A new parser for each row keeps the setting of one row from reaching the next.
    TLineParse parser;
    parser.SetSeparateRepetitive(row.separateRepetitive);
    EXPECT_EQ(Words(parser, row.line), row.words);
  }
}

TEST(LineParseTest, OtherSeparatorsAndQuoteCharacter) {
  TLineParse parser;
  parser.SetSeparators(";|");
  parser.SetQuoteChar("'");
  // SetSeparators replaces the old set, so the comma in "d,e" is now ordinary text, and the |
  // between the single quotes does not split.
  EXPECT_EQ(Words(parser, "a;'b|c'|d,e"), (std::vector<std::string>{"a", "b|c", "d,e"}));
}

TEST(LineParseTest, RefusesSettingsThatBreakTheSplitting) {
  TLineParse parser;
  // The quote character must be exactly one character and not a separator. The same rule is
  // enforced from the other side: separators may be neither empty nor contain the quote character.
  EXPECT_THROW(parser.SetQuoteChar("''"), EAssertionFailed);
  EXPECT_THROW(parser.SetQuoteChar(""), EAssertionFailed);
  EXPECT_THROW(parser.SetQuoteChar(","), EAssertionFailed);
  EXPECT_THROW(parser.SetSeparators(""), EAssertionFailed);
  EXPECT_THROW(parser.SetSeparators(",\""), EAssertionFailed);
  parser.SetLine("a,b");
  // "a,b" gives words 0 and 1, so 2 is the first index past the end.
  EXPECT_THROW(parser.GetWord(2), EAssertionFailed);
  EXPECT_THROW(parser.GetWord(-1), EAssertionFailed);
}

TEST(IntegerListTest, SQLInCutsGroupsOf200) {
  // An empty list gives empty text rather than a condition that matches nothing, so a caller has
  // to handle that case before building a WHERE clause.
  EXPECT_EQ(TIntegerList().SQLIn("ID"), "");
  EXPECT_EQ(ListOf({4, 7, 9}).SQLIn("ID"), "(ID IN (4,7,9))");

  struct Row {
    int count;
    int groups;
  };
  // The counts sit on both sides of each limit: 200 and 400 must fill their last group without
  // opening an empty one, and 201 and 401 must open one for a single value.
  for (const Row row : {Row{1, 1}, Row{200, 1}, Row{201, 2}, Row{400, 2}, Row{401, 3}}) {
    SCOPED_TRACE(row.count);
    const std::string text = Range(row.count).SQLIn("ID");
    int groups = 0;
    for (auto p = text.find("ID IN ("); p != std::string::npos; p = text.find("ID IN (", p + 1)) ++groups;
    EXPECT_EQ(groups, row.groups);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(text.rfind(row.count == 1 ? "(ID IN (1))" : "(ID IN (1,2,", 0), 0u);
    // Takes the digits of the last value plus two brackets; for 201 these are the last five
    // characters, "201))".
    EXPECT_EQ(text.substr(text.size() - 2 - std::to_string(row.count).size()),
              std::to_string(row.count) + "))");
  }
  const std::string two = Range(201).SQLIn("ID");
  // The groups are joined by OR with no bracket around the whole, so a caller that adds an AND
  // condition must supply the outer bracket.
  EXPECT_NE(two.find(",200)) OR (ID IN (201))"), std::string::npos);
  EXPECT_THROW(Range(1).SQLIn("  "), EAssertionFailed);
}

TEST(IntegerListTest, TextFormatsEachValue) {
  EXPECT_EQ(ListOf({1, 2}).Text("; ", "%.2d"), "01; 02");
  EXPECT_EQ(ListOf({1, 2, 3}).Text("", "%d"), "123");
  EXPECT_EQ(TIntegerList().Text(",", "%d"), "");
  // %% prints a percent sign and does not count as a second placeholder.
  EXPECT_EQ(ListOf({5}).Text(",", "[%3d%%]"), "[  5%]");
  // Formats that would read a missing or wrong argument are refused.
  for (const char* bad : {" ", "%s", "%d-%d", "no placeholder", "%f", "%n"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ListOf({1}).Text(",", bad), EAssertionFailed);
  }
}

TEST(IntegerListTest, IndexErrorsAndRemoveLast) {
  TIntegerList list;
  try {
    list.RemoveLast();
    FAIL() << "no error";
  } catch (const EIntegerListError& e) {
    EXPECT_STREQ(e.what(), "TIntegerList.Remove : Cannot remove anymore.");
  }
  // The refused removal leaves the count at 0, so the next Add lands at position 0.
  EXPECT_EQ(list.Count(), 0);
  list.Add(8);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0), 8);
  list.Replace(0, 9);
  EXPECT_EQ(list.IndexOf(9), 0);
  // Positions start at 0 here, so -1 stands for an absent value.
  EXPECT_EQ(list.IndexOf(8), -1);
  try {
    list.Items(1);
    FAIL() << "no error";
  } catch (const EIntegerListError& e) {
    EXPECT_STREQ(e.what(), "TIntegerList.Items : Internal error.");
  }
  try {
    list.Replace(-1, 0);
    FAIL() << "no error";
  } catch (const EIntegerListError& e) {
    EXPECT_STREQ(e.what(), "TIntegerList.Replace : Internal error.");
  }
}

TEST(IntegerListTest, SortOrdersAscending) {
  TIntegerList list = ListOf({3, 1, 2, 1});
  list.Sort();
  EXPECT_EQ(list.GetArray(), (T1DIntegerArray{1, 1, 2, 3}));

  // Against std::sort over sizes that exercise every branch of the heap.
  std::mt19937 random(7);
  // The fixed seed makes every run sort the same values.
  for (int size : {0, 1, 2, 3, 4, 5, 16, 17, 100}) {
    SCOPED_TRACE(size);
    TIntegerList values;
    T1DIntegerArray expected;
    for (int i = 0; i < size; ++i) {
      // The cast comes before the subtraction because the generator returns an unsigned number.
      // The values run from -5 to 4, just ten of them, so the sizes above 10 are certain to
      // contain duplicates.
      const int v = static_cast<int>(random() % 10) - 5;
      values.Add(v);
      expected.push_back(v);
    }
    values.Sort();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values.GetArray(), expected);
  }
}

TEST(IntegerListTest, CloneAppendsOrReplaces) {
  const TIntegerList source = ListOf({1, 2});
  std::unique_ptr<TIntegerList> target;
  // The target is still null here; Clone creates the list. Later calls reuse it, and the flag
  // decides whether the old values are dropped first.
  source.Clone(target, false);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->GetArray(), (T1DIntegerArray{1, 2}));
  source.Clone(target, false);
  EXPECT_EQ(target->GetArray(), (T1DIntegerArray{1, 2, 1, 2}));
  source.Clone(target, true);
  EXPECT_EQ(target->GetArray(), (T1DIntegerArray{1, 2}));
}

TEST(IndexSortTest, LeavesValuesAndChecksBounds) {
  const std::vector<std::int32_t> values{5, -1, 3};
  std::vector<int> index(3);
  // Both bounds are last positions, not lengths: 2 for three elements. The result lists positions
  // in ascending order of value: -1 at 1, 3 at 2, 5 at 0.
  IndexSort(values, 2, index, 2);
  EXPECT_EQ(index, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(values, (std::vector<std::int32_t>{5, -1, 3}));
  EXPECT_THROW(IndexSort(values, 2, index, 1), EAssertionFailed);
  EXPECT_THROW(IndexSort(values, 3, index, 3), EAssertionFailed);
}

TEST(CopyFromToTest, CopiesInclusiveRangeAndAssertsBounds) {
  EXPECT_EQ(CopyFromTo("abcdef", 2, 4), "bcd");
  EXPECT_EQ(CopyFromTo("abcdef", 6, 6), "f");
  struct Row {
    const char* text;
    int from, to;
  };
  // The rows cover empty text, a start before 1, an end past the text, an end before the start and
  // a start past the text. No pair of bounds can ask for an empty piece.
  for (const Row row : {Row{"", 1, 1}, Row{"abc", 0, 2}, Row{"abc", 1, 4}, Row{"abc", 3, 2}, Row{"abc", 4, 4}}) {
    SCOPED_TRACE(std::string(row.text) + " " + std::to_string(row.from) + ".." + std::to_string(row.to));
    EXPECT_THROW(CopyFromTo(row.text, row.from, row.to), EAssertionFailed);
  }
}
