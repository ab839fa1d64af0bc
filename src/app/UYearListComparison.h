#pragma once
// Compares two lists of excluded years as sets: 0 when they hold the same years. The main window
// uses it to tell whether the data page's and the time-trend page's excluded years differ.

#include <memory>
#include <string>

#include "framework/UCollection.h"
#include "framework/UStringList.h"

class TYearListComparison : public TComparison {
 public:
  // A new sorted list filled from the comma text.
  static std::unique_ptr<TStringList> createYearList(const std::string& aSource);
  // Both must be string lists, else the error message "Attempt to compare 2 objects failed!" and
  // -1. Both empty: 0; different counts: the sign of count1 - count2; otherwise, walked sorted in
  // step, 0 when all are equal, else the first difference of the first list's entry minus the
  // second's as integers (an entry that is no number counts 0 in the first list, 1 in the second).
  int compare(TObject* object1, TObject* object2) const override;
};
