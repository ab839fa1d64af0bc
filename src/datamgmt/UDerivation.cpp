/*
 * Runs the derivation of new indicator values from stored ones and writes the results. Prepare
 * fills FSetup and FListValues, which the later work reads, so it must succeed before Run is
 * called. Run then passes the Compute of each step as a callback to StoreDerivedRows, which calls
 * it inside the writer's transaction and returns the counts that Stored receives. The helpers
 * raise their errors, while Prepare and Run catch them and report them to the observer.
 */
#include "datamgmt/UDerivation.h"

#include <regex>
#include <stdexcept>

#include "framework/UCalendar.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "datamgmt/UIndicatorValueWriter.h"

const std::string& ValidatedCode(const std::string& aCode) {
  static const std::regex pattern("[A-Za-z0-9_-]+");
  // regex_match needs the whole text to fit, so an empty code, a blank or a quote is refused. The
  // argument itself is returned, which lets a call stand inside a larger expression.
  if (!std::regex_match(aCode, pattern)) throw std::runtime_error("Invalid indicator code: " + aCode);
  return aCode;
}

int ValidatedDekad(int aDekad) {
  if (aDekad < 1 || aDekad > 36) throw std::runtime_error("Invalid dekad number!");
  return aDekad;
}

// By this rule 2024 and 2000 are leap years, while 1900 is not, being divisible by 100 but not by
// 400.
bool IsLeapYear(int aYear) { return (aYear % 4 == 0 && aYear % 100 != 0) || aYear % 400 == 0; }

std::vector<TValueRow> ReadValueRows(const std::string& aQueryFile, const TStringList& aPlaceholders) {
  auto objects = IniDatabaseBroker().GetObjects(TIndicatorValue::ClassType(), aQueryFile, &aPlaceholders);
  std::vector<TValueRow> rows;
  rows.reserve(static_cast<size_t>(objects->size()));
  // The object list counts from 1, so the last index is size() itself.
  for (int i = 1; i <= objects->size(); ++i) {
    const auto* v = static_cast<const TIndicatorValue*>(objects->getItem(i));
    rows.push_back({v->GetNutsCode(), v->GetStatCropNo(), v->GetIndicatorCode(), v->GetDecade(),
                    v->GetIncluded(), v->GetYear(), v->GetIndicatorValue()});
  }
  return rows;
}

namespace {

long long CountFor(TDatabaseBroker& aBroker, TIndicatorTable aTable, const std::string& aCode) {
  TAggregationList params;
  params.add(new TSqlParameter("IndicatorCode", aCode, "String"));
  return CountOf(aBroker.GetScalarResult(QueryFile("Any", aTable), &params));
}

std::string Ending(TIndicatorTable aSource, TIndicatorTable aTarget) {
  if (aSource == aTarget) return " and to store the results in the same table.";
  return " and to store the results in table " + TableName(aTarget) + ".";
}

}  // namespace

bool TDerivation::Prepare(const TConfirm& aConfirm) {
  try {
    CheckArguments();
    const TDerivationTexts texts = Texts();
    TDatabaseBroker& broker = IniDatabaseBroker();
    // IndicatorData wins as soon as it holds one row of the source code, even if the other table
    // has rows too. A code found in neither table also ends up with CropIndicatorData.
    FSetup.Source = CountFor(broker, TIndicatorTable::IndicatorData, FArgs.SourceCode) > 0
                        ? TIndicatorTable::IndicatorData
                        : TIndicatorTable::CropIndicatorData;
    FSetup.Target = TableOfCrop(FArgs.CropNo);
    Log().Report(texts.About + TableName(FSetup.Source) + Ending(FSetup.Source, FSetup.Target), umtInfo);
    const std::string start = GetAgriculturalYearStart();
    if (start == "JAN")
      Log().Report("It is assumed that years are calendar years.", umtInfo);
    else
      Log().Report("It is assumed that years are campaign years which start in the month of " +
                       MonthName(MonthIndexOf(start)),
                   umtInfo);
    auto crops = broker.GetObjects(TStatCrop::ClassType(), ".\\Queries\\ActuallyUsedStatCrops.sql",
                                   static_cast<const TStringList*>(nullptr));
    std::string question;
    if (FArgs.CropNo != 0) {
      std::string name;
      for (int i = 1; i <= crops->size(); ++i) {
        const auto* crop = static_cast<const TStatCrop*>(crops->getItem(i));
        if (crop->GetStatCropNo() == FArgs.CropNo) name = crop->GetStatCropName();
      }
      FSetup.QueryCrop = FArgs.CropNo;
      question = texts.Question + " for " + name + " (crop number " + std::to_string(FArgs.CropNo) + "). Continue?";
    } else {
      // For all crops the values of the first crop with yield statistics are read, as always.
      if (crops->size() == 0) throw std::runtime_error(texts.NoCrops);
      FSetup.QueryCrop = static_cast<const TStatCrop*>(crops->getItem(1))->GetStatCropNo();
      question = texts.QuestionAll;
    }
    // Nothing has been written up to here, so a refusal needs no undoing.
    if (!aConfirm(question)) {
      Log().Report(texts.Canceled, umtInfo);
      return false;
    }
    Log().Report(texts.Ok, umtInfo);
    FListValues = DebugLevelOfIni() > 0;
    return true;
  } catch (const std::exception& e) {
    Log().Report(e.what(), umtError);
    return false;
  }
}

