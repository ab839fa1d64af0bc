#pragma once
// The stateless conversions of the settings manager: analysis letters and names, two-digit
// texts, the run code and the reading of fourteen-digit time-stamp texts. They read nothing of
// the manager, so entities and settings use them before the manager exists; TSettingsManager
// derives from this class, so they are reached as TSettingsManager::AnalysisTypeToChar etc.

#include <string>

#include "framework/USqlTimeStamp.h"
#include "framework/UUserMessage.h"

class TSettingsManagerBase {
 public:
  // R, S, M, N for atRegression, atScenario, atMovingAverage, atNone.
  static char AnalysisTypeToChar(TAnalysisType aType);
  // "Regression", "Scenario", "MovingAverage", "None".
  static std::string AnalysisTypeToStr(TAnalysisType aType);
  // The name of the kind with that letter (compared exactly: lower case matches nothing);
  // "None" for any other character.
  static std::string AnalysisCharToStr(char aLetter);
  // Decimal text with a "0" in front when it has one character; 100 or more raises
  // "Input value exceeds maximum".
  static std::string TwoDigits(int aValue);
  // A text of at least 14 characters: year 1-4, month 5-6, day 7-8, hour 9-10, minute 11-12,
  // second 13-14. A shorter or unreadable text, or fields that form no valid moment, give the
  // current date and time.
  static TDateTime StrToDatetime(const std::string& s);
  static TSQLTimeStamp StrToSQLTimeStamp(const std::string& s);
  // The current date and time as a time stamp.
  static TSQLTimeStamp GetRunCode();
};
