// Owning versus referring lists, positions, constraints, the exchange sort and the string list
// that comma lists and name=value lists travel in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/UCollection.h"

namespace {

// An item that counts the live instances, so a test sees exactly what a list freed.
class TCounted : public TObject {
 public:
  // Live is shared by all instances, so the count covers items on the stack as well as those a
  // list holds. Expected values in the tests include both.
  explicit TCounted(std::string aName = "", int aKey = 0) : Name(std::move(aName)), Key(aKey) { ++Live; }
  ~TCounted() override { --Live; }
  std::string Name;
  int Key;
  static int Live;
};
int TCounted::Live = 0;

class TByKey : public TComparison {
 public:
  // The result is negative when a belongs before b. The difference of the keys serves as long as
  // they are small; keys near the limits of int could overflow.
  int compare(TObject* a, TObject* b) const override {
    ++Calls;
    return static_cast<TCounted*>(a)->Key - static_cast<TCounted*>(b)->Key;
  }
  // Mutable because compare is const and still has to count. The count reaches the test because
  // Sort works on the caller's object, not on a copy.
  mutable int Calls = 0;
};

class TKeyBelow : public TPredicate {
 public:
  explicit TKeyBelow(int aLimit) : Limit(aLimit) {}
  // The cast is unchecked, so this predicate fits only lists that hold nothing but TCounted items.
  bool evaluate(TObject* o) const override { return static_cast<TCounted*>(o)->Key < Limit; }
  int Limit;
};

// Positions run from 1 up to and including size().
std::vector<std::string> Names(const TIndexedCollection& aList) {
  std::vector<std::string> names;
  for (int i = 1; i <= aList.size(); ++i) names.push_back(aList.getItemAs<TCounted>(i)->Name);
  return names;
}

class CollectionTest : public ::testing::Test {
 protected:
  // Starts from zero so that a miscount in one test does not carry into the next.
  void SetUp() override { TCounted::Live = 0; }
  // Runs after the test body has returned, when its local items and lists are already destroyed. A
  // count above zero means a leak, one below zero a second destruction.
  void TearDown() override { EXPECT_EQ(TCounted::Live, 0) << "an item leaked or was freed twice"; }
};

TEST_F(CollectionTest, EmptyListHasFirstIndexOneAndLastIndexZero) {
  TAggregationList list;
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.getFirstIndex(), 1);
  // A last index of 0 below a first index of 1 makes a loop from first to last run zero times, so
  // an empty list needs no special case.
  EXPECT_EQ(list.getLastIndex(), 0);
  EXPECT_TRUE(list.createIterator()->done());
  list.Sort(TByKey());
  TCounted absent;
  // Positions start at 1, so 0 means absent.
  EXPECT_EQ(list.indexOf(&absent), 0);
  EXPECT_FALSE(list.includes(&absent));
}

TEST_F(CollectionTest, ReferringListNeverFreesItsItems) {
  TCounted a("a"), b("b");
  {
    // The list lives in an inner block so that it is destroyed before a and b. They are stack
    // objects, which a list must not free.
    TAssociationList refs;
    refs.add(&a);
    refs.add(&b);
    // The same item may be held twice. Removing a then takes position 1 and leaves b followed by
    // the second a.
    refs.add(&a);
    refs.remove(&a);  // only the first occurrence
    EXPECT_EQ(Names(refs), (std::vector<std::string>{"b", "a"}));
    TCounted absent("x");
    refs.remove(&absent);  // absent: nothing changes
    EXPECT_EQ(refs.size(), 2);
    refs.removeAll();
    // Three are alive: a, b and absent. After the block absent is gone and two remain.
    EXPECT_EQ(TCounted::Live, 3);
    refs.add(&a);
  }  // destroyed while holding a
  EXPECT_EQ(TCounted::Live, 2);
}

TEST_F(CollectionTest, OwningListFreesOnDeleteRemoveRemoveAllAndDestruction) {
  auto* list = new TAggregationList;
  auto* a = new TCounted("a");
  auto* b = new TCounted("b");
  for (auto* item : {a, b, new TCounted("c"), new TCounted("d")}) list->add(item);
  // remove also frees the item, so b must not be used from here on.
  list->remove(b);
  EXPECT_EQ(TCounted::Live, 3);
  // Frees a and moves the remaining items down by one position.
  list->delete_(1);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"c", "d"}));
  list->removeAll();
  EXPECT_EQ(TCounted::Live, 0);
  // removeAll empties the list but leaves it usable; the new item is then freed by the destructor.
  list->add(new TCounted("e"));
  delete list;
  EXPECT_EQ(TCounted::Live, 0);
}

TEST_F(CollectionTest, OwningListRaisesOnRemovingAnAbsentItemAndFreesNothing) {
  TAggregationList list;
  list.add(new TCounted("a"));
  TCounted absent("x");
  // The referring list ignores an absent item, while the owning list raises. The two live items
  // afterwards are the one in the list and absent itself.
  EXPECT_THROW(list.remove(&absent), EAssertionFailed);
  EXPECT_EQ(list.size(), 1);
  EXPECT_EQ(TCounted::Live, 2);
}

