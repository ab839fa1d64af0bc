#pragma once
// What the new-indicator dialog does, free of widgets: the checks of a new code and name, the
// number the new indicator takes and the insert of its row into INDICATORS. Stored names begin
// with the indicator's two-digit number and a blank ("07 Rainfall sum"); the new indicator takes
// the number after the highest in use, so that a number freed by a deleted indicator is never
// given again.

#include <cstddef>
#include <string>

#include "framework/UDatabaseBroker.h"

// The columns of INDICATORS: the code and the stored name (number, blank, name), in characters.
constexpr std::size_t kIndicatorCodeLength = 20;
constexpr std::size_t kIndicatorNameLength = 100;

// The first fault of a code (already trimmed) and a name: "Code cannot be empty!", "Code should
// not contain any whitespace!", "Code should not contain any period!", the character rule, the
// code's length, then "Name cannot be empty!", a name that is not UTF-8 text, holds a line break
// or another control character, or does not fit its column; empty text when both are fine.
std::string CheckNewIndicator(const std::string& aCode, const std::string& aName);
// The number of a stored name ("07 Rainfall sum" gives 7); 0 when it does not begin with two digits.
int IndicatorNumberOf(const std::string& aStoredName);

// The two-digit number the next new indicator of the database takes ("09"), which AddNewIndicator
// puts before its name.
std::string NewIndicatorNumber(TDatabaseBroker& aBroker);

struct TNewIndicatorResult {
  bool Added = false;
  std::string Error;       // why it was not added
  std::string StoredName;  // the name as stored
};

// Checks the code against every indicator of the database (letter case respected: "Indicator
// code already in use") and that a number is left after the highest (99 is the last), numbers the
// name and inserts the row with InsertIndicator.sql, sent as the file holds it, with both values
// bound. On success reports "Indicator <code> added successfully." and tells the array manager
// the new name.
TNewIndicatorResult AddNewIndicator(TDatabaseBroker& aBroker, const std::string& aCode,
                                    const std::string& aName);
