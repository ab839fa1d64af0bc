/*
 * Writes indicator values one at a time within a transaction and counts what was inserted,
 * replaced and withdrawn. Begin prepares just the statements that the overwrite setting and the
 * stored code call for, and opens the transaction; Write then applies the replacement rule to each
 * value. Commit or Rollback ends the work, after which Begin may be called again. The datasets are
 * borrowed from the broker, and Release gives them back on each way out.
 */
#include "datamgmt/UIndicatorValueWriter.h"

#include <stdexcept>

#include "framework/UStringList.h"

namespace {

// The fields of a value, as bits of the set of parameters a statement binds.
enum : unsigned {
  // Each field has its own bit, so a set is a sum: NutsCode, IndicatorCode, Decade and Year give 1
  // + 4 + 8 + 32 = 45.
  kNutsCode = 1, kStatCropNo = 2, kIndicatorCode = 4, kDecade = 8, kIncluded = 16, kYear = 32,
  kIndicatorValue = 64
};

// The names are looked up once after a statement is prepared; Bind then tests bits for each value
// instead of searching names again.
unsigned ParamsOf(const TSQLDataSet& aStatement) {
  static const std::pair<const char*, unsigned> kFields[] = {
      {"NutsCode", kNutsCode}, {"StatCropNo", kStatCropNo}, {"IndicatorCode", kIndicatorCode},
      {"Decade", kDecade},     {"Included", kIncluded},     {"Year", kYear},
      {"IndicatorValue", kIndicatorValue}};
  unsigned result = 0;
  for (const auto& [name, bit] : kFields)
    if (aStatement.HasParam(name)) result |= bit;
  return result;
}

void Bind(TSQLDataSet& aStatement, unsigned aParams, const TIndicatorValue& aValue) {
  if (aParams & kNutsCode) aStatement.BindInteger("NutsCode", aValue.GetNutsCode());
  if (aParams & kStatCropNo) aStatement.BindInteger("StatCropNo", aValue.GetStatCropNo());
  if (aParams & kIndicatorCode) aStatement.BindText("IndicatorCode", aValue.GetIndicatorCode());
  if (aParams & kDecade) aStatement.BindInteger("Decade", aValue.GetDecade());
  if (aParams & kIncluded) aStatement.BindInteger("Included", aValue.GetIncluded());
  if (aParams & kYear) aStatement.BindInteger("Year", aValue.GetYear());
  if (aParams & kIndicatorValue) aStatement.BindFloat("IndicatorValue", aValue.GetIndicatorValue());
}

}  // namespace

TIndicatorValueWriter::TIndicatorValueWriter(TDatabaseBroker& aBroker, TIndicatorTable aTable,
                                             bool aOverwrite, bool aStoredCode)
    : FBroker(aBroker), FTable(aTable), FOverwrite(aOverwrite), FStoredCode(aStoredCode) {}

TIndicatorValueWriter::~TIndicatorValueWriter() {
  // An exception must not leave a destructor, as it would end the program. The body runs before
  // the members are destroyed, so the statements are given back before the transaction's guard
  // goes.
  try {
    Release();
  } catch (...) {
  }
  // The transaction's guard rolls back what was not committed.
}

void TIndicatorValueWriter::Begin() {
  // A second Begin would overwrite the dataset pointers and lose the reserved datasets.
  if (FTransaction) throw std::logic_error("TIndicatorValueWriter: already begun");
  FInserted = FDeleted = FWithdrawn = 0;
  auto prepare = [this](const std::string& aStatement, unsigned& aParams) {
    TSQLDataSet* ds = FBroker.ReserveTDataset();
    if (ds == nullptr) throw std::runtime_error("Connection to database is not open");
    try {
      ds->SetCommandText(FBroker.GetStatementText(QueryFile(aStatement, FTable)));
      ds->Prepare();
      aParams = ParamsOf(*ds);
    } catch (...) {
      // The member pointer is not yet set when preparing fails, so Release would miss this
      // dataset.
      FBroker.ReleaseTDataset(ds);
      throw;
    }
    return ds;
  };
  try {
    FInsert = prepare("Insert", FInsertParams);
    // Without stored values of the code, inserting is all there is to do. Otherwise overwrite
    // needs Update and no Check, because the count of rows reached tells what was stored.
    if (FStoredCode) {
      FDelete = prepare("Delete", FDeleteParams);
      if (FOverwrite)
        FUpdate = prepare("Update", FUpdateParams);
      else
        FCheck = prepare("Check", FCheckParams);
    }
  } catch (...) {
    Release();
    throw;
  }
  // Opened last, so that a failed preparation leaves no transaction behind.
  FTransaction.emplace(FBroker);
}