TEST_F(CollectionTest, OutOfRangePositionsRaise) {
  TAggregationList owning;
  owning.add(new TCounted("a"));
  TAssociationList refs;
  TCounted a("a");
  refs.add(&a);
  // Assertion errors for item access and the owning list's delete; index errors for the
  // referring list's insert and delete.
  EXPECT_THROW(refs.getItem(0), EAssertionFailed);
  EXPECT_THROW(refs.getItem(2), EAssertionFailed);
  // setItem replaces an existing item and does not append, so size + 1 is refused here although
  // insert accepts it.
  EXPECT_THROW(refs.setItem(2, &a), EAssertionFailed);
  EXPECT_THROW(refs.swap(1, 2), EAssertionFailed);
  EXPECT_THROW(owning.delete_(2), EAssertionFailed);
  EXPECT_THROW(refs.insert(3, &a), EListError);
  EXPECT_THROW(refs.delete_(0), EListError);
  refs.insert(2, &a);  // size + 1 appends
  EXPECT_EQ(refs.size(), 2);
}

TEST_F(CollectionTest, DeleteRangeGoesFromLastToFirst) {
  TAggregationList list;
  for (const char* n : {"1", "2", "3", "4", "5"}) list.add(new TCounted(n));
  // A first position above the last is an empty range and changes nothing.
  list.deleteRange(3, 2);
  EXPECT_EQ(list.size(), 5);
  // Both ends are included, so three items go. Working from the last keeps the lower positions
  // valid: in ascending order, deleting 2 and then 3 would leave three items, and position 4 would
  // no longer exist.
  list.deleteRange(2, 4);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"1", "5"}));
  EXPECT_EQ(TCounted::Live, 2);
}

TEST_F(CollectionTest, ConstraintIsTakenOnlyWhenEveryItemPasses) {
  TAggregationList list;
  list.add(new TCounted("big", 10));
  auto below5 = std::make_unique<TKeyBelow>(5);
  // The pointer needs the base type before the call. Passing below5 itself would convert it into a
  // temporary, and the refused predicate would be freed with that temporary instead of staying
  // with the caller.
  std::unique_ptr<TPredicate> p = std::move(below5);
  EXPECT_FALSE(list.setElementConstraint(std::move(p)));
  ASSERT_NE(p, nullptr) << "a refused predicate stays the caller's";
  // The refused constraint is not in force, so a key of 20 enters freely.
  list.add(new TCounted("bigger", 20));  // not filtered
  EXPECT_EQ(list.size(), 2);

  std::unique_ptr<TPredicate> below50 = std::make_unique<TKeyBelow>(50);
  // Both keys, 10 and 20, are below 50, so the list takes the predicate over and the caller's
  // pointer becomes null.
  EXPECT_TRUE(list.setElementConstraint(std::move(below50)));
  EXPECT_EQ(below50, nullptr);
  // The list neither keeps nor frees a refused item, so it remains the caller's. A stack object
  // shows this: had the list taken it, it would be destroyed twice.
  TCounted refused("huge", 99);
  list.add(&refused);  // silently not added
  EXPECT_EQ(list.size(), 2);
  EXPECT_FALSE(list.includes(&refused));
}

TEST_F(CollectionTest, SortIsTheUnstableExchangeSort) {
  TAggregationList list;
  // a1 and a2 share key 2, so only their names reveal whether equal items keep their order.
  list.add(new TCounted("a1", 2));
  list.add(new TCounted("a2", 2));
  list.add(new TCounted("b", 1));
  TByKey byKey;
  list.Sort(byKey);
  // b is exchanged first with a1, then with a2 at position 1 moving a2 ahead of a1.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "a2", "a1"}));
  EXPECT_EQ(byKey.Calls, 3);

  TAggregationList many;
  for (int key : {5, 3, 9, 1, 7, 3}) many.add(new TCounted(std::to_string(key), key));
  TByKey counting;
  many.Sort(counting);
  EXPECT_EQ(Names(many), (std::vector<std::string>{"1", "3", "3", "5", "7", "9"}));
  // Each pair is compared once whatever the starting order: six items make 15 calls, as three made
  // 3 above.
  EXPECT_EQ(counting.Calls, 6 * 5 / 2);
}

