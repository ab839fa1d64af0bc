#pragma once
// The indicator numbers of the batch items: an indicator's number is the first two characters of
// its name in the array manager's indicator list.

#include <string>

#include "framework/UModelHelpers.h"
#include "framework/UStringList.h"

// The number of the indicator aCode; 0 when the code is unknown or its name starts otherwise.
int IndicatorNumberOfCode(const std::string& aCode);

// The numbers of aCodes in slots 1, 2, ... (0 behind them). A code without a number from 1 to
// kMaxIndicators takes no slot, so that the list does not end before the codes behind it.
TIndicatorArray IndicatorNumbersFromCodes(const TStringList& aCodes);