void TDerivation::Run() {
  try {
    if (!Begin()) return;
    // An error leaves the loop: with steps 35, 36 and 1, a failure in 36 keeps the committed
    // results of 35 and never starts 1.
    for (const int step : Steps())
      Stored(step, StoreDerivedRows(FArgs.CropNo, FArgs.NewCode, FArgs.Overwrite, FListValues,
                                    [this, step] { return Compute(step); }, Log()));
  } catch (const std::exception& e) {
    Log().Report(e.what(), umtError);
  }
}

void TDerivation::Execute(const TConfirm& aConfirm) {
  if (Prepare(aConfirm)) Run();
  // Runs after a refusal or an error as well, so the log is closed with "Done!" in every case.
  Finish();
}

TStoreOutcome StoreDerivedRows(int aCropNo, const std::string& aNewCode, bool aOverwrite, bool aListValues,
                               const std::function<std::vector<TValueRow>()>& aBefore,
                               TImportObserver& aLog) {
  TDatabaseBroker& broker = IniDatabaseBroker();
  const TIndicatorTable table = TableOfCrop(aCropNo);
  // The writer is told at the start whether the target table already holds values of the new code.
  TIndicatorValueWriter writer(broker, table, aOverwrite, CountFor(broker, table, aNewCode) > 0);
  // Must precede aBefore, whose own writes would otherwise fall outside the transaction and
  // survive a rollback.
  writer.Begin();
  const std::vector<TValueRow> rows = aBefore();
  // One object serves all rows. The loop sets the same seven fields each time, so nothing of the
  // previous row is carried into the next.
  TIndicatorValue value;
  for (const TValueRow& row : rows) {
    value.SetNutsCode(row.NutsCode);
    // Crop number 0 stands for all crops and keeps the crop of the row; any other number replaces
    // it. A row of crop 3 is stored under 3 for aCropNo 0, but under 5 for aCropNo 5.
    value.SetStatCropNo(aCropNo != 0 ? aCropNo : row.StatCropNo);
    value.SetIndicatorCode(aNewCode);
    value.SetDecade(row.Decade);
    value.SetIncluded(row.Included);
    value.SetYear(row.Year);
    value.SetIndicatorValue(row.Value);
    if (aListValues) aLog.Report(value.ToString(), umtInfo);
    writer.Write(value, false);
  }
  TStoreOutcome outcome{writer.Inserted(), writer.Deleted(), 0};
  // What was computed but not inserted counts as kept: 10 rows with 7 inserted give 3.
  outcome.Kept = static_cast<long long>(rows.size()) - outcome.Inserted;
  writer.Commit();  // the writer's destructor rolls back whatever has not come this far
  return outcome;
}

void RewriteSeasonInfo(int aStart, int aEnd) {
  TDatabaseBroker& broker = IniDatabaseBroker();
  {
    // On the broker's pooled dataset: its direct statements reconnect an Access database after
    // each, which would end the transaction this delete belongs to.
    TReservedDataset ds(broker);
    ds->SetCommandText(broker.GetStatementText(".\\Queries\\DeleteSeasonInfo.sql"));
    ds->Prepare();
    ds->ExecSQL();
  }
  // The old rows must be gone before the new ones are inserted; ds has been destroyed at the end
  // of the block above.
  auto table = BuildDekadTable(aStart, aEnd);
  broker.PersistObjects(TDekad::ClassType(), ".\\Queries\\InsertSeasonInfo.sql", *table);
}

std::vector<int> DekadRange(int aStart, int aEnd) {
  std::vector<int> result;
  // 34 to 2 gives 34, 35, 36, 1, 2, and 5 to 5 gives one dekad. A start just after the end, such
  // as 5 to 4, gives all 36. The bounds are not checked here.
  if (aEnd >= aStart) {
    for (int d = aStart; d <= aEnd; ++d) result.push_back(d);
  } else {
    for (int d = aStart; d <= 36; ++d) result.push_back(d);
    for (int d = 1; d <= aEnd; ++d) result.push_back(d);
  }
  return result;
}

void ReportStoreOutcome(const TStoreOutcome& aOutcome, const std::string& aWhat, TImportObserver& aLog) {
  if (aOutcome.Deleted > 0)
    aLog.Report("In total, " + std::to_string(aOutcome.Deleted) +
                    " records were deleted in order to make room for new ones ...",
                umtInfo);
  if (aOutcome.Kept > 0)
    aLog.Report("In total, " + std::to_string(aOutcome.Kept) +
                    " records were not inserted because of already existing ones ...",
                umtInfo);
  // Unlike the two reports above, this one is given in either case, so each store leaves at least
  // one line in the log.
  if (aOutcome.Inserted == 0)
    aLog.Report("No records were inserted.", umtInfo);
  else
    aLog.Report("Yes, " + std::to_string(aOutcome.Inserted) + " records were inserted with " + aWhat, umtInfo);
}
