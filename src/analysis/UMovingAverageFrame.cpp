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

bool Integer(const std::string& aText, int& aValue) {
  long long value = 0;
  if (!TryStrToIntFixed(aText, value)) return false;
  aValue = static_cast<int>(value);
  return true;
}

}  // namespace

TMovingAverageFrame::TMovingAverageFrame(QWidget* aParent)
    : TFrameWithPageControl(aParent),
      IndicatorsFrameMavg(new TIndicatorsFrameMavg(this)),
      OptionsFrameMavg(new TOptionsFrameMavg(this)),
      OutputFrameMavg(new TOutputFrameMavg(this)),
      ModelDetailsFrameMavg(new TModelDetailsFrameMavg(this)),
      SavedModelsFrameMavg(new TSavedModelsFrame(atMovingAverage, this)) {
  SavedModelsFrameMavg->setObjectName("SavedModelsFrameMavg");
  setObjectName("MovingAverageFrame");
  IndicatorsFrameMavg->setObjectName("IndicatorsFrameMavg");
  OptionsFrameMavg->setObjectName("OptionsFrameMavg");
  OutputFrameMavg->setObjectName("OutputFrameMavg");
  PageControl->addTab(IndicatorsFrameMavg, "Indicators");
  PageControl->addTab(OptionsFrameMavg, "Options");
  PageControl->addTab(OutputFrameMavg, "Output");
  PageControl->addTab(ModelDetailsFrameMavg, "Model details");
  PageControl->addTab(SavedModelsFrameMavg, "Saved models");
  // The model details open with a click on a model's link.
  PageControl->setTabEnabled(spModelDetails, false);

  ConnectGuarded(IndicatorsFrameMavg->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  ConnectGuarded(OptionsFrameMavg->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  ConnectGuarded(OptionsFrameMavg, &TOptionsFrameMavg::OptionStepped, this, [this] { SetPageReachedByUser(1); });
  ConnectGuarded(OutputFrameMavg, &TOutputFrameMavg::AnchorClicked, this,
                 [this](const QString& aAnchor) { AnchorClick(aAnchor); });
}

TIndicatorsFrame* TMovingAverageFrame::GetIndicatorsFrame() { return IndicatorsFrameMavg; }
TOptionsFrame* TMovingAverageFrame::GetOptionsFrame() { return OptionsFrameMavg; }
TOutputFrame* TMovingAverageFrame::GetOutputFrame() { return OutputFrameMavg; }
int TMovingAverageFrame::SubChangeMessage() const { return UM_MovingAvgSubChange; }
std::string TMovingAverageFrame::ExcludedYears() const { return IndicatorsFrameMavg->GetExcludedYears(); }

bool TMovingAverageFrame::IsResultAvailable(double& Prediction, std::string& Anchor) {
  return OutputFrameMavg->ResultIsAvailable(Prediction, Anchor);
}

void TMovingAverageFrame::Next() {
  SetActivePageIndex(GetActivePageIndex() + 1);
  SubPageChanged();
}

// --- host and steps ------------------------------------------------------------------------------

void TMovingAverageFrame::PrepareSubPage(int aSubPage, const TAnalysisPageContext& aValues) {
  RunPlain([&] {
    switch (aSubPage) {
      case spIndicators: {
        IndicatorsFrameMavg->Reset(nullptr);
        IndicatorsFrameMavg->SetCalibrationMode(false);
        TIndicatorSelection& selection = IndicatorsFrameMavg->Selection();
        selection.NutsCode = aValues.NutsCode;
        selection.StatCropNo = aValues.StatCropNo;
        selection.Decade = aValues.Decade;
        IndicatorsFrameMavg->SetExcludedYears(aValues.ExcludedYears);
        selection.StartYear = aValues.StartYear;
        selection.EndYear = aValues.EndYear;
        selection.TargetYear = aValues.TargetYear;
        break;
      }
      case spOptions: OptionsFrameMavg->ResetPanels(); break;
      case spOutput:
        PassSelection(*OutputFrameMavg, aValues, IndicatorsFrameMavg->GetExcludedYears());
        break;
      case spSavedModels:
        PassSelection(*SavedModelsFrameMavg, aValues);
        break;
      default: break;
    }
  });
}

void TMovingAverageFrame::PageControlChange() {
  RunPlain([&] {
    const int s = GetActivePageIndex();
    if (s <= PageReachedByUser()) return;
    SetPageReachedByUser(s);
    switch (s) {
      case spIndicators: IndicatorsFrameMavg->ShowIndicators(); break;
      case spOptions: OptionsFrameMavg->ResetPanels(); break;
      case spOutput:
        OutputFrameMavg->WindowSize = OptionsFrameMavg->WindowSize();
        OutputFrameMavg->MinNumYearsWithData = OptionsFrameMavg->MinNumYearsWithData();
        OutputFrameMavg->MinNumWindows = OptionsFrameMavg->MinNumWindows();
        OutputFrameMavg->SetDebugLevel(DebugLevel());
        OutputFrameMavg->ShowOutput();
        break;
      case spModelDetails:
        GetUserMessage().setText("To be sure that the model details page shows the model you've selected, click on "
                                 "the appropriate link shown on the Output page!",
                                 umtWarning);
        break;
      case spSavedModels:
        for (TAnalysisType type : {atRegression, atScenario, atMovingAverage, atNone}) SavedModelsFrameMavg->ShowSavedModels(type);
        break;
      default: break;
    }
  });
}

void TMovingAverageFrame::Reset() {
  SetPageReachedByUser(-1);
  OptionsFrameMavg->SetDirty(true);
  SavedModelsFrameMavg->Reset();
}

// --- model details -------------------------------------------------------------------------------

void TMovingAverageFrame::AnchorClick(const QString& aAnchor) {
  const std::string anchor = aAnchor.toStdString();
  PrepareModelDetailsFrame(anchor.find('&') == std::string::npos ? anchor : Split('&', anchor, 0));
  PageControl->setTabEnabled(spModelDetails, true);
  GenerateModelDetails(true, OutputFrameMavg->GetResidualMeanSquareFull());
  SetActivePageIndex(spModelDetails);
}

void TMovingAverageFrame::PrepareModelDetailsFrame(const std::string& Anchor) {
  TModelDetailsFrameMavg* details = ModelDetailsFrameMavg;
  details->PrepareFrame(Anchor);
  details->SetExcludedYears(IndicatorsFrameMavg->GetExcludedYears());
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

std::unique_ptr<TModelIndicatifs> TMovingAverageFrame::GetIndicatifs() {
  return ModelDetailsFrameMavg->GetModelIndicatifs();
}

void TMovingAverageFrame::PrintResults() {
  if (GetActivePageIndex() == spOutput)
    PrintOutputPage(*OutputFrameMavg->BitBtnSave);
  else if (GetActivePageIndex() == spModelDetails)
    PrintModelDetails();
}

// --- settings ------------------------------------------------------------------------------------

void TMovingAverageFrame::AssignSettings(const TSettings& ASettings) {
  RunPlain([&] {
    TFrameWithPageControl::AssignSettings(ASettings);
    auto* settings = dynamic_cast<const TMovingAvgSettings*>(&ASettings);
    if (settings == nullptr) return;
    IndicatorsFrameMavg->Reset(nullptr);
    const std::string iniText = TIniObject::Instance().getValue("RecentYearsWindowSize");
    int iniWindow = 0;
    if (!Integer(iniText, iniWindow))
      throw EConvertError("'" + iniText + "' is not a valid integer value for RecentYearsWindowSize");
    int window = iniWindow, years = 3, windows = 3;
    if (!Integer(settings->GetWindowSize(), window)) window = iniWindow;
    if (!Integer(settings->GetMinNumYearsWithData(), years)) years = 3;
    if (!Integer(settings->GetMinNumWindows(), windows)) windows = 3;
    OptionsFrameMavg->SetWindowSize(window);
    OptionsFrameMavg->SetMinNumYearsWithData(years);
    OptionsFrameMavg->SetMinNumWindows(windows);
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
