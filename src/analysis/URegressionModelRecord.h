#pragma once
// The statistics record of the model chosen on the regression output page, as the save of the
// current model stores it: the model is fitted once more with FITMODEL on the data of the run
// (its free indicators, then the forced ones), and the record takes the search's statistics of
// its row, the refit's constant, trend and indicator coefficients with their t- and p-values, the
// years of the settings and the excluded years, in the same form as the batch regression item
// saves them.

#include <memory>

#include "models/UModelIndicatifs.h"
#include "platform/QuenlibApi.h"

class TRegressionOutput;
class TSettings;

// aRowIndex: index into aOutput.Rows(). Raises when the row does not exist or the refit fails.
std::unique_ptr<TRegressionIndicatifs> BuildRegressionRecord(const TRegressionOutput& aOutput, int aRowIndex,
                                                             const quenlib::TQuenlibRoutines& aRoutines,
                                                             const TSettings& aSettings);

#include <functional>

#include "analysis/UModelSave.h"

class TRegressionSettings;

// The regression page as the source of a save: the selected row of the output, its record, and
// the page's settings (the current settings with the frame's choices written over them by
// aRetrieveSettings).
class TRegressionSaveSource : public IModelSaveSource {
 public:
  TRegressionSaveSource(const TRegressionOutput& aOutput, const quenlib::TQuenlibRoutines& aRoutines,
                        std::function<void(TRegressionSettings&)> aRetrieveSettings);
  char AnalysisLetter() const override { return 'R'; }
  bool CalibrationMode() const override;
  bool IsResultAvailable(double& aPrediction, std::string& aAnchor) override;
  std::unique_ptr<TSettings> CreatePageSettings() override;
  std::unique_ptr<TModelIndicatifs> GetIndicatifs() override;

 private:
  const TRegressionOutput& FOutput;
  const quenlib::TQuenlibRoutines& FRoutines;
  std::function<void(TRegressionSettings&)> FRetrieveSettings;
};
