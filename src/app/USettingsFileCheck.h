#pragma once
// The checks a settings file passes before the main window takes it into the settings store:
// it exists, its extension is ".csv" (compared exactly), it is not empty, its header names the six
// columns, and its second line is quoted field by field. The size decides whether the window
// asks before loading, and the number of data lines whether the file holds one model's settings.

#include <cstdint>
#include <string>

enum class TSettingsFileVerdict {
  Good,            // may be loaded
  Missing,         // "Indicated CSV file does not exist!"
  WrongExtension,  // not ".csv"
  Empty,           // a 0-byte file
  BadHeader,       // the first line does not name the six columns
  BadQuoting,      // the second line is not quoted field by field
  NoSecondLine,    // a header only: refused without a message
};

struct TSettingsFileCheck {
  TSettingsFileVerdict Verdict = TSettingsFileVerdict::Good;
  std::int64_t Size = 0;  // bytes
  int DataLines = 0;      // lines after the header
  // Whether the window asks "Loading this file may take several minutes. Continue?".
  bool Large() const { return Size > 20000LL * 1024; }
  // Whether the file holds the settings of one model (1 to 30 data lines).
  bool OneModel() const { return DataLines >= 1 && DataLines <= 30; }
};

// The checks in the order the window reports them (existence, size, extension, content).
TSettingsFileCheck CheckSettingsFile(const std::string& aPath);

// The message of a refusal for the file name aName; empty for Good and NoSecondLine.
std::string SettingsFileRefusalText(TSettingsFileVerdict aVerdict, const std::string& aName,
                                    const std::string& aCurrentFileName);
