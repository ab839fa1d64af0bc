/*
 * Orders two year lists by their counts and, when these agree, by the first differing entry; for
 * that walk both of the caller's lists are sorted in place.
 */
#include "app/UYearListComparison.h"

#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"

namespace {

// compare passes 0 for one side and 1 for the other, so two different entries that are both no
// numbers give 0 - 1 = -1 and do not pass as equal.
long long AsYear(const std::string& aText, long long aDefault) {
  long long value = 0;
  return TryStrToIntFixed(aText, value) ? value : aDefault;
}

}  // namespace

std::unique_ptr<TStringList> TYearListComparison::createYearList(const std::string& aSource) {
  auto list = std::make_unique<TStringList>();
  list->SetSorted(true);
  list->SetCommaText(aSource);
  return list;
}

int TYearListComparison::compare(TObject* object1, TObject* object2) const {
  auto* list1 = dynamic_cast<TStringList*>(object1);
  auto* list2 = dynamic_cast<TStringList*>(object2);
  if (!list1 || !list2) {
    GetUserMessage().setText("Attempt to compare 2 objects failed!", umtError);
    return -1;
  }
  if (list1->Count() == 0 && list2->Count() == 0) return 0;
  if (list1->Count() != list2->Count()) return list1->Count() > list2->Count() ? 1 : -1;
  list1->Sort();
  list2->Sort();
  for (int i = 0; i < list1->Count(); ++i)
    if ((*list1)[i] != (*list2)[i])
      return static_cast<int>(AsYear((*list1)[i], 0) - AsYear((*list2)[i], 1));
  return 0;
}
