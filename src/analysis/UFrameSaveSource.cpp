/*
 * Feeds the save of the current model from an analysis frame. ConfirmResultViews comes first and
 * leaves in FShowReport whether the visible report has to follow the saved model; GetIndicatifs
 * reads that flag when it prepares the model and fetches its record.
 */
#include "analysis/UFrameSaveSource.h"

#include "analysis/UFrameWithPageControl.h"
#include "analysis/UModelDetailsFrameRegr.h"
#include "analysis/UOutputFrame.h"
#include "analysis/UOutputFrameRegr.h"
#include "analysis/URegressionFrame.h"
#include "framework/USettings.h"
#include "models/UModelIndicatifs.h"

TFrameSaveSource::TFrameSaveSource(TFrameWithPageControl& aFrame, char aLetter,
                                   std::function<std::unique_ptr<TSettings>()> aSettings)
    : FFrame(aFrame), FLetter(aLetter), FSettings(std::move(aSettings)) {}

bool TFrameSaveSource::CalibrationMode() const {
  const auto* regression = dynamic_cast<const TRegressionFrame*>(&FFrame);
  return regression != nullptr && regression->OutputFrameRegr->CalibrationMode;
}

bool TFrameSaveSource::ConfirmResultViews() {
  // Cleared on every call, so a Yes given for an earlier save cannot redraw the report in this
  // one.
  FShowReport = false;
  if (FFrame.GetActivePageIndex() != TFrameWithPageControl::spModelDetails) return true;
  // 0 means that both pages name the same model, 1 that the analyst said Yes, -1 that the save
  // stops.
  const int answer = FFrame.CompareResultViews();
  FShowReport = answer == 1;
  return answer >= 0;
}

bool TFrameSaveSource::IsResultAvailable(double& aPrediction, std::string& aAnchor) {
  return FFrame.IsResultAvailable(aPrediction, aAnchor);
}

std::unique_ptr<TModelIndicatifs> TFrameSaveSource::GetIndicatifs() {
  if (auto* regression = dynamic_cast<TRegressionFrame*>(&FFrame))
    regression->ModelDetailsFrameRegr->CalibrationMode = regression->OutputFrameRegr->CalibrationMode;
  const std::string spec = FFrame.GetOutputFrame()->GetModelSpec();
  // The model is what stands before '&': "A,B&57" gives "A,B". Without '&', find returns npos and
  // substr keeps the whole text.
  FFrame.PrepareModelDetailsFrame(spec.substr(0, spec.find('&')));
  const double residualMeanSquare = FFrame.GetResidualMeanSquareFull();
  // The page shows missing statistics as "*"; the record reads the list of a report made without
  // page, where they stay numbers.
  if (FShowReport) FFrame.GenerateModelDetails(true, residualMeanSquare);
  FFrame.GenerateModelDetails(false, residualMeanSquare);
  return FFrame.GetIndicatifs();
}
