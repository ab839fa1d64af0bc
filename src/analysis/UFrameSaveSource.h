#pragma once
// An analysis frame as the source of the save of the current model: the model selected on its
// output page, the page's settings, and the statistics record that its model-details page builds
// for that model. Before the save goes on from the model-details sub-page, the analyst confirms
// which model is saved when the two pages show different ones.

#include <functional>
#include <memory>

#include "analysis/UModelSave.h"

class TFrameWithPageControl;

class TFrameSaveSource : public IModelSaveSource {
 public:
  // aLetter: "R", "S" or "M"; aSettings builds the page's settings.
  TFrameSaveSource(TFrameWithPageControl& aFrame, char aLetter, std::function<std::unique_ptr<TSettings>()> aSettings);
  char AnalysisLetter() const override { return FLetter; }
  // The regression output page's calibration mode; false for the other analyses.
  bool CalibrationMode() const override;
  // On the model-details sub-page: the frame's comparison of the two pages' models; refused, the
  // save stops. Otherwise true.
  bool ConfirmResultViews() override;
  bool IsResultAvailable(double& aPrediction, std::string& aAnchor) override;
  std::unique_ptr<TSettings> CreatePageSettings() override { return FSettings(); }
  // The model of the output page loaded into the model-details page and its record from there;
  // the report itself is shown anew when the analyst confirmed another model than it showed.
  std::unique_ptr<TModelIndicatifs> GetIndicatifs() override;

 private:
  TFrameWithPageControl& FFrame;
  char FLetter;
  std::function<std::unique_ptr<TSettings>()> FSettings;
  bool FShowReport = false;
};
