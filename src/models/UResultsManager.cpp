/*
 * Stores and deletes model runs inside database transactions. A record's class selects its INSERT,
 * whose values travel as bound parameters through Execute, while checked table names go into the
 * statement text. Two flags shared by the writing methods steer SaveSavable: with neither set it
 * inserts, with FUpdateFlag it first deletes the run's rows, with FDeleteFlag alone it only
 * deletes. InitDatabaseBroker must have supplied a broker before batch saves, description updates
 * and deletions; SaveResults and SaveSettings call it themselves. On Access the connection is
 * renewed after writes.
 */
#include "models/UResultsManager.h"

#include <cmath>
#include <exception>
#include <type_traits>

#include "framework/UIniDatabase.h"
#include "framework/UUserMessage.h"

namespace {

const char* const kConnectionLost = "Connection to the database was lost unexpectedly";

// The single instance lives in a function-local static that Instance fills and FreeInstance
// empties; references obtained before FreeInstance are dead afterwards, and the next Instance
// builds a new manager.
std::unique_ptr<TResultsManager>& Holder() {
  static std::unique_ptr<TResultsManager> holder;
  return holder;
}

// At least one character is required, and only letters, digits and underscores pass:
// "MODEL_SETTINGS" is accepted, "RUN x" is not. The cast is needed because isalnum is undefined
// for negative char values.
bool IsIdentifier(const std::string& aName) {
  if (aName.empty()) return false;
  for (char c : aName)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Table names stand in the statement text: only plain identifiers pass.
const std::string& CheckedTable(const std::string& aTable) {
  if (!IsIdentifier(aTable)) throw std::runtime_error("Invalid table name: \"" + aTable + "\"");
  return aTable;
}

// Anything within 1 of the code counts as missing, so a value slightly off through rounding still
// becomes NULL.
bool NearMissing(double aValue) { return std::fabs(aValue - MissingValue) <= 1; }
bool NearMissingOrCalibration(double aValue) {
  return NearMissing(aValue) || std::fabs(aValue - CalibrationCode) <= 1;
}

// Packs the stamp into decimal digits, so numeric order is time order: 5 March 2024, 14:07:09
// gives 20240305140709. The LL factors are needed because the result exceeds 32 bits.
long long RunCodeNumber(const TSQLTimeStamp& aStamp) {
  return aStamp.Year * 10000000000LL + aStamp.Month * 100000000LL + aStamp.Day * 1000000LL +
         aStamp.Hour * 10000LL + aStamp.Minute * 100LL + aStamp.Second;
}

// An entry that is no number, or does not fit an int, yields 1900 instead of an error, so one bad
// excluded year does not stop the save.
int YearOrPlaceholder(const std::string& aEntry) {
  long long year = 0;
  if (!TryStrToIntFixed(aEntry, year) || year < INT32_MIN || year > INT32_MAX) return 1900;
  return static_cast<int>(year);
}

// Stricter than YearOrPlaceholder: a bad entry raises, which abandons the surrounding transaction.
int IntegerEntry(const std::string& aEntry) {
  long long value = 0;
  if (!TryStrToIntFixed(aEntry, value) || value < INT32_MIN || value > INT32_MAX)
    throw EConvertError("'" + aEntry + "' is not a valid integer value");
  return static_cast<int>(value);
}

// Builds "INSERT INTO <table> VALUES(...)" value by value; NULL stands as a constant.
class TInsertBuilder {
 public:
  // The statement names no columns, so the order of the calls that follow must match the table's
  // column order exactly.
  explicit TInsertBuilder(const std::string& aTable) : FSql("INSERT INTO " + CheckedTable(aTable) + " VALUES(") {}
  TInsertBuilder& Int(long long aValue) {
    FValues.push_back(TBoundValue::Integer(NextName(), aValue));
    return *this;
  }
  TInsertBuilder& Float(double aValue) {
    FValues.push_back(TBoundValue::Float(NextName(), aValue));
    return *this;
  }
  // NULL goes into the text as a constant, so no parameter is bound for it.
  TInsertBuilder& FloatOrNull(double aValue, bool aNull) { return aNull ? Constant("NULL") : Float(aValue); }
  TInsertBuilder& Text(const std::string& aValue) {
    FValues.push_back(TBoundValue::Text(NextName(), aValue));
    return *this;
  }
  TInsertBuilder& Constant(const char* aSql) {
    Separate();
    FSql += aSql;
    return *this;
  }
  // Moves the collected values out, so a builder yields one statement and is spent afterwards.
  template <class TStatement>
  TStatement Build() {
    TStatement s;
    s.Sql = FSql + ")";
    s.Values = std::move(FValues);
    return s;
  }

 private:
  // Counts every item, constants included, and puts a comma before all but the first.
  void Separate() {
    if (FCount++ > 0) FSql += ", ";
  }
  // The next value's parameter, ":V<n>", placed in the statement.
  std::string NextName() {
    // Must run before the name is made, since it advances FCount. Parameter numbers therefore
    // equal column positions and skip constants: a number, a constant 0 and a number give ":V1, 0,
    // :V3".
    Separate();
    const std::string name = "V" + std::to_string(FCount);
    FSql += ":" + name;
    return name;
  }
  std::string FSql;
  int FCount = 0;
  std::vector<TBoundValue> FValues;
};

// These seven values open the rows of all three model tables and ModelTail's three close them, so
// a change here shifts the columns of each.
void ModelHead(TInsertBuilder& b, const TModelIndicatifs& m) {
  b.Int(m.GetRUN_ID()).Int(m.GetSTART_YEAR()).Int(m.GetEND_YEAR()).Int(m.GetNUMBER_OF_YEARS())
      .Text(m.GetTRANSFORM_YEARS()).Int(m.GetYEAR_OFFSET()).Int(m.GetORDER_OF_TIMETREND());
}

void ModelTail(TInsertBuilder& b, const TModelIndicatifs& m) {
  b.Float(m.GetCONST_COEF()).Float(m.GetTIMETREND_LIN()).Float(m.GetTIMETREND_QUAD());
}

// Two consecutive blanks become one, in one pass from left to right.
std::string CollapseDoubleBlanks(const std::string& aText) {
  std::string result;
  // After a pair the index jumps past the second blank, so longer runs are only halved: three
  // blanks become two, and four also become two.
  for (std::size_t i = 0; i < aText.size(); ++i) {
    result += aText[i];
    if (aText[i] == ' ' && i + 1 < aText.size() && aText[i + 1] == ' ') ++i;
  }
  return result;
}

void Warn(const std::string& aText) { GetUserMessage().setText(aText, umtWarning); }

}  // namespace

// --- lifecycle ---------------------------------------------------------------------------------

TResultsManager& TResultsManager::Instance() {
  if (!Holder()) Holder().reset(new TResultsManager());
  return *Holder();
}

void TResultsManager::FreeInstance() { Holder().reset(); }

TResultsManager::~TResultsManager() {
  if (DatabaseBroker == nullptr) return;
  try {
    // Only the broker that still lives (an inactive or freed one answers with an error here).
    if (&TDatabaseBroker::Instance() == DatabaseBroker) DatabaseBroker->InActivate();
  } catch (...) {
    // the broker reports its own failures; the manager goes in any case
  }
  DatabaseBroker = nullptr;
}

void TResultsManager::InitDatabaseBroker() {
  // A broker already held is kept; one is requested only when the pointer is null.
  if (DatabaseBroker == nullptr) DatabaseBroker = &IniDatabaseBroker();
}

void TResultsManager::Wrapup() {
  if (DatabaseBroker != nullptr) DatabaseBroker->InActivate();
}

// --- statements --------------------------------------------------------------------------------

TResultsManager::TStatement TResultsManager::BuildInsertStatement(const TSavable& aObject) {
  // The first class that matches decides the column list, so a class derived from another one
  // listed here would have to be tested before its base.
  TInsertBuilder b(aObject.GetTableName());
  if (const auto* run = dynamic_cast<const TForecastRun*>(&aObject)) {
    b.Int(run->GetRUN_ID()).Int(run->GetNUTS_CODE()).Int(run->GetSTAT_CROP_NO()).Int(run->GetDECADE())
        .Text(run->GetANALYSIS()).Int(run->GetTARGET_YEAR()).Int(RunCodeNumber(run->GetRUN_CODE()));
  } else if (const auto* f = dynamic_cast<const TForecastedNutsYield*>(&aObject)) {
    // The second column is the literal 0. A missing forecast gives "(:V1, 0, NULL)", any other
    // "(:V1, 0, :V3)".
    b.Int(f->GetRUN_ID()).Constant("0").FloatOrNull(f->GetFORECASTED_YIELD(), NearMissing(f->GetFORECASTED_YIELD()));
  } else if (const auto* e = dynamic_cast<const TExcludedYear*>(&aObject)) {
    b.Int(e->GetRUN_ID()).Int(e->GetEXCLUDED_YEAR());
  } else if (const auto* y = dynamic_cast<const TSimilarYear*>(&aObject)) {
    b.Int(y->GetRUN_ID()).Int(y->GetSIMILAR_YEAR()).Float(y->GetEUCLID_DISTANCE());
  } else if (const auto* i = dynamic_cast<const TIncludedIndicator*>(&aObject)) {
    b.Int(i->GetRUN_ID()).Text(i->GetINDICATOR_CODE()).Float(i->GetMODEL_COEF()).Float(i->GetCOEF_TVALUE())
        .Float(i->GetCOEF_PVALUE());
  } else if (const auto* r = dynamic_cast<const TRegressionIndicatifs*>(&aObject)) {
    ModelHead(b, *r);
    // The two standard errors become NULL when they are near the missing value or the calibration
    // code; the other figures are written as they are.
    b.Float(r->GetRSQ()).Float(r->GetRSQ_ADJ()).Float(r->GetRES_STD_DEV()).Float(r->GetRMSQ_ERR_PRED())
        .Float(r->GetMALLOWS_CP()).Float(r->GetMAX_VAR_INFL_FACT())
        .FloatOrNull(r->GetSTD_ERR_PRED_MEAN(), NearMissingOrCalibration(r->GetSTD_ERR_PRED_MEAN()))
        .FloatOrNull(r->GetSTD_ERR_PRED_NEW(), NearMissingOrCalibration(r->GetSTD_ERR_PRED_NEW()));
    ModelTail(b, *r);
  } else if (const auto* s = dynamic_cast<const TScenarioIndicatifs*>(&aObject)) {
    ModelHead(b, *s);
    b.Float(s->GetRSQ()).Float(s->GetRMSQ_ERR_PRED()).Int(s->GetPCOMP_COUNT()).Float(s->GetPERC_EXPL_VARIANCE())
        .Float(s->GetCUTOFFD()).Text(s->GetSCEN_MODEL_TYPE()).Float(s->GetSTD_ERR_PRED_NEW());
    ModelTail(b, *s);
  } else if (const auto* m = dynamic_cast<const TMovingAvgIndicatifs*>(&aObject)) {
    ModelHead(b, *m);
    b.Int(m->GetWINDOW_SIZE()).Int(m->GetMIN_NUM_YRS_WITH_DATA()).Int(m->GetMIN_NUM_WINDOWS())
        .Float(m->GetRMSQ_ERR_PRED()).Float(m->GetSTD_ERR_PRED_NEW());
    ModelTail(b, *m);
  } else {
    throw std::runtime_error("No insert statement for objects of class " + aObject.ClassName());
  }
  return b.Build<TStatement>();
}

long long TResultsManager::Execute(const TStatement& aStatement) {
  // The connection is fetched anew for each statement, so none is held across a Reconnect.
  TSQLConnection* connection = DatabaseBroker != nullptr ? DatabaseBroker->GetSQLConnection() : nullptr;
  if (connection == nullptr) throw std::runtime_error(kConnectionLost);
  std::unique_ptr<TSQLCommand> command = connection->Prepare(aStatement.Sql);
  for (const TBoundValue& v : aStatement.Values) v.BindTo(*command);
  return command->Execute();
}

bool TResultsManager::IsAccess() const {
  // No broker, or a system name that StrToDbmsType rejects with an exception, counts as "not
  // Access", so callers need no error handling of their own.
  if (DatabaseBroker == nullptr) return false;
  try {
    return TDatabaseBroker::StrToDbmsType(DatabaseBroker->DatabaseMgmtSystem()) == TDbmsType::Access;
  } catch (const std::exception&) {
    return false;
  }
}

void TResultsManager::ReconnectWhenAccess() {
  if (IsAccess()) DatabaseBroker->Reconnect();
}

template <class F>
auto TResultsManager::ThenReconnectWhenAccess(F&& aWrite) {
  // Runs the write, then reconnects on Access whether it succeeded or threw. The void case needs
  // its own branch because a result has to be kept across the reconnect and then returned, as
  // DeleteRun does with its row count.
  try {
    if constexpr (std::is_void_v<decltype(aWrite())>) {
      aWrite();
      ReconnectWhenAccess();
    } else {
      auto result = aWrite();
      ReconnectWhenAccess();
      return result;
    }
  } catch (...) {
    // A failing reconnect is swallowed here so that the caller sees the original error of the
    // write.
    try {
      ReconnectWhenAccess();
    } catch (...) {
    }
    throw;
  }
}

template <class F>
void TResultsManager::InTransaction(F&& aWrites) {
  // Commit is reached only when aWrites returns normally; an exception passes on to the caller
  // without it.
  if (DatabaseBroker == nullptr) throw std::runtime_error(kConnectionLost);
  TBrokerTransaction transaction(*DatabaseBroker);
  try {
    aWrites();
    transaction.Commit();
  } catch (...) {
    // A deletion that throws leaves the flag set; unless cleared, the next SaveSavable would
    // delete without inserting.
    FDeleteFlag = false;
    throw;
  }
}

// --- writing -----------------------------------------------------------------------------------

void TResultsManager::SaveSavable(const TSavable& aObject) {
  if (DatabaseBroker == nullptr) throw std::runtime_error(kConnectionLost);
  const std::string& table = CheckedTable(aObject.GetTableName());
  ThenReconnectWhenAccess([&] {
    // The delete goes by run number alone and so removes all of the run's rows in this table, not
    // just the one matching aObject. Its row count is ignored, as a run may have none yet.
    if (FUpdateFlag || FDeleteFlag)
      Execute({"DELETE FROM " + table + " WHERE RUN_ID=:RUN_ID",
               {{"RUN_ID", TBoundValue::TKind::Integer, aObject.GetRUN_ID(), 0, ""}}});
    if (!FDeleteFlag || FUpdateFlag) {
      // An insert that does not report exactly one row only warns; the transaction continues.
      if (Execute(BuildInsertStatement(aObject)) != 1)
        Warn("Unexpected code returned after inserting a record into " + table);
    }
  });
}

void TResultsManager::SaveIndicatifsDetails(TModelIndicatifs& aRecord) {
  const int runId = aRecord.GetRUN_ID();
  // The main record is saved with whatever FUpdateFlag the caller chose. From here on this method
  // sets the flag itself for each detail table and leaves it false.
  SaveSavable(aRecord);
  FUpdateFlag = false;

  // Relies on FUpdateFlag being false, since otherwise SaveSavable would also insert the row. The
  // row only supplies the table name and run number.
  auto deleteOnly = [this](const TSavable& aRow) {
    FDeleteFlag = true;
    SaveSavable(aRow);
    FDeleteFlag = false;
  };

  TStringList& excluded = aRecord.GetExcludedYears();
  if (excluded.Count() == 0) {
    TExcludedYear row;
    row.SetRUN_ID(runId);
    deleteOnly(row);
  } else {
    // Only the first saved row carries the flag: for 1999 and 2003 the old rows are deleted, 1999
    // is inserted, then 2003. Left on, the flag would make 2003 delete 1999.
    FUpdateFlag = true;
    for (int i = 0; i < excluded.Count(); ++i) {
      // Skipping happens before the flag is cleared, so the deletion falls to the first entry that
      // has text.
      if (excluded[i].empty()) continue;
      TExcludedYear row;
      row.SetRUN_ID(runId);
      row.SetEXCLUDED_YEAR(YearOrPlaceholder(excluded[i]));
      SaveSavable(row);
      FUpdateFlag = false;
    }
    FUpdateFlag = false;
  }

  if (dynamic_cast<TRegressionIndicatifs*>(&aRecord) != nullptr) {
    TStringList* indicators = nullptr;
    TStringList* tValues = nullptr;
    TStringList* pValues = nullptr;
    aRecord.GetIncludedIndicators(indicators, tValues, pValues);
    // All three lists need entries; if one is empty, the run's old indicator rows are deleted and
    // none are written.
    if (indicators->Count() > 0 && tValues->Count() > 0 && pValues->Count() > 0) {
      FUpdateFlag = true;
      for (int i = 0; i < indicators->Count(); ++i) {
        const std::string name = indicators->Names(i);
        TIncludedIndicator row;
        row.SetRUN_ID(runId);
        row.SetINDICATOR_CODE(name);
        row.SetMODEL_COEF(TModelIndicatifs::StrToFloatEx(indicators->Values(name)));
        // Coefficients, t-values and p-values are matched by indicator name, not by position, so
        // the lists may differ in order.
        row.SetCOEF_TVALUE(TModelIndicatifs::StrToFloatEx(tValues->Values(name)));
        row.SetCOEF_PVALUE(TModelIndicatifs::StrToFloatEx(pValues->Values(name)));
        SaveSavable(row);
        FUpdateFlag = false;
      }
      FUpdateFlag = false;
    } else {
      TIncludedIndicator row;
      row.SetRUN_ID(runId);
      deleteOnly(row);
    }
  }

  if (auto* scenario = dynamic_cast<TScenarioIndicatifs*>(&aRecord)) {
    TStringList& similar = scenario->GetSimilarYears();
    std::unique_ptr<TStringList> distances = scenario->GetDistances();
    if (similar.Count() != distances->Count()) Warn("Similar years and distances don't have the same length!");
    if (similar.Count() == 0) {
      TSimilarYear row;
      row.SetRUN_ID(runId);
      deleteOnly(row);
    } else {
      FUpdateFlag = true;
      for (int i = 0; i < similar.Count(); ++i) {
        TSimilarYear row;
        row.SetRUN_ID(runId);
        row.SetSIMILAR_YEAR(IntegerEntry(similar[i]));
        // Stands when the scenario supplies no distances at all; the similar years are then still
        // stored.
        double distance = MissingValue;
        if (distances->Count() > 0) {
          const std::string& text = distances->Get(i);
          double squared = 0;
          if (!TryStrToFloatFixed(text, squared))
            throw EConvertError("'" + text + "' is not a valid floating point value");
          // The list holds squared distances, so "6.25" is stored as 2.5.
          distance = std::sqrt(squared);
        }
        row.SetEUCLID_DISTANCE(distance);
        SaveSavable(row);
        FUpdateFlag = false;
      }
      FUpdateFlag = false;
    }
  }
}

// Writes one row per property, holding run number, property name, text and number. It only inserts
// and ignores both flags.
void TResultsManager::WriteSettings(TSettings& ASettings) {
  if (DatabaseBroker == nullptr) throw std::runtime_error(kConnectionLost);
  const std::string& table = CheckedTable(ASettings.GetTableName());
  const TPropertyTable& properties = ASettings.Properties();
  // The properties at index 0 to 5 are not stored as rows.
  for (int k = 6; k < properties.Count(); ++k) {
    const TPropertyInfo& property = properties[k];
    if (!property.Readable() || property.Kind == TPropertyKind::Record) continue;
    const std::string value = GetPropText(ASettings, property.Name);
    double number = 0;
    TInsertBuilder b(table);
    b.Int(ASettings.GetRUN_ID()).Text(property.Name);
    // A number goes into the numeric column with an empty text, anything else into the text column
    // with 0: "12.5" gives "" and 12.5, "abc" gives "abc" and 0. Numbers above 2e13 are kept as
    // text.
    if (TryStrToFloatFixed(value, number) && number <= 2e13)
      b.Text("").Float(number);
    else
      b.Text(value).Float(0);
    if (Execute(b.Build<TStatement>()) != 1)
      Warn("Unexpected code returned after inserting a record into " + table);
  }
}

void TResultsManager::RenumberRun(TForecastRun& aRun, TModelIndicatifs& aRecord, TForecastedNutsYield& aForecast,
                                  TSettings* aSettings) {
  // The broker is used unchecked, so this must run where InTransaction has already tested it.
  const TDbmsType kind = TDatabaseBroker::StrToDbmsType(DatabaseBroker->DatabaseMgmtSystem());
  if (kind != TDbmsType::Sqlite && kind != TDbmsType::Access) return;
  const int next = DatabaseBroker->GetNextValueFor("RUN\\RUN_ID");
  // Numbers only move upwards: with run 12, a next value of 15 renumbers all the objects to 15,
  // while 12 leaves them alone. They must change together, because their rows are linked by
  // RUN_ID.
  if (next <= aRun.GetRUN_ID()) return;
  aRun.SetRUN_ID(next);
  aRecord.SetRUN_ID(next);
  aForecast.SetRUN_ID(next);
  if (aSettings != nullptr) aSettings->SetRUN_ID(next);
}

void TResultsManager::SaveResults(TForecastedNutsYield& aResult1, TModelIndicatifs& aResult2,
                                  TForecastRun& aResult3, TSettings* aSettings) {
  // Drops the broker pointer on every way out, exceptions included, and is therefore declared
  // before InitDatabaseBroker. Methods that need a broker raise afterwards until it is initialised
  // again.
  struct TForget {
    TDatabaseBroker*& Broker;
    ~TForget() { Broker = nullptr; }
  } forget{DatabaseBroker};
  InitDatabaseBroker();
  FUpdateFlag = false;
  if (aSettings != nullptr) aSettings->SetDescription(CollapseDoubleBlanks(aSettings->GetDescription()));
  try {
    InTransaction([&] {
      SaveSavable(aResult3);
      SaveIndicatifsDetails(aResult2);
      // BuildInsertStatement turns only the missing value into NULL for a forecast, so the
      // calibration code is replaced first. The caller's object keeps the change.
      if (aResult1.GetFORECASTED_YIELD() == CalibrationCode) aResult1.SetFORECASTED_YIELD(MissingValue);
      SaveSavable(aResult1);
      if (aSettings != nullptr) WriteSettings(*aSettings);
    });
  } catch (...) {
    // SaveIndicatifsDetails may throw while the flag is on; clearing it keeps later saves from
    // deleting rows unasked.
    FUpdateFlag = false;
    throw;
  }
}

void TResultsManager::SaveResultsBatch(TForecastRun& aResult1, TModelIndicatifs& aResult2,
                                       TForecastedNutsYield& aResult3, TSettings* aSettings) {
  // Makes the run and its main model record replace rows stored under the same number;
  // SaveIndicatifsDetails then turns the flag off.
  FUpdateFlag = true;
  if (aSettings != nullptr) aSettings->SetDescription(CollapseDoubleBlanks(aSettings->GetDescription()));
  try {
    // The transaction lies inside the reconnect wrapper, so it has ended before the wrapper renews
    // the connection.
    ThenReconnectWhenAccess([&] {
      InTransaction([&] {
        // Has to come first: every later statement reads its run number from these objects.
        RenumberRun(aResult1, aResult2, aResult3, aSettings);
        SaveSavable(aResult1);
        SaveIndicatifsDetails(aResult2);
        SaveSavable(aResult3);
        if (aSettings != nullptr) WriteSettings(*aSettings);
      });
    });
  } catch (...) {
    FUpdateFlag = false;
    throw;
  }
}

void TResultsManager::SaveSettings(TSettings& ASettings) {
  // Unlike the other saves, this one reports a failure as a user message and returns normally, so
  // the caller gets no exception.
  try {
    InitDatabaseBroker();
    ASettings.SetDescription(CollapseDoubleBlanks(ASettings.GetDescription()));
    InTransaction([&] { WriteSettings(ASettings); });
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}

void TResultsManager::UpdateModelDescription(int aRunId, const std::string& aValue) {
  if (DatabaseBroker == nullptr) throw std::runtime_error(kConnectionLost);
  try {
    // Settings are stored one per row, so the row to change is the one whose DESCRIPTION column
    // holds the name 'Description'.
    TStatement s{"UPDATE MODEL_SETTINGS SET STRVALUE=:STRVALUE WHERE RUN_ID=:RUN_ID AND DESCRIPTION='Description'",
                 {{"STRVALUE", TBoundValue::TKind::Text, 0, 0, aValue},
                  {"RUN_ID", TBoundValue::TKind::Integer, aRunId, 0, ""}}};
    InTransaction([&] { Execute(s); });
  } catch (...) {
    // Here the reconnect follows on every database system, not just Access; after a failure its
    // own error is dropped in favour of the first.
    try {
      DatabaseBroker->Reconnect();
    } catch (...) {
    }
    throw;
  }
  DatabaseBroker->Reconnect();
}

void TResultsManager::DeleteRun(int aRunId, const std::vector<std::string>& aTables,
                                const std::string& aMessage) {
  if (DatabaseBroker == nullptr) throw std::runtime_error("Connection to the database was lost!");
  std::vector<std::string> emptied;
  // All tables are emptied in one transaction, in the order given; the callers below put RUN last,
  // after the tables that refer to the run by its number.
  InTransaction([&] {
    for (const std::string& table : aTables) {
      const long long rows = ThenReconnectWhenAccess([&] {
        return Execute({"DELETE FROM " + CheckedTable(table) + " WHERE RUN_ID=:RUN_ID",
                        {{"RUN_ID", TBoundValue::TKind::Integer, aRunId, 0, ""}}});
      });
      // Tables without rows for this run are normal and produce no message.
      if (rows > 0) emptied.push_back(table);
    }
  });
  // Told only once the run is gone for good.
  for (const std::string& table : emptied) GetUserMessage().setText(aMessage + table, umtInfo);
}

void TResultsManager::DeleteRegressionModel(int aRunId) {
  DeleteRun(aRunId,
            {"MODEL_REGR_INDICATIFS", "MODEL_INCL_INDICATORS", "FOREYIELD_HIS_REGION", "MODEL_EXCL_YEARS",
             "MODEL_SETTINGS", "RUN"},
            "Successfullly deleted one or more records from table ");
}

void TResultsManager::DeleteScenarioModel(int aRunId) {
  DeleteRun(aRunId,
            {"MODEL_SCEN_INDICATIFS", "MODEL_SCEN_SIM_YEARS", "MODEL_INCL_INDICATORS", "FOREYIELD_HIS_REGION",
             "MODEL_EXCL_YEARS", "MODEL_SETTINGS", "RUN"},
            "Successfullly deleted record(s) from table ");
}

void TResultsManager::DeleteMovingAvgResult(int aRunId) {
  DeleteRun(aRunId,
            {"MODEL_MAVG_INDICATIFS", "FOREYIELD_HIS_REGION", "MODEL_EXCL_YEARS", "MODEL_SETTINGS", "RUN"},
            "Successfullly deleted record(s) from table ");
}
