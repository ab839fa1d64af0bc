/*
 * Turns indicator codes into the numbers that serve as column indices of the indicator data,
 * reading them from the digits at the start of each code's name.
 */
#include "batch/UBatchIndicators.h"

#include "framework/UArrayManager.h"
#include "framework/UPersistentObject.h"

int IndicatorNumberOfCode(const std::string& aCode) {
  long long number = 0;
  const std::string name = TArrayManager::CodeToName(aCode);
  return name.size() >= 2 && TryStrToIntFixed(name.substr(0, 2), number) ? static_cast<int>(number) : 0;
}

TIndicatorArray IndicatorNumbersFromCodes(const TStringList& aCodes) {
  TIndicatorArray numbers{};
  int next = 1;
  for (int i = 0; i < aCodes.Count() && next <= kMaxIndicators; ++i) {
    const int number = IndicatorNumberOfCode(aCodes[i]);
    // next moves on only here, so codes giving 3, 0 and 7 fill slots 1 and 2 with 3 and 7.
    if (number >= 1 && number <= kMaxIndicators) numbers[next++] = number;
  }
  return numbers;
}
