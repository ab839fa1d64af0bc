#include "analysis/UModelSave.h"

#include <cstdio>
#include <exception>

#include "framework/UEntities.h"
#include "framework/UModelHelpers.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "models/UModelIndicatifs.h"
#include "models/UResultsManager.h"

namespace {

constexpr const char* kNotSaved = "Model and prediction were not saved";

std::string TimeStampText(const TSQLTimeStamp& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                t.Second);
  return buffer;
}

// A run number reserved for this save, released again whatever the outcome.
struct TRunNumberReservation {
  ~TRunNumberReservation() { TSettingsManager::Instance().SetBusy(false); }
};

// The time stamp, analysis letter and description of the current settings, restored on
// destruction unless kept.
class TSavedMarkRestore {
 public:
  explicit TSavedMarkRestore(TSettings& aSettings)
      : FSettings(aSettings),
        FTimestamp(aSettings.GetTimestamp()),
        FAnalysis(aSettings.GetANALYSIS()),
        FDescription(aSettings.GetDescription()) {}
  ~TSavedMarkRestore() {
    if (FKept) return;
    FSettings.SetTimestamp(FTimestamp);
    FSettings.SetANALYSIS(FAnalysis);
    FSettings.SetDescription(FDescription);
  }
  TSavedMarkRestore(const TSavedMarkRestore&) = delete;
  TSavedMarkRestore& operator=(const TSavedMarkRestore&) = delete;
  void Keep() { FKept = true; }

 private:
  TSettings& FSettings;
  std::string FTimestamp, FAnalysis, FDescription;
  bool FKept = false;
};

}  // namespace

std::string DefaultModelDescription(char aAnalysis, const std::string& aCropName, const std::string& aRegCode,
                                    int aDekad) {
  const char* kind = aAnalysis == 'S' ? "Scenario " : (aAnalysis == 'M' ? "Moving average " : "Regression ");
  return std::string(kind) + "model for " + aCropName + " in " + aRegCode + " for dekad " + std::to_string(aDekad);
}

bool HasModelToSave(IModelSaveSource& aSource, double& aPrediction, std::string& aAnchor) {
  if (aSource.IsResultAvailable(aPrediction, aAnchor)) return true;
  GetUserMessage().setText("No model selected; unable to save prediction to the database.", umtWarning);
  return false;
}

TModelSaveResult SaveCurrentModel(IModelSaveSource& aSource, const std::string& aDescription,
                                  const std::function<bool()>& aConfirmSimilar) {
  TModelSaveResult result;
  TSettingsManager& manager = TSettingsManager::Instance();
  TSettings& current = manager.Settings();
  const char remembered = manager.GetAppliesTo();
  manager.SetAppliesTo(aSource.AnalysisLetter());
  if (aDescription.empty()) {
    GetUserMessage().setText(kNotSaved, umtWarning);
    return result;
  }

  // A run number: a failure to obtain one ends the save before anything is written.
  manager.SetBusy(false);
  TRunNumberReservation reservation;
  int runId = 0;
  try {
    runId = manager.GetRunId();
  } catch (const std::exception& e) {
    GetUserMessage().setText(std::string(kNotSaved) + ": no run number could be obtained (" + e.what() + ").", umtError);
    return result;
  }
  if (runId <= 0) {
    GetUserMessage().setText(std::string(kNotSaved) + ": no run number could be obtained.", umtError);
    return result;
  }
  current.SetRUN_ID(runId);

  if (!current.GetTimestamp().empty() && remembered == current.GetANALYSIS().c_str()[0] && !aConfirmSimilar()) {
    GetUserMessage().setText(kNotSaved, umtWarning);
    return result;
  }
  // Only a save that wrote its rows marks the settings as saved; any other end puts back what
  // they held, so that the next save is not taken for a second one of the same model.
  TSavedMarkRestore restore(current);
  const TSQLTimeStamp runCode = TSettingsManager::GetRunCode();
  current.SetTimestamp(TimeStampText(runCode));
  // The letter goes with the time stamp: it names the analysis these settings were saved for, so
  // that a second save of them is recognised, and a save given up before this point leaves it.
  current.SetANALYSIS(std::string(1, aSource.AnalysisLetter()));
  current.SetDescription(aDescription.substr(0, 255));
  current.CheckUserName();
  if (!aSource.ConfirmResultViews()) return result;

  double prediction = 0;
  std::string anchor;
  if (!HasModelToSave(aSource, prediction, anchor)) return result;
  TForecastRun run;
  run.SetNUTS_CODE(current.GetNUTS_CODE());
  run.SetSTAT_CROP_NO(current.GetSTAT_CROP_NO());
  run.SetTARGET_YEAR(current.GetTARGET_YEAR());
  run.SetDECADE(current.GetDECADE());
  run.SetANALYSIS(std::string(1, aSource.AnalysisLetter()));
  run.SetRUN_ID(runId);
  run.SetRUN_CODE(runCode);
  TForecastedNutsYield forecast;
  forecast.SetRUN_ID(runId);
  forecast.SetFORECASTED_YIELD(aSource.CalibrationMode() ? MissingValue : prediction);

  std::unique_ptr<TSettings> settings;
  std::unique_ptr<TModelIndicatifs> indicatifs;
  try {
    settings = aSource.CreatePageSettings();
    indicatifs = aSource.GetIndicatifs();
  } catch (const std::exception& e) {
    GetUserMessage().setText(std::string(kNotSaved) + ": " + e.what(), umtError);
    return result;
  }
  if (!indicatifs) {
    GetUserMessage().setText("No indicative figures could be obtained; unable to save prediction to the database.",
                             umtWarning);
    return result;
  }
  indicatifs->SetRUN_ID(runId);
  if (settings) settings->SetRUN_ID(runId);

  // Run, statistics, detail rows, forecast and settings: one transaction.
  try {
    TResultsManager::Instance().SaveResults(forecast, *indicatifs, run, settings.get());
  } catch (const std::exception& e) {
    GetUserMessage().setText(std::string(kNotSaved) + ": " + e.what(), umtError);
    return result;
  }
  restore.Keep();
  result.Saved = true;
  result.RunId = runId;
  GetUserMessage().setText(aSource.AnalysisLetter() == 'R' && aSource.CalibrationMode()
                               ? "Model saved to database."
                               : "Model and prediction saved to database.",
                           umtInfo);
  return result;
}
