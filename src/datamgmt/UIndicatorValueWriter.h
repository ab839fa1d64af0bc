#pragma once
// TIndicatorValueWriter: writes the values of one unit of work (one imported file) into one of
// the indicator tables, value by value, as the replacement rule decides, inside one transaction:
// Commit stores all of it, and a writer destroyed or rolled back before its commit stores
// nothing. Its statements come from the query files and are prepared once; every value is a
// bound parameter. With overwrite on, a stored value is replaced by an update of its row.

#include <optional>
#include <string>

#include "datamgmt/UImportUtils.h"
#include "framework/UDatabaseBroker.h"

class TIndicatorValueWriter {
 public:
  // aStoredCode: whether the table holds any value of the indicator being written; when it holds
  // none, no value can be stored already and the writer neither checks nor deletes.
  TIndicatorValueWriter(TDatabaseBroker& aBroker, TIndicatorTable aTable, bool aOverwrite,
                        bool aStoredCode);
  ~TIndicatorValueWriter();
  TIndicatorValueWriter(const TIndicatorValueWriter&) = delete;
  TIndicatorValueWriter& operator=(const TIndicatorValueWriter&) = delete;

  // Opens the transaction and prepares the statements.
  void Begin();
  // Applies the replacement rule (DecideReplacement) to one value (aMissing: the value is the
  // missing-value code).
  void Write(const TIndicatorValue& aValue, bool aMissing);
  void Commit();
  // Undoes everything since Begin; harmless when nothing is open.
  void Rollback();

  long long Inserted() const { return FInserted; }
  long long Deleted() const { return FDeleted; }      // stored values replaced
  long long Withdrawn() const { return FWithdrawn; }  // stored values deleted for a missing one

 private:
  bool Stored(const TIndicatorValue& aValue);
  void Overwrite(const TIndicatorValue& aValue, bool aMissing);
  void Insert(const TIndicatorValue& aValue);
  void Release();

  TDatabaseBroker& FBroker;
  TIndicatorTable FTable;
  bool FOverwrite;
  bool FStoredCode;
  std::optional<TBrokerTransaction> FTransaction;
  TSQLDataSet* FCheck = nullptr;
  TSQLDataSet* FDelete = nullptr;
  TSQLDataSet* FUpdate = nullptr;
  TSQLDataSet* FInsert = nullptr;
  unsigned FCheckParams = 0, FDeleteParams = 0, FUpdateParams = 0, FInsertParams = 0;  // which fields each binds
  long long FInserted = 0;
  long long FDeleted = 0;
  long long FWithdrawn = 0;
};
