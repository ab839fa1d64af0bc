#pragma once
// What the imports and the derived-indicator operations share: the 36 dekads of a year with their
// lengths and a window of dekads (the rows of SEASON_INFO), the two indicator tables and their
// query files, the rule that decides what becomes of a stored value that a new value meets, the
// removal of stored values that new values replace, and the listing of values when debugging.

#include <memory>
#include <string>

#include "framework/UCollection.h"
#include "framework/UEntities.h"
#include "framework/UPersistentObject.h"

// One row of SEASON_INFO: its published properties, in this order, are the parameters of the
// statement that writes the row.
class TDekad : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TDekad)
 public:
  void Assign(const TPersistentObject& aSource) override;
  std::string ToString() const override;

  int GetNumber() const { return FNumber; }
  void SetNumber(int aValue) { FNumber = aValue; }
  int GetEffective() const { return FEffective; }
  void SetEffective(int aValue) { FEffective = aValue; }
  int GetNumdays() const { return FNumdays; }
  void SetNumdays(int aValue) { FNumdays = aValue; }

 private:
  int FNumber = 0;     // 1 to 36
  int FEffective = 0;  // 1 inside the chosen window, else 0
  int FNumdays = 0;
};

// Days of a dekad (1 to 36): 10, 10 and the rest of the month with February's third dekad always
// 8 days; the year has 365. Raises "Invalid dekad number!" outside 1 to 36.
int DekadDays(int aDekad);
// Whether aDekad lies in the window aStart..aEnd. An end not after the start wraps around the
// end of the year, so a window whose start equals its end holds all 36 dekads.
bool DekadInWindow(int aDekad, int aStart, int aEnd);
// 36 new TDekad objects, numbers 1 to 36, owned by the list.
std::unique_ptr<TAggregationList> BuildDekadTable(int aStart, int aEnd);

// The two tables of indicator values: per crop, and for all crops.
enum class TIndicatorTable { IndicatorData, CropIndicatorData };
std::string TableName(TIndicatorTable aTable);  // "INDICATOR_DATA", "CROP_INDICATOR_DATA"
// The query file of a statement for a table, e.g. QueryFile("Check", CropIndicatorData) is
// ".\Queries\CheckCropIndicatorData.sql"; aStatement is "Check", "Delete", "Insert" or "Any".
std::string QueryFile(const std::string& aStatement, TIndicatorTable aTable);
// The table the values of a crop number go to: 0 means all crops.
inline TIndicatorTable TableOfCrop(int aCropNo) {
  return aCropNo != 0 ? TIndicatorTable::CropIndicatorData : TIndicatorTable::IndicatorData;
}

// What is done with one new value. A stored value is removed only when overwriting is allowed,
// and then also when the new value is missing: a source that now says "missing" withdraws it. A
// missing value is never written; another is written unless a stored value is kept in its way.
struct TReplacement {
  bool Delete = false;  // remove the stored value first
  bool Insert = false;  // write the new value
};
TReplacement DecideReplacement(bool aStored, bool aOverwrite, bool aMissing);
// The count that a scalar counting statement answered (0 for null or no row).
long long CountOf(const TFieldValue& aValue);
// The missing-value rule of the imports: a value within 0.001 of the code is missing.
inline bool IsMissingValue(double aValue, double aMissingCode) {
  return aValue - aMissingCode < 0.001 && aMissingCode - aValue < 0.001;
}

// Removes every stored row that one of the TIndicatorValue objects of aValues duplicates (aCropNo
// not 0: CROP_INDICATOR_DATA, else INDICATOR_DATA); aValues itself is not changed. All checks run
// before the first delete; the deletes run in one transaction that is rolled back when one fails,
// and the error is raised again. Reports "In total, %d records were deleted in order to make room
// for new ones ..." when it deleted any.
void DeleteExistingValues(int aCropNo, TIndexedCollection& aValues);
// With the INI key DebugLevel above 0, one information message per value (its text form).
void LogValuesIfDebug(TIndexedCollection& aValues);
// DebugLevel of the INI file; a missing or non-numeric value counts as 0.
int DebugLevelOfIni();
