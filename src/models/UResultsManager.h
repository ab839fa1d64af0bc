#pragma once
// The results manager writes an analysis run to the database and removes it again: one RUN row,
// the model row of its analysis kind with its detail rows (excluded years, included indicators,
// similar years), the forecast row and one MODEL_SETTINGS row per setting. Every value goes to
// the database as a bound parameter. One saved run, and one deleted run, is one transaction on
// the kinds of database that support transactions: on a failure nothing of it stays.

#include <memory>
#include <string>
#include <vector>

#include "framework/UBoundValue.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UEntities.h"
#include "models/UModelIndicatifs.h"
#include "framework/USettings.h"
#include "framework/UModelHelpers.h"

class TResultsManager : public TObject {
 public:
  static TResultsManager& Instance();
  // Frees the manager (making its broker inactive); the next Instance creates a new one.
  static void FreeInstance();
  ~TResultsManager() override;
  TResultsManager(const TResultsManager&) = delete;
  TResultsManager& operator=(const TResultsManager&) = delete;

  // Obtains the broker with the connection values of the INI file when none is held.
  void InitDatabaseBroker();

  // The interactive save: the run row, the model with its detail rows, the forecast (a
  // calibration-code forecast becomes the missing value) and, when given, the settings rows,
  // all in one transaction. The broker is forgotten afterwards. Errors roll back and are raised.
  void SaveResults(TForecastedNutsYield& aResult1, TModelIndicatifs& aResult2, TForecastRun& aResult3,
                   TSettings* aSettings = nullptr);
  // The batch save (broker obtained beforehand): earlier rows of the run are replaced. One
  // transaction with the settings rows when given; errors roll back and are raised.
  void SaveResultsBatch(TForecastRun& aResult1, TModelIndicatifs& aResult2,
                        TForecastedNutsYield& aResult3, TSettings* aSettings = nullptr);
  // One MODEL_SETTINGS row per setting, in one transaction. Double blanks in the description
  // become single ones. A failure rolls back and is reported as an error message, not raised.
  void SaveSettings(TSettings& ASettings);
  // The saved model's description, in one transaction; the broker reconnects afterwards. Errors
  // roll back and are raised.
  void UpdateModelDescription(int aRunId, const std::string& aValue);
  // Each removes every row of the run, in one transaction; errors roll back and are raised.
  void DeleteRegressionModel(int aRunId);
  void DeleteScenarioModel(int aRunId);
  void DeleteMovingAvgResult(int aRunId);
  // Makes the held broker inactive; the reference stays.
  void Wrapup();

  TDatabaseBroker* GetDatabaseBroker() const { return DatabaseBroker; }

 private:
  TResultsManager() = default;

  // A statement with its bound values.
  struct TStatement {
    std::string Sql;
    std::vector<TBoundValue> Values;
  };
  static TStatement BuildInsertStatement(const TSavable& aObject);
  long long Execute(const TStatement& aStatement);
  bool IsAccess() const;
  void ReconnectWhenAccess();
  // Runs aWrite and then reopens the connection on the Access kind, also when aWrite raised (its
  // error goes on; a failure to reopen then does not hide it). Answers what aWrite answers.
  template <class F>
  auto ThenReconnectWhenAccess(F&& aWrite);

  void SaveSavable(const TSavable& aObject);
  // Another program may have saved a run since the run's identifier was taken: where identifiers
  // are counted as MAX + 1 it is taken again within the save's transaction, whose write lock
  // keeps any other program from taking the same one, and given to every row of the run.
  void RenumberRun(TForecastRun& aRun, TModelIndicatifs& aRecord, TForecastedNutsYield& aForecast,
                   TSettings* aSettings);
  void SaveIndicatifsDetails(TModelIndicatifs& aRecord);
  void WriteSettings(TSettings& ASettings);
  void DeleteRun(int aRunId, const std::vector<std::string>& aTables, const std::string& aMessage);
  // Runs aWrites between begin and commit; on an error rolls back and raises it again.
  template <class F>
  void InTransaction(F&& aWrites);

  bool FUpdateFlag = true;
  bool FDeleteFlag = false;
  TDatabaseBroker* DatabaseBroker = nullptr;  // not owned
};
