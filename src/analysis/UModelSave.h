#pragma once
// The save of the current model and its forecast, as File > Save current model and the Save
// buttons of the output pages run it once the description is known: a new run number, the run
// row, the model's statistics with their detail rows, the forecast and the settings of the
// analysis are written in one transaction. "Model and prediction saved to database." (or, in
// calibration mode, "Model saved to database.") is reported only after that transaction has
// committed; a failed run number or a failed write ends the save with an error message and
// leaves nothing of it in the database. No widgets: the main window answers the questions.

#include <functional>
#include <memory>
#include <string>

class TModelIndicatifs;
class TSettings;

// What the active analysis frame supplies to the save.
class IModelSaveSource {
 public:
  virtual ~IModelSaveSource() = default;
  // "R", "S" or "M".
  virtual char AnalysisLetter() const = 0;
  // The regression page in calibration mode: the forecast is stored as missing.
  virtual bool CalibrationMode() const = 0;
  // Whether the save goes on with the model selected on the output page when another page shows
  // another model (asked of the analyst); false stops the save without a message.
  virtual bool ConfirmResultViews() { return true; }
  // The selected model's forecast and link text; false when no model is selected.
  virtual bool IsResultAvailable(double& aPrediction, std::string& aAnchor) = 0;
  // The page's settings: a new settings object of the analysis filled from the current settings
  // and the frame's choices.
  virtual std::unique_ptr<TSettings> CreatePageSettings() = 0;
  // The statistics record of the model to save; nullptr when none can be built.
  virtual std::unique_ptr<TModelIndicatifs> GetIndicatifs() = 0;
};

struct TModelSaveResult {
  bool Saved = false;
  int RunId = 0;
};

// Whether the source has a model selected; without one, the warning that nothing can be saved
// ("No model selected; ..."). The save asks it before the description and again before writing.
bool HasModelToSave(IModelSaveSource& aSource, double& aPrediction, std::string& aAnchor);

// aDescription: the answer of the description box (empty: cancelled). aConfirmSimilar asks
// whether a model that seems saved before is to be saved again (true: go on).
TModelSaveResult SaveCurrentModel(IModelSaveSource& aSource, const std::string& aDescription,
                                  const std::function<bool()>& aConfirmSimilar);

// The default description: "Regression model for Grain maize in NL12 for dekad 15".
std::string DefaultModelDescription(char aAnalysis, const std::string& aCropName, const std::string& aRegCode,
                                    int aDekad);