TEST_F(CollectionTest, QuickSortOrdersByThePlainComparison) {
  TAggregationList list;
  for (int key : {3, 1, 2}) list.add(new TCounted(std::to_string(key), key));
  // The keys are distinct, so the expected order does not depend on how ties fall.
  list.QuickSort([](TObject* a, TObject* b) { return static_cast<TCounted*>(a)->Key - static_cast<TCounted*>(b)->Key; });
  EXPECT_EQ(Names(list), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(CollectionTest, IteratorWalksFromPositionOneAndRestartsWithFirst) {
  TAggregationList list;
  for (const char* n : {"a", "b"}) list.add(new TCounted(n));
  auto it = list.createIterator();
  std::string walked;
  while (!it->done()) walked += static_cast<TCounted*>(it->nextElement())->Name;
  // Back at the first item, the next read gives "a" again, hence "aba". The read after that uses
  // up b, and one more raises because the walk is done.
  it->first();
  walked += static_cast<TCounted*>(it->nextElement())->Name;
  EXPECT_EQ(walked, "aba");
  it->nextElement();
  EXPECT_THROW(it->nextElement(), EAssertionFailed);
}

TEST_F(CollectionTest, FreeAndNilObjectClearsTheVariableAndFreesOnce) {
  TCounted* held = new TCounted("a");
  // Clearing the variable is what makes the second call harmless; a pointer left in place would be
  // deleted twice.
  FreeAndNilObject(held);
  EXPECT_EQ(held, nullptr);
  FreeAndNilObject(held);  // empty: nothing happens
  TStringListEx owned(nullptr);
  EXPECT_EQ(TStringListEx(&owned).Owner(), "");
}

// --- the string list --------------------------------------------------------------------------

struct DelimitedCase {
  const char* why;
  const char* text;
  bool strict;
  std::vector<std::string> items;
};

TEST(StringListTest, ReadsDelimitedText) {
  // Without strict mode a blank ends an item just as the delimiter does. Delimiters separate
  // rather than terminate, so two of them give three items, while empty text gives none.
  const DelimitedCase cases[] = {
      {"plain items", "1990,1991", false, {"1990", "1991"}},
      {"blanks end an item unless strict", "a b,c", false, {"a", "b", "c"}},
      {"strict keeps blanks", " a b ,c", true, {" a b ", "c"}},
      {"quotes hold the delimiter, doubled quotes stand for one", "\"x,y\",\"say \"\"hi\"\"\"", false,
       {"x,y", "say \"hi\""}},
      {"a trailing delimiter gives an empty item", "a,", false, {"a", ""}},
      {"empty text gives no item", "", false, {}},
      {"empty items between delimiters", ",,", true, {"", "", ""}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetStrictDelimiter(c.strict);
    list.SetDelimitedText(c.text);
    EXPECT_EQ(list.ToVector(), c.items) << c.why;
  }
}

TEST(StringListTest, WritesQuotedItemsThatReadBackTheSame) {
  TStringList list;
  for (const char* s : {"plain", "with blank", "a,b", "q\"uote", ""}) list.Add(s);
  // An item with a blank needs quotes because reading would split it there. The empty last item
  // shows only as the trailing comma, which reads back as an empty item.
  EXPECT_EQ(list.CommaText(), "plain,\"with blank\",\"a,b\",\"q\"\"uote\",");
  TStringList back;
  back.SetCommaText(list.CommaText());
  EXPECT_EQ(back.ToVector(), list.ToVector());
  TStringList single;
  single.Add("");
  // A single empty item has to be written as a pair of quotes, since empty text would read back as
  // a list without items.
  EXPECT_EQ(single.CommaText(), "\"\"");
}

TEST(StringListTest, NameValueLinesMatchNamesWithoutCaseAndTakeTheFirst) {
  TStringList list;
  // Both \r\n and a bare \n end a line on reading; Text() writes \r\n after each line.
  list.SetText("Code=first\r\ncode=second\nNoValue\r\nx=");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Values("CODE"), "first");
  // Values gives empty text for an absent name and for a line such as "x=" alike; IndexOfName
  // tells the two apart.
  EXPECT_EQ(list.Values("absent"), "");
  EXPECT_EQ(list.IndexOfName("NoValue"), -1);
  EXPECT_EQ(list.Names(3), "x");
  list.SetValues("code", "third");
  // The whole line is rewritten, so the name takes the spelling of the call: Code becomes code.
  EXPECT_EQ(list[0], "code=third");
  list.SetValues("CODE", "");  // an empty value deletes the line
  // Only the first matching line was deleted, so the second one, hidden until now, answers.
  EXPECT_EQ(list.Values("code"), "second");
  EXPECT_EQ(list.Text(), "code=second\r\nNoValue\r\nx=\r\n");
}

TEST(StringListTest, SortedListIgnoresDuplicatesAndRefusesInsert) {
  TStringList years;
  years.SetSorted(true);
  for (const char* y : {"2005", "1990", "2005", "2001"}) years.Add(y);
  EXPECT_EQ(years.CommaText(), "1990,2001,2005");
  EXPECT_EQ(years.IndexOf("2001"), 1);
  // Insertion at a chosen position could break the order that a sorted list keeps, so it is
  // refused outright.
  EXPECT_THROW(years.Insert(0, "1980"), EStringListError);
  EXPECT_THROW(years.Get(3), EListError);
}

}  // namespace
