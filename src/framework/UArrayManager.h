#pragma once
// The array manager: the data of one selection (region, crop, dekad, period, target year) in the
// fixed-capacity arrays that the numerical library takes, loaded lazily from the database when a
// selection property has changed, and the program's list of indicators with their numbers.
// Every indicator name begins with a two-digit number equal to its position in Indicators.sql;
// that number is its column in the indicator matrix. Creation renumbers the names in the
// database when they are not consecutive.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/UModelHelpers.h"
#include "framework/UStringList.h"

class TAggregationList;
class TIndicatorValue;
class TPersistentObjectClass;

class TArrayManager : public TObject {
 public:
  // Creates the manager on the first call (reading and checking the indicators); clears
  // IncludeDataWhenYieldMissing on every call.
  static TArrayManager& Instance();
  // Frees the manager; the next Instance creates and checks a new one.
  static void FreeInstance();
  ~TArrayManager() override;
  TArrayManager(const TArrayManager&) = delete;
  TArrayManager& operator=(const TArrayManager&) = delete;

  int GetNutsCode() const { return FNutsCode; }
  void SetNutsCode(int aValue) { Store(FNutsCode, aValue); }
  int GetStatCropNo() const { return FStatCropNo; }
  void SetStatCropNo(int aValue) { Store(FStatCropNo, aValue); }
  int GetDecade() const { return FDecade; }
  void SetDecade(int aValue) { Store(FDecade, aValue); }
  int GetStartYear() const { return FStartYear; }
  void SetStartYear(int aValue) { Store(FStartYear, aValue); }
  int GetEndYear() const { return FEndYear; }
  void SetEndYear(int aValue) { Store(FEndYear, aValue); }
  int GetTargetYear() const { return FTargetYear; }
  void SetTargetYear(int aValue) { Store(FTargetYear, aValue); }
  // Set: the indicator matrix is laid out by consecutive years from the first observation;
  // clear: by observations.
  void SetIncludeDataWhenYieldMissing(bool aValue);
  int NumObservations() const { return FNumObservations; }

  // A comma list of years; "1900" alone means none and is dropped beside real years.
  void SetExcludedYears(const std::string& aSource);
  std::string GetExcludedYears() const { return FExcludedYears.CommaText(); }
  // A comma list of indicator codes, kept without repeats in the order of the indicator numbers.
  void SetIncludedIndicators(const std::string& aSource);

  // Each loads first when the selection changed, then answers a copy.
  TYearArray GetCropYears();
  TYieldArray GetYields();
  TIndicatorMatrix GetIndicatorData();

  // The indicator name of a code (without regard to case), or of a position given as a number;
  // "00" with a warning for an unknown code. Raises "List of indicator names is not available!"
  // when the list is absent or empty.
  static std::string CodeToName(const std::string& aCode);
  std::string GetIndicatorName(int aNumber) const;
  std::string GetIndicatorCode(int aNumber) const;
  // The two-digit number of the indicator whose code is aName; "00" when there is none.
  std::string GetIndicatorNumber(const std::string& aName) const;
  // The code=name lines of every indicator, in the order of their numbers.
  const TStringList& GetIndicatorNames() const { return *FIndicatorList; }
  // Appends the code=name line of an indicator added while the program runs.
  void AddIndicatorName(const std::string& aCode, const std::string& aName) {
    FIndicatorList->Add(aCode + "=" + aName);
  }
  int GetIncludedIndicatorCount() const { return FIncludedIndicators.Count(); }
  const TStringList& GetIncludedIndicatorNames() const { return FIncludedIndicators; }

  // aValue rounded (halves to the even neighbour) as at least two digits; above 99 raises
  // "Input value exceeds maximum".
  static std::string EnsureTwoDigits(float aValue);
  // Position 1 to 45 of the first element equal to aYear; -1 when none.
  static int IndexOfYear(const TYearArray& aYearArray, double aYear);
  static void InitArray(TYieldArray& AArray, double AValue);
  void ResetArrays();
  // While set, the rows of each query of a load are kept and a later load that asks the same
  // query with the same values takes them instead of asking again (a batch item loads its data
  // twice when it excludes years, over data no one changes meanwhile). Setting either way drops
  // the kept rows.
  void SetReuseRows(bool aValue);

 private:
  TArrayManager();
  void Store(int& aField, int aValue);
  void ReadIndicators();
  void CheckIndicatorNumbers();
  void Renumber();
  void LoadWhenDirty();
  void Load();
  void LoadYields();
  void LoadIndicators();
  // Fills column d from the rows of one indicator (ascending years), in the layout chosen.
  void FillColumn(int d, const std::vector<const TIndicatorValue*>& aRows);
  // The rows of aQuery for aParams: the kept ones, or fresh ones (aOnFresh applied) from the
  // database. Valid until the next call.
  const TAggregationList& Rows(const TPersistentObjectClass& aClass, const std::string& aQuery,
                               const TStringList& aParams,
                               const std::function<void(TAggregationList&)>& aOnFresh);

  bool FDirty = true;
  TYearArray FCropYears{};
  TYieldArray FYieldArray{};
  TIndicatorMatrix FIndicatorData{};
  int FNumObservations = 0;
  int FNutsCode = 0;
  int FStatCropNo = 0;
  int FDecade = 0;
  int FStartYear = 0;
  int FEndYear = 0;
  int FTargetYear = 0;
  TStringList FExcludedYears;
  TStringList FIncludedIndicators;
  bool FIncludeDataWhenYieldMissing = false;
  std::unique_ptr<TStringList> FIndicatorList;
  bool FReuseRows = false;
  std::map<std::string, std::unique_ptr<TAggregationList>> FRows;  // by query and values
  std::unique_ptr<TAggregationList> FLastRows;
};