bool TIndicatorValueWriter::Stored(const TIndicatorValue& aValue) {
  Bind(*FCheck, FCheckParams, aValue);
  FCheck->Open();
  TDataRow row;
  // The first column of the first row is read as a count; no row means not stored.
  const bool stored = FCheck->Next(row) && !row.Values.empty() && CountOf(row.Values[0]) > 0;
  return stored;
}

void TIndicatorValueWriter::Write(const TIndicatorValue& aValue, bool aMissing) {
  if (!FTransaction) throw std::logic_error("TIndicatorValueWriter: not begun");
  if (FStoredCode && FOverwrite) {
    Overwrite(aValue, aMissing);
    return;
  }
  // FCheck exists only for a stored code without overwrite, so FStoredCode must be tested before
  // Stored is called.
  const TReplacement what = DecideReplacement(FStoredCode && Stored(aValue), FOverwrite, aMissing);
  if (what.Delete) {
    Bind(*FDelete, FDeleteParams, aValue);
    (aMissing ? FWithdrawn : FDeleted) += FDelete->ExecSQL();
  }
  if (what.Insert) Insert(aValue);
}

// The replacement rule with overwrite on, without asking first whether a value is stored: what
// the rule says for a stored value is tried, and the rows the statement reaches are the stored
// ones. A replaced value is updated in place, which spares the key's index a removal and an
// insertion; when nothing was stored, the rule for a value not stored follows.
void TIndicatorValueWriter::Overwrite(const TIndicatorValue& aValue, bool aMissing) {
  const TReplacement ifStored = DecideReplacement(true, true, aMissing);
  if (ifStored.Delete) {
    TSQLDataSet& statement = ifStored.Insert ? *FUpdate : *FDelete;
    Bind(statement, ifStored.Insert ? FUpdateParams : FDeleteParams, aValue);
    // Replacing one row adds 1 to both FDeleted and FInserted, although a single update did it. If
    // no row was reached, the code falls through to the rule for a value not stored.
    if (const long long reached = statement.ExecSQL(); reached > 0) {
      if (ifStored.Insert) {
        FDeleted += reached;
        ++FInserted;
      } else {
        FWithdrawn += reached;
      }
      return;
    }
  }
  if (DecideReplacement(false, true, aMissing).Insert) Insert(aValue);
}

void TIndicatorValueWriter::Insert(const TIndicatorValue& aValue) {
  Bind(*FInsert, FInsertParams, aValue);
  FInsert->ExecSQL();
  // Counted after the statement, so an insertion that throws is not included.
  ++FInserted;
}

void TIndicatorValueWriter::Commit() {
  if (!FTransaction) throw std::logic_error("TIndicatorValueWriter: not begun");
  Release();
  // If the commit throws, FTransaction is still set, and Rollback or the destructor can end it.
  // The counts stay readable after a commit.
  FTransaction->Commit();
  FTransaction.reset();
}

void TIndicatorValueWriter::Rollback() {
  Release();
  // After a commit there is nothing to undo, and the counts of the committed work are kept.
  if (!FTransaction) return;
  FInserted = FDeleted = FWithdrawn = 0;
  FTransaction.reset();
}

void TIndicatorValueWriter::Release() {
  // The loop goes over the addresses of the members so that it can null them; a repeated call, as
  // from the destructor after Commit, then does nothing.
  for (TSQLDataSet** ds : {&FCheck, &FDelete, &FUpdate, &FInsert})
    if (*ds != nullptr) {
      (*ds)->Close();
      FBroker.ReleaseTDataset(*ds);
      *ds = nullptr;
    }
}
