#pragma once
// The missing-data handler answers, for one region, crop, dekad and period, which years lack a
// value of an indicator, which indicators have data at all, and whether an indicator has a value
// in the target year; it also merges comma lists of excluded years, in which "1900" alone
// stands for an empty list. Users create one, set its selection, ask and free it.

#include <string>

#include "framework/UStringList.h"

class TMissingDataHandler : public TObject {
 public:
  // All numbers 0, excluded years "1900".
  TMissingDataHandler();

  int GetNutsCode() const { return FNutsCode; }
  void SetNutsCode(int aValue) { FNutsCode = aValue; }
  int GetStatCropNo() const { return FStatCropNo; }
  void SetStatCropNo(int aValue) { FStatCropNo = aValue; }
  int GetDecade() const { return FDecade; }
  void SetDecade(int aValue) { FDecade = aValue; }
  int GetStartYear() const { return FStartYear; }
  void SetStartYear(int aValue) { FStartYear = aValue; }
  int GetEndYear() const { return FEndYear; }
  void SetEndYear(int aValue) { FEndYear = aValue; }
  std::string GetExcludedYears() const { return FExcludedYears.CommaText(); }
  // Takes the years of aSource; "1900" is dropped beside other years. An entry that is no whole
  // number raises "Invalid excluded year: <entry>" and leaves the list as it was.
  void SetExcludedYears(const std::string& aSource);

  // Numbers 0, StartYear and EndYear 1900, excluded years empty.
  void Clear();
  // Adds every year of the period without a value of the indicator to the excluded years.
  void ExcludeYearsWithMissingData(const std::string& aIndicatorCode);
  // Names and Codes become the comma texts of the indicators with data in the period, in the
  // order of their numbers.
  void RetrieveGoodIndicatorProps(std::string& Names, std::string& Codes);
  // Whether the indicator has a value in the target year; outside calibration mode a missing
  // value is reported as an information message.
  bool CheckDataForTargetYear(const std::string& aIndicatorCode, int aTargetYear, bool aCalibrationMode);
  // Appends the years of aSrcStr that aDstStr lacks; true when one was appended.
  static bool ModifyDelimitedText(std::string& aSrcStr, std::string& aDstStr);

 private:
  // 1 when the dekad's values lie in the calendar year before the crop year.
  int Shift() const;
  TStringList Placeholders(int aStartYear, int aEndYear, const std::string& aIndicatorCode) const;

  int FNutsCode = 0;
  int FStatCropNo = 0;
  int FDecade = 0;
  int FStartYear = 0;
  int FEndYear = 0;
  TStringList FExcludedYears;
};
