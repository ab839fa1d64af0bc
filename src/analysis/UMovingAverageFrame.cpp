/*
 * Carries three options (window size, years with data, number of windows) between settings
 * objects, the options page, the output page and the model-details page. Loading settings writes
 * the options page; PassOptions copies that page into the output page, and
 * PrepareModelDetailsFrame copies from the output page into the details. The details therefore
 * follow the options last passed to the output, not later edits. GenerateModelDetails has to come
 * after PrepareModelDetailsFrame, which sets its inputs.
 */
#include "analysis/UMovingAverageFrame.h"

#include <stdexcept>

#include "analysis/UIndicatorsFrameMavg.h"
#include "analysis/UOptionsFrameMavg.h"
#include "analysis/UOutputFrameMavg.h"
#include "analysis/USavedModelsFrame.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

namespace {

// A text that is no integer returns false and leaves aValue as it was, so callers can set a
// fallback first.
bool Integer(const std::string& aText, int& aValue) {
  long long value = 0;
  if (!TryStrToIntFixed(aText, value)) return false;
  aValue = static_cast<int>(value);
  return true;
}

}  // namespace

TMovingAverageFrame::TMovingAverageFrame(QWidget* aParent) : TFrameWithPageControl(aParent) {
  setObjectName("MovingAverageFrame");
  CreateSubPages("Mavg", atMovingAverage, IndicatorsFrameMavg, OptionsFrameMavg, OutputFrameMavg,
                 ModelDetailsFrameMavg);
  PageControl->SetTabWidth(kDrawnTabWidth);
  ConnectGuarded(IndicatorsFrameMavg->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  ConnectGuarded(OptionsFrameMavg->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  // Typing in an edit emits OptionStepped as well, so each user edit, not just a spin step, sets
  // the reached page to 1.
  ConnectGuarded(OptionsFrameMavg, &TOptionsFrameMavg::OptionStepped, this, [this] { SetPageReachedByUser(1); });
  ConnectGuarded(OutputFrameMavg, &TOutputFrameMavg::AnchorClicked, this,
                 [this](const QString& aAnchor) { OpenModel(aAnchor.toStdString()); });
}

int TMovingAverageFrame::SubChangeMessage() const { return UM_MovingAvgSubChange; }

// --- host and steps ------------------------------------------------------------------------------

void TMovingAverageFrame::PassOptions() {
  OutputFrameMavg->WindowSize = OptionsFrameMavg->WindowSize();
  OutputFrameMavg->MinNumYearsWithData = OptionsFrameMavg->MinNumYearsWithData();
  OutputFrameMavg->MinNumWindows = OptionsFrameMavg->MinNumWindows();
}

void TMovingAverageFrame::Reset() {
  SetPageReachedByUser(-1);
  OptionsFrameMavg->SetDirty(true);
  GetSavedModelsFrame()->Reset();
}

// --- model details -------------------------------------------------------------------------------

void TMovingAverageFrame::PrepareModelDetailsFrame(const std::string& Anchor) {
  TModelDetailsFrameMavg* details = ModelDetailsFrameMavg;
  details->PrepareFrame(Anchor);
  details->SetExcludedYears(IndicatorsFrameMavg->GetExcludedYears());
  // Zeroed first because Integer leaves its target alone on failure; otherwise the count from an
  // earlier call would stay.
  details->NumIncludedYears = 0;
  Integer(TSettingsManager::Instance().Settings().GetNumInclYears(), details->NumIncludedYears);
  details->WindowSize = OutputFrameMavg->WindowSize;
  details->MinNumYearsWithData = OutputFrameMavg->MinNumYearsWithData;
  details->MinNumWindows = OutputFrameMavg->MinNumWindows;
  details->SetDebugLevel(DebugLevel());
  int type = -1;
  if (Integer(Anchor, type)) details->SetModelType(type);
  FDetailsSpec = Anchor;
}

void TMovingAverageFrame::GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) {
  RunPlain([&] { ModelDetailsFrameMavg->GenerateModelDetails(ShowOutput, ResidualMeanSquare); });
}

void TMovingAverageFrame::PrintResults() { PrintShownPage(*OutputFrameMavg->BitBtnSave); }

// --- settings ------------------------------------------------------------------------------------

void TMovingAverageFrame::AssignSettings(const TSettings& ASettings) {
  RunPlain([&] {
    TFrameWithPageControl::AssignSettings(ASettings);
    auto* settings = dynamic_cast<const TMovingAvgSettings*>(&ASettings);
    // Settings of another analysis are left to the base class and change no option here, whereas
    // RetrieveSettings throws for them.
    if (settings == nullptr) return;
    IndicatorsFrameMavg->Reset(nullptr);
    const std::string iniText = TIniObject::Instance().getValue("RecentYearsWindowSize");
    int iniWindow = 0;
    // The INI window must be a number even when the settings bring their own, since it is read
    // first as the fallback.
    if (!Integer(iniText, iniWindow))
      throw EConvertError("'" + iniText + "' is not a valid integer value");
    int window = iniWindow, years = 3, windows = 3;
    // With 5 in the INI file, the texts "7", "x" and "4" give 7, 3 and 4. A number below 3 passes
    // here, but the page's setter ignores it and keeps its present value.
    if (!Integer(settings->GetWindowSize(), window)) window = iniWindow;
    if (!Integer(settings->GetMinNumYearsWithData(), years)) years = 3;
    if (!Integer(settings->GetMinNumWindows(), windows)) windows = 3;
    OptionsFrameMavg->SetWindowSize(window);
    OptionsFrameMavg->SetMinNumYearsWithData(years);
    OptionsFrameMavg->SetMinNumWindows(windows);
    // The loaded values would be lost at the next ResetPanels if the page stayed dirty.
    OptionsFrameMavg->SetDirty(false);
  });
}

void TMovingAverageFrame::RetrieveSettings(TSettings& ASettings) {
  RunPlain([&] {
    auto* settings = dynamic_cast<TMovingAvgSettings*>(&ASettings);
    if (settings == nullptr) throw std::runtime_error("Moving-average settings expected");
    settings->SetWindowSize(std::to_string(OptionsFrameMavg->WindowSize()));
    settings->SetMinNumYearsWithData(std::to_string(OptionsFrameMavg->MinNumYearsWithData()));
    settings->SetMinNumWindows(std::to_string(OptionsFrameMavg->MinNumWindows()));
  });
}
