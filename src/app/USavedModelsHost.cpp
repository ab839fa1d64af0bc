/*
 * Moves the main window to a saved run and refreshes the saved-models pages of the analyses.
 * Opening a run goes from the selection to the page, then to the settings and finally to the
 * model, because each step builds on the one before. The host registers itself on construction and
 * withdraws on destruction, and it reaches pages and stored settings through the main form it
 * refers to.
 */
#include "app/USavedModelsHost.h"

#include "analysis/UFrameWithPageControl.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UMovingAverageFrame.h"
#include "analysis/UOptionsFrameRegr.h"
#include "analysis/URegressionFrame.h"
#include "analysis/UScenarioFrame.h"
#include "app/UFormMain.h"
#include "app/ULeftFrame.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/UModelHelpers.h"
#include "framework/USettings.h"

namespace {

// A run without a forecast row counts as not calibrated.
bool SavedWithoutForecast(int aRunId) {
  TAggregationList params;
  params.add(new TSqlParameter("RunId", std::to_string(aRunId), "Integer"));
  const std::unique_ptr<TPersistentObject> found =
      IniDatabaseBroker().GetObject(TForecastedNutsYield::ClassType(), ".\\Queries\\ForecastedNutsYield.sql", &params);
  const auto* forecast = dynamic_cast<const TForecastedNutsYield*>(found.get());
  // True only for a row that exists and holds MissingValue as its yield; when no row is found the
  // result is false.
  return forecast != nullptr && forecast->GetFORECASTED_YIELD() == MissingValue;
}

// Gives null both for a page that does not exist and for a widget of another class, so callers
// need a single test.
TFrameWithPageControl* FrameOf(IAnalysisPage* aPage) {
  return aPage ? dynamic_cast<TFrameWithPageControl*>(aPage->Widget()) : nullptr;
}

}  // namespace

TSavedModelsHost::TSavedModelsHost(TFormMain& aForm) : QObject(&aForm), FForm(aForm) {
  setObjectName("SavedModelsHost");
  SetSavedModelsHost(this);
}

TSavedModelsHost::~TSavedModelsHost() {
  // Withdraws only its own registration; a host that was registered later stays in place.
  if (SavedModelsHost() == this) SetSavedModelsHost(nullptr);
}

std::unique_ptr<TSettings> TSavedModelsHost::RetrieveSettingsFromDb(int aRunId) {
  return FForm.RetrieveSettingsFromDb(aRunId);
}

void TSavedModelsHost::ViewSavedModel(TAnalysisType aType, const TSettings& aSettings, const std::string& aAnchor,
                                      QObject* aSender) {
  (void)aSender;
  if (aType == atNone) return;
  // The sum holds only while the analysis types count from 0 in the same order as the pages.
  // atNone has no page and was turned away above.
  const int page = mpRegression + static_cast<int>(aType);
  FForm.LeftFrame()->AdaptDecadePanel(aSettings.GetDECADE(), &FForm);
  FForm.ShowMainPage(mpTimetrend);
  FForm.ShowMainPage(page);
  FForm.ApplySettings(aSettings);
  TFrameWithPageControl* frame = FrameOf(FForm.AnalysisFrame(page));
  if (frame == nullptr) return;
  frame->SetActivePageIndex(TFrameWithPageControl::spOutput);
  if (auto* regression = dynamic_cast<TRegressionFrame*>(frame)) {
    regression->IndicatorsFrameRegr->SetCalibrationMode(SavedWithoutForecast(aSettings.GetRUN_ID()));
    // Simulating stays true while the page change and OpenModel run. It has to be reset on both
    // ways out, which is why the catch block clears it before passing the exception on.
    regression->OptionsFrameRegr->Simulating = true;
    // The notice needs regression settings, a filter other than "Exclude" and a description
    // containing "batch" in lower case.
    const auto* settings = dynamic_cast<const TRegressionSettings*>(&aSettings);
    if (settings && settings->GetDisplayFilterSignificance() != "Exclude" &&
        aSettings.GetDescription().find("batch") != std::string::npos)
      GetUserMessage().setText("The model seems to have been found by the batch mode; the one selected in the "
                               "output frame may differ from it!",
                               umtInfo);
    try {
      FForm.PageControlSubChange(frame);
      regression->OpenModel(aAnchor);
    } catch (...) {
      regression->OptionsFrameRegr->Simulating = false;
      throw;
    }
    regression->SetPageReachedByUser(TFrameWithPageControl::spModelDetails);
    regression->OptionsFrameRegr->Simulating = false;
    return;
  }
  // At most one of the two casts below succeeds, so one call at most opens the anchor's model.
  FForm.PageControlSubChange(frame);
  if (auto* scenario = dynamic_cast<TScenarioFrame*>(frame)) scenario->OpenModel(aAnchor);
  if (auto* movingAverage = dynamic_cast<TMovingAverageFrame*>(frame)) movingAverage->OpenModel(aAnchor);
  frame->SetPageReachedByUser(TFrameWithPageControl::spModelDetails);
}

void TSavedModelsHost::SavedModelsChanged(TAnalysisType aType, QObject* aSender) {
  // Relies on the analysis pages being numbered without gaps. Frames whose page reached by the
  // user is another one are skipped, and so is the sender.
  for (int page = mpRegression; page <= mpMovingAverage; ++page) {
    TFrameWithPageControl* frame = FrameOf(FForm.AnalysisFrame(page));
    if (frame == nullptr || frame->PageReachedByUser() != TFrameWithPageControl::spSavedModels) continue;
    auto* saved = dynamic_cast<TSavedModelsFrame*>(frame->GetSavedModelsFrame());
    if (saved != nullptr && saved != aSender) saved->ShowSavedModels(aType);
  }
}
