/*
 * Works out the dekads of a year, the table and query file for a crop, and what becomes of stored
 * values when new ones arrive. For a removal, TableOfCrop chooses the table, QueryFile turns it
 * into a statement path and CountOf reduces the answer to a number. DeleteExistingValues runs that
 * check over a whole collection before it opens a transaction for the deletes. The functions keep
 * no state between calls; they reach the database, the INI file and the message sink through
 * global accessors.
 */
#include "datamgmt/UImportUtils.h"

#include <stdexcept>

#include "framework/UCalendar.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/UUserMessage.h"

// --- TDekad ---------------------------------------------------------------------------------

const TPropertyTable& TDekad::ClassProperties() {
  using T = TDekad;
  // Built once, on the first call. The order of the three entries matters, because it is the order
  // of the statement parameters.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("Number", &T::GetNumber, &T::SetNumber)
      .Integer("Effective", &T::GetEffective, &T::SetEffective)
      .Integer("Numdays", &T::GetNumdays, &T::SetNumdays)
      .Build();
  return table;
}

void TDekad::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TDekad>(aSource);
  FNumber = s.FNumber;
  FEffective = s.FEffective;
  FNumdays = s.FNumdays;
}

std::string TDekad::ToString() const {
  return "Dekad( Number=" + std::to_string(FNumber) + ", Effective=" + std::to_string(FEffective) +
         ", Numdays=" + std::to_string(FNumdays) + " )";
}

// --- the dekads of a year ---------------------------------------------------------------------

int DekadDays(int aDekad) {
  // Called before the early return so that the first two dekads of a month also pass through the
  // range check of this call.
  const int month = DekadToMonth(aDekad);
  // The remainder is the place within the month. Dekad 5 gives 1 and so 10 days; dekad 6 gives 2
  // and goes on to the switch, where month 2 yields 8.
  if ((aDekad - 1) % 3 < 2) return 10;
  switch (month) {
    case 2: return 8;
    case 4: case 6: case 9: case 11: return 10;
    default: return 11;
  }
}

bool DekadInWindow(int aDekad, int aStart, int aEnd) {
  if (aEnd > aStart) return aStart <= aDekad && aDekad <= aEnd;
  // Reached when the window wraps. With start 28 and end 9, dekad 30 meets the first test, dekad 5
  // the second, and dekad 15 neither.
  return aDekad >= aStart || aDekad <= aEnd;
}

std::unique_ptr<TAggregationList> BuildDekadTable(int aStart, int aEnd) {
  auto result = std::make_unique<TAggregationList>();
  for (int d = 1; d <= 36; ++d) {
    auto dekad = std::make_unique<TDekad>();
    dekad->SetNumber(d);
    dekad->SetEffective(DekadInWindow(d, aStart, aEnd) ? 1 : 0);
    dekad->SetNumdays(DekadDays(d));
    result->add(dekad.release());
  }
  return result;
}

// --- the indicator tables ---------------------------------------------------------------------

std::string TableName(TIndicatorTable aTable) {
  return aTable == TIndicatorTable::CropIndicatorData ? "CROP_INDICATOR_DATA" : "INDICATOR_DATA";
}

std::string QueryFile(const std::string& aStatement, TIndicatorTable aTable) {
  return ".\\Queries\\" + aStatement +
         (aTable == TIndicatorTable::CropIndicatorData ? "CropIndicatorData.sql" : "IndicatorData.sql");
}

TReplacement DecideReplacement(bool aStored, bool aOverwrite, bool aMissing) {
  // A stored value with overwriting allowed and a missing new one gives delete without insert;
  // without overwriting, a stored value gives neither.
  return {aStored && aOverwrite, !aMissing && (!aStored || aOverwrite)};
}

long long CountOf(const TFieldValue& aValue) {
  // The answer may arrive as an integer, a floating-point number or text. A fraction is cut off,
  // and text that is no integer counts as 0.
  if (const auto* i = std::get_if<long long>(&aValue)) return *i;
  if (const auto* d = std::get_if<double>(&aValue)) return static_cast<long long>(*d);
  long long result = 0;
  if (const auto* s = std::get_if<std::string>(&aValue))
    if (TryStrToIntFixed(*s, result)) return result;
  return 0;
}

// --- replacement of stored values -------------------------------------------------------------

void DeleteExistingValues(int aCropNo, TIndexedCollection& aValues) {
  TDatabaseBroker& broker = IniDatabaseBroker();
  const TIndicatorTable table = TableOfCrop(aCropNo);
  const std::string check = QueryFile("Check", table);
  // Matches are only gathered in this loop, so an error in a later check leaves the table
  // untouched.
  TAssociationList toDelete;
  int count = 0;
  for (int i = aValues.getFirstIndex(); i <= aValues.getLastIndex(); ++i) {
    auto* value = dynamic_cast<TIndicatorValue*>(aValues.getItem(i));
    if (value == nullptr) continue;
    auto params = broker.GetParamList(*value);
    if (CountOf(broker.GetScalarResult(check, params.get())) > 0) {
      toDelete.add(value);
      ++count;
    }
  }
  if (count == 0) return;
  // If the delete raises an error, Commit is not reached and the transaction is rolled back as it
  // leaves scope. The message follows the commit, so it reports only lasting deletions.
  TBrokerTransaction transaction(broker);
  broker.DeleteObjects(TIndicatorValue::ClassType(), QueryFile("Delete", table), toDelete);
  transaction.Commit();
  GetUserMessage().setText("In total, " + std::to_string(count) +
                               " records were deleted in order to make room for new ones ...",
                           umtInfo);
}

int DebugLevelOfIni() {
  long long level = 0;
  if (!TryStrToIntFixed(TIniObject::Instance().getValue("DebugLevel"), level)) return 0;
  return static_cast<int>(level);
}

void LogValuesIfDebug(TIndexedCollection& aValues) {
  if (DebugLevelOfIni() <= 0) return;
  for (int i = aValues.getFirstIndex(); i <= aValues.getLastIndex(); ++i)
    if (auto* value = dynamic_cast<TIndicatorValue*>(aValues.getItem(i)))
      GetUserMessage().setText(value->ToString(), umtInfo);
}
