#pragma once
// The data of the current selection that the models compute with: the observation years, the
// yields, the number of observations and the target year, as the array manager holds them.
// Tests put a source of their own in place of the array manager.

#include <functional>

#include "framework/UModelHelpers.h"

struct TSelectionData {
  TYearArray CropYears{};
  TYieldArray Yields{};
  int NumObservations = 0;
  int TargetYear = 0;
};

// The array manager's current years, yields, number of observations and target year.
TSelectionData CurrentSelectionData();

// Test seam: answers in place of the array manager; an empty function restores it.
void SetSelectionDataSourceForTesting(std::function<TSelectionData()> aSource);
