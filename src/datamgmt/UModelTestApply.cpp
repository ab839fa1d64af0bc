/*
 * Runs a batch function in the middle of an interactive session and puts the session's state back
 * around it. Apply first copies what the run may disturb (connection, settings, fitted trend,
 * calibration mode), then frees the engine singletons, calls the run, frees them again and writes
 * the copies back. The order of the restoring matters: the broker is reactivated before the
 * settings manager is asked for, and the array manager is filled last, from the copied settings.
 * An error of the run is held until this is done and outranks an error of the restoring.
 */
#include "datamgmt/UModelTestApply.h"

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

#include "framework/UArrayManager.h"
#include "framework/UCalendar.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/USqlTimeStamp.h"
#include "models/UResultsManager.h"
#include "models/UScenarioModel.h"
#include "models/UStatsManager.h"

namespace {

struct TConnection {
  // Stays false when the broker could not be asked; Reactivate then falls back on the INI's
  // connection.
  bool Known = false;
  std::string Dbms, Provider, Username;
  bool UseDps = false;
};

// The record is assigned only after every getter has returned, so an exception leaves the default
// one with Known false and never a half-filled one.
TConnection CurrentConnection() {
  TConnection connection;
  try {
    const TDatabaseBroker& broker = TDatabaseBroker::Instance();
    connection = {true, broker.DatabaseMgmtSystem(), broker.DbxProviderStr(), broker.Username(), broker.UseDps()};
  } catch (const std::exception&) {
  }
  return connection;
}

std::string Ini(const std::string& aKey) { return TIniObject::Instance().getValue(aKey); }

// The broker active again on the connection it had. The INI's own choice connects with the INI's
// credentials; another connection has none in store, so the broker asks where it needs them.
void Reactivate(const TConnection& aConnection) {
  // A broker that is still active is left alone; an exception from the query counts as not active,
  // and the reconnecting below goes ahead.
  try {
    if (TDatabaseBroker::Instance().Active()) return;
  } catch (const std::exception&) {
  }
  const bool iniDps = Ini("UseDps") == "Y";
  // The INI keeps the provider under a different key for each kind of connection, so the flag has
  // to be read first.
  const std::string iniProvider = iniDps ? Ini("DbxProviderStr") : Ini("DbQualifier");
  if (!aConnection.Known || (aConnection.UseDps == iniDps && aConnection.Provider == iniProvider)) {
    IniDatabaseBroker();
    return;
  }
  TDatabaseBroker::Instance(aConnection.Provider, aConnection.Username, "", aConnection.Dbms, aConnection.UseDps);
}

// The copy's class follows the analysis type; a type not named here gets a plain TSettings.
std::unique_ptr<TSettings> NewSettingsOf(TAnalysisType aKind) {
  if (aKind == atScenario) return std::make_unique<TScenarioSettings>();
  if (aKind == atMovingAverage) return std::make_unique<TMovingAvgSettings>();
  if (aKind == atRegression) return std::make_unique<TRegressionSettings>();
  return std::make_unique<TSettings>();
}

// The engine's singletons, so that the run starts and the program goes on with fresh ones.
void FreeEngineSingletons() {
  TResultsManager::FreeInstance();
  TStatsManager::FreeInstance();
  TScenarioModel::FreeInstance();
  TArrayManager::FreeInstance();
}

// Falls back on 1, the calendar year, when the month cannot be read or its number is above 12.
int StartMonth() {
  try {
    const int month = MonthNumberOf(GetAgriculturalYearStart());
    return month > 12 ? 1 : month;
  } catch (const std::exception&) {
    return 1;
  }
}

// The analyst's selection back in the array manager.
void RestoreArrays(const TSettings& aSettings) {
  TArrayManager& arrays = TArrayManager::Instance();
  arrays.SetNutsCode(aSettings.GetNUTS_CODE());
  arrays.SetStatCropNo(aSettings.GetSTAT_CROP_NO());
  arrays.SetDecade(aSettings.GetDECADE());
  // A year of zero or below counts as not set, here and for the end and target years further down.
  arrays.SetStartYear(aSettings.AsStartYear() > 0 ? aSettings.AsStartYear() : 1975);
  const auto day = std::chrono::floor<std::chrono::days>(Now());
  const std::chrono::year_month_day date(day);
  int endYear = 0, targetYear = 0;
  TModelTestApply::DefaultYears(StartMonth(), static_cast<int>(static_cast<unsigned>(date.month())),
                                static_cast<int>(date.year()), endYear, targetYear);
  arrays.SetEndYear(aSettings.AsEndYear() > 0 ? aSettings.AsEndYear() : endYear);
  arrays.SetTargetYear(aSettings.AsTargetYear() > 0 ? aSettings.AsTargetYear() : targetYear);
  arrays.SetExcludedYears(aSettings.GetExcludedYears());
  arrays.SetIncludeDataWhenYieldMissing(true);
}

}  // namespace

void TModelTestApply::DefaultYears(int aStartMonth, int aCurrentMonth, int aCurrentYear, int& aEndYear,
                                   int& aTargetYear) {
  // With a start month of 9 and the current year 2024, month 5 gives end 2023 and target 2024,
  // while month 10 gives 2024 and 2025. The target is the end year plus one in both branches.
  if (aStartMonth <= 1 || aCurrentMonth < aStartMonth) {
    aEndYear = aCurrentYear - 1;
    aTargetYear = aCurrentYear;
  } else {
    aEndYear = aCurrentYear;
    aTargetYear = aCurrentYear + 1;
  }
}

TModelTestOutcome TModelTestApply::Apply(const std::string& aSettingsFile, const TModelTestBatchRun& aRun) {
  TSettingsManager* manager = nullptr;
  TModelTestOutcome outcome;
  try {
    // Asked before any singleton is freed, so that a failure here raises while the engine's
    // objects are still in place.
    manager = &TSettingsManager::Instance();
    manager->SetBusy(false);
    outcome.FirstRunId = manager->GetRunId();
  } catch (const std::exception&) {
    throw std::runtime_error("Not able to query database for next RUN_ID!");
  }
  const TConnection connection = CurrentConnection();
  const TAnalysisType kind = manager->GetAnalysisType();
  std::unique_ptr<TSettings> copy = NewSettingsOf(kind);
  copy->Assign(manager->Settings());
  const TYieldArray fittedTrend = manager->GetFittedTrend();
  const bool calibration = manager->GetCalibrationMode();

  // Holds an exception of whatever type, so the restoring below is reached on every path out of
  // the run.
  std::exception_ptr failure;
  try {
    FreeEngineSingletons();
    outcome.ExitCode = aRun(aSettingsFile, calibration);
  } catch (...) {
    failure = std::current_exception();
  }
  // Whatever the run did: the analyst's connection, settings and selection.
  try {
    FreeEngineSingletons();
    Reactivate(connection);
    // Asked for anew instead of using the pointer from before the run, so nothing depends on that
    // object still being there.
    TSettingsManager& restored = TSettingsManager::Instance();
    restored.Settings().Assign(*copy);
    restored.SetAppliesTo(TSettingsManager::AnalysisTypeToChar(kind));
    restored.SetFittedTrend(fittedTrend);
    restored.SetCalibrationMode(calibration);
    RestoreArrays(*copy);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  return outcome;
}
