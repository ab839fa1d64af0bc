#include "analysis/UScenarioFrame.h"

#include <QApplication>
#include <cmath>
#include <regex>
#include <stdexcept>

#include "analysis/UFormSynchronise.h"
#include "analysis/UIndicatorsFrameScen.h"
#include "analysis/UModelDetailsFrameScen.h"
#include "analysis/UOptionsFrameScen.h"
#include "analysis/UOutputFrameScen.h"
#include "analysis/USavedModelsFrame.h"
#include "framework/UFixedFormat.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UStringList.h"
#include "framework/UUserMessage.h"
#include "models/UModelFitter.h"
#include "models/UModelIndicatifs.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

namespace {

int IntegerOr(const std::string& aText, int aDefault) {
  long long value = 0;
  return TryStrToIntFixed(aText, value) ? static_cast<int>(value) : aDefault;
}

// Indicator codes of settings end up in query text: letters, digits and '_' only.
void CheckIndicatorCodes(const std::string& aCodes) {
  static const std::regex kCode("[A-Za-z0-9_]+");
  TStringList codes;
  codes.SetCommaText(aCodes);
  for (int i = 0; i < codes.Count(); ++i)
    if (!std::regex_match(codes[i], kCode))
      throw std::runtime_error("Invalid indicator code in the settings: \"" + codes[i] + "\"");
}

}  // namespace

TScenarioFrame::TScenarioFrame(QWidget* aParent)
    : TFrameWithPageControl(aParent),
      IndicatorsFrameScen(new TIndicatorsFrameScen(this)),
      OptionsFrameScen(new TOptionsFrameScen(this)),
      OutputFrameScen(new TOutputFrameScen(this)),
      ModelDetailsFrameScen(new TModelDetailsFrameScen(this)),
      FSavedModels(new TSavedModelsFrame(atScenario, this)) {
  setObjectName("ScenarioFrame");
  IndicatorsFrameScen->setObjectName("IndicatorsFrameScen");
  OptionsFrameScen->setObjectName("OptionsFrameScen");
  OutputFrameScen->setObjectName("OutputFrameScen");
  FSavedModels->setObjectName("SavedModelsFrameScen");
  PageControl->addTab(IndicatorsFrameScen, "Indicators");
  PageControl->addTab(OptionsFrameScen, "Options");
  PageControl->addTab(OutputFrameScen, "Output");
  PageControl->addTab(ModelDetailsFrameScen, "Model details");
  PageControl->addTab(FSavedModels, "Saved models");
  PageControl->setTabEnabled(spModelDetails, false);
  BindEvents();
}

TIndicatorsFrame* TScenarioFrame::GetIndicatorsFrame() { return IndicatorsFrameScen; }
TOptionsFrame* TScenarioFrame::GetOptionsFrame() { return OptionsFrameScen; }
TOutputFrame* TScenarioFrame::GetOutputFrame() { return OutputFrameScen; }
QWidget* TScenarioFrame::GetModelDetailsFrame() { return ModelDetailsFrameScen; }
double TScenarioFrame::GetResidualMeanSquareFull() { return OutputFrameScen->GetResidualMeanSquareFull(); }
int TScenarioFrame::SubChangeMessage() const { return UM_ScenarioSubChange; }
std::string TScenarioFrame::ExcludedYears() const { return IndicatorsFrameScen->GetExcludedYears(); }

bool TScenarioFrame::IsResultAvailable(double& Prediction, std::string& Anchor) {
  return OutputFrameScen->ResultIsAvailable(Prediction, Anchor);
}

void TScenarioFrame::Terminate(bool aFromExitMenu) {
  if (aFromExitMenu) OptionsFrameScen->SaveState();
}

void TScenarioFrame::Activate() {
  TFrameWithPageControl::Activate();
  OptionsFrameScen->Activate();
}

// --- events --------------------------------------------------------------------------------------

void TScenarioFrame::BindEvents() {
  TIndicatorsFrameScen* page = IndicatorsFrameScen;
  ConnectGuarded(page->SpeedButtonAddSome, &QPushButton::clicked, this, [this] { AddIndicators(false); });
  ConnectGuarded(page->SpeedButtonAddAll, &QPushButton::clicked, this, [this] { AddIndicators(true); });
  ConnectGuarded(page->SpeedButtonRemoveSome, &QPushButton::clicked, this, [this] {
    IndicatorsFrameScen->RemoveSome();
    SetPageReachedByUser(0);
  });
  ConnectGuarded(page->SpeedButtonRemoveAll, &QPushButton::clicked, this, [this] {
    IndicatorsFrameScen->RemoveAll();
    SetPageReachedByUser(0);
  });
  ConnectGuarded(page->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  ConnectGuarded(OptionsFrameScen->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  ConnectGuarded(OptionsFrameScen, &TOptionsFrameScen::OptionChanged, this, [this] { SetPageReachedByUser(1); });
  ConnectGuarded(OutputFrameScen, &TOutputFrameScen::AnchorClicked, this,
                 [this](const QString& aAnchor) { OpenModel(aAnchor.toStdString()); });
}

void TScenarioFrame::Next() {
  SetActivePageIndex(GetActivePageIndex() + 1);
  SubPageChanged();
}

void TScenarioFrame::AddIndicators(bool aAll) {
  bool syncNeeded = false;
  if (!IndicatorsFrameScen->CheckForMissingValues(aAll, syncNeeded)) return;
  const auto move = [&] { aAll ? IndicatorsFrameScen->AddAll() : IndicatorsFrameScen->AddSome(); };
  if (!syncNeeded) {
    move();
    SetPageReachedByUser(0);
    return;
  }
  switch (TFormSynchronise::Ask(this)) {
    case TFormSynchronise::saYes: {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
      } restore;
      IndicatorsFrameScen->CorrectForMissingValues(aAll);
      SendToMainWindow(UM_SyncExcludedYears, this, 1);
      TSettingsManager::Instance().Settings().SetExcludedYears(IndicatorsFrameScen->GetExcludedYears());
      move();
      IndicatorsFrameScen->UpdateMissingYears();
      SetPageReachedByUser(0);
      break;
    }
    case TFormSynchronise::saNo:
      SetActivePageIndex(GetActivePageIndex() - 1);
      SubPageChanged();
      break;
    default: break;
  }
}

// --- host and steps ------------------------------------------------------------------------------

void TScenarioFrame::HostSubPageChange(const TAnalysisPageContext& aContext) {
  const int s = GetActivePageIndex();
  if (!(PageReachedByUser() < s)) return;
  if (s == spOutput) TSettingsManager::Instance().Settings().SetNUTS_CODE(aContext.NutsCode);
  if (s == spModelDetails) QApplication::processEvents();
  PrepareSubPage(s, aContext);
  PageControlChange();
}

void TScenarioFrame::PrepareSubPage(int aSubPage, const TAnalysisPageContext& aValues) {
  RunPlain([&] {
    switch (aSubPage) {
      case spIndicators: {
        IndicatorsFrameScen->Reset(nullptr);
        TIndicatorSelection& selection = IndicatorsFrameScen->Selection();
        selection.NutsCode = aValues.NutsCode;
        selection.StatCropNo = aValues.StatCropNo;
        selection.Decade = aValues.Decade;
        IndicatorsFrameScen->SetExcludedYears(aValues.ExcludedYears);
        selection.StartYear = aValues.StartYear;
        selection.EndYear = aValues.EndYear;
        selection.TargetYear = aValues.TargetYear;
        break;
      }
      case spOptions: OptionsFrameScen->ResetPanels(); break;
      case spSavedModels:
        PassSelection(*FSavedModels, aValues);
        break;
      case spOutput:
        PassSelection(*OutputFrameScen, aValues, IndicatorsFrameScen->GetExcludedYears());
        break;
      default: break;
    }
  });
}

void TScenarioFrame::PageControlChange() {
  RunPlain([&] {
    const int s = GetActivePageIndex();
    if (s <= PageReachedByUser()) return;
    SetPageReachedByUser(s);
    switch (s) {
      case spIndicators: IndicatorsFrameScen->ShowIndicators(); break;
      case spOptions: OptionsFrameScen->ResetPanels(); break;
      case spOutput: {
        TOutputFrameScen* out = OutputFrameScen;
        TOptionsFrameScen* o = OptionsFrameScen;
        out->SetIncludedIndicators(IndicatorsFrameScen->GetSelectedIndicators());
        out->MinPCompCount = o->MinPCompCount();
        out->MinExplVariance = o->MinExplVariance();
        out->CutoffD1 = o->CutoffD1();
        out->CutoffOpt = o->CutoffOpt();
        out->MinSimYears = o->MinSimYears();
        out->MinObs = o->MinObs();
        out->SetDebugLevel(DebugLevel());
        FTrendFit.reset();
        out->ShowOutput();
        break;
      }
      case spModelDetails:
        GetUserMessage().setText("To be sure that the model details page shows the model you've selected, click on "
                                 "the appropriate link shown on the Output page!",
                                 umtWarning);
        break;
      case spSavedModels:
        for (TAnalysisType type : {atRegression, atScenario, atMovingAverage, atNone}) FSavedModels->ShowSavedModels(type);
        break;
      default: break;
    }
  });
}

// --- the chosen model ----------------------------------------------------------------------------

void TScenarioFrame::PrepareModelDetailsFrame(const std::string& Anchor) {
  FDetailsSpec = Anchor;
  TModelDetailsFrameScen* details = ModelDetailsFrameScen;
  TOutputFrameScen* o = OutputFrameScen;
  details->PrepareFrame(Anchor);
  details->SetExcludedYears(IndicatorsFrameScen->GetExcludedYears());
  details->NumIncludedYears = TSettingsManager::Instance().Settings().AsNumInclYears();
  details->MinPCompCount = o->MinPCompCount;
  details->MinExplVariance = o->MinExplVariance;
  details->MinSimYears = o->MinSimYears;
  details->MinObs = o->MinObs;
  // The cut-off of the run shown: the optimal one after an optimised run that found one.
  const auto& result = o->Result();
  details->CutoffD1 = result && o->CutoffOpt ? result->CutoffUsed : o->CutoffD1;
  long long number = 0;
  if (TryStrToIntFixed(Anchor, number) && number != 0)
    details->SetIncludedIndicators(IndicatorsFrameScen->GetSelectedIndicators());
  const int selected = o->SelectedModelType();
  if (selected >= 0) FModelType = selected;
  details->SetModelType(FModelType);
}

void TScenarioFrame::OpenModel(const std::string& aAnchor) {
  const std::string typeText = aAnchor.substr(0, aAnchor.find('&'));
  int type = IntegerOr(typeText, 0);
  PrepareModelDetailsFrame(typeText);
  PageControl->setTabEnabled(spModelDetails, true);
  const auto& result = OutputFrameScen->Result();
  const int similar = result ? static_cast<int>(result->SimilarYears.size()) : 0;
  if (similar < OutputFrameScen->MinSimYears && type > 0) {
    QApplication::beep();
    GetUserMessage().setText("Not enough similar years found!", umtInfo);
    return;
  }
  if (similar == 0 && type > 0) {
    type = 0;
    GetUserMessage().setText("Error: no similar years found - reverting to trend model!", umtWarning);
  }
  if (type < 0 || type > 2) return;
  FModelType = type;
  ModelDetailsFrameScen->SetModelType(type);
  GenerateModelDetails(true, OutputFrameScen->GetResidualMeanSquareFull());
  SetActivePageIndex(spModelDetails);
}

void TScenarioFrame::GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) {
  if (!FTrendFit) {
    TModelFitter fitter;
    if (!fitter.RoutineBound()) throw std::runtime_error("The numerical library could not be loaded for the trend fit");
    fitter.CalculatePlainTimetrend(OutputFrameScen->Timetrend(), OutputFrameScen->TransformType(),
                                   static_cast<int>(std::lround(OutputFrameScen->YearOffset())));
    FTrendFit = TScenarioTrendFit{static_cast<double>(fitter.DF()), fitter.GetConstCoeff(), fitter.GetLinearCoeff(),
                                  fitter.GetQuadCoeff()};
  }
  ModelDetailsFrameScen->GenerateModelDetails(ShowOutput, ResidualMeanSquare);
}

std::unique_ptr<TModelIndicatifs> TScenarioFrame::GetIndicatifs() {
  const auto& result = OutputFrameScen->Result();
  if (!result) return nullptr;
  if (!FTrendFit) GenerateModelDetails(false, GetResidualMeanSquareFull());
  TScenarioRecordContext context;
  TOutputFrameScen* o = OutputFrameScen;
  context.StartYear = o->StartYear;
  context.EndYear = o->EndYear;
  context.NumIncludedYears = TSettingsManager::Instance().Settings().AsNumInclYears();
  context.Transform = o->TransformType();
  context.YearOffset = o->YearOffset();
  context.TrendOrder = o->Timetrend();
  context.ExcludedYears = IndicatorsFrameScen->GetExcludedYears();
  context.IncludedIndicators = o->IncludedIndicators();
  return BuildScenarioRecord(*result, static_cast<TScenarioModelType>(FModelType), *FTrendFit, context);
}

void TScenarioFrame::PrintResults() {
  if (GetActivePageIndex() == spOutput)
    PrintOutputPage(*OutputFrameScen->BitBtnSave);
  else if (GetActivePageIndex() == spModelDetails)
    PrintModelDetails();
}

// --- settings ------------------------------------------------------------------------------------

void TScenarioFrame::AssignSettings(const TSettings& ASettings) {
  RunPlain([&] {
    auto* settings = dynamic_cast<const TScenarioSettings*>(&ASettings);
    if (settings == nullptr) throw std::runtime_error("Scenario settings expected");
    CheckIndicatorCodes(settings->GetIncludedIndicators());
    const double variance = StrToFloatFixed(settings->GetMinExplVariance());
    const double cutoff = StrToFloatFixed(settings->GetCutOffD1());
    TFrameWithPageControl::AssignSettings(ASettings);
    IndicatorsFrameScen->Reset(nullptr);
    IndicatorsFrameScen->ShowIndicators();
    IndicatorsFrameScen->SetIndicators(settings->GetIncludedIndicators());
    IndicatorsFrameScen->SetButtons();
    TOptionsFrameScen* o = OptionsFrameScen;
    o->SetMinPCompCount(IntegerOr(settings->GetMinPCompCount(), 2));
    o->SetMinExplVariance(variance);
    o->SetCutoffD1(cutoff);
    o->SetMinSimYears(IntegerOr(settings->GetMinSimYears(), 2));
    o->SetMinObs(IntegerOr(settings->GetMinObs(), 10));
    o->SetDirty(false);
    SetPageReachedByUser(1);
  });
}

void TScenarioFrame::RetrieveSettings(TSettings& ASettings) {
  RunPlain([&] {
    auto* settings = dynamic_cast<TScenarioSettings*>(&ASettings);
    if (settings == nullptr) throw std::runtime_error("Scenario settings expected");
    TOptionsFrameScen* o = OptionsFrameScen;
    settings->SetIncludedIndicators(IndicatorsFrameScen->GetSelectedIndicators());
    settings->SetMinPCompCount(std::to_string(o->MinPCompCount()));
    settings->SetMinExplVariance(FormatGeneral6(o->MinExplVariance()));
    settings->SetMinSimYears(std::to_string(o->MinSimYears()));
    settings->SetMinObs(std::to_string(o->MinObs()));
    // The cut-off of the shown run: the optimal one when it was optimised and a trial found enough
    // similar years.
    const auto& result = OutputFrameScen->Result();
    const double cutoff = result && OutputFrameScen->CutoffOpt ? result->CutoffUsed : o->CutoffD1();
    settings->SetCutOffD1(FormatGeneral6(cutoff));
  });
}

void TScenarioFrame::Reset() {
  RunPlain([&] {
    SetPageReachedByUser(-1);
    IndicatorsFrameScen->Reset(nullptr);
    OptionsFrameScen->ResetPanels();
    SetPageReachedByUser(-1);
    OutputFrameScen->Reset();
    FDetailsSpec.clear();
    FTrendFit.reset();
    ModelDetailsFrameScen->Reset();
    PageControl->setTabEnabled(spModelDetails, false);
    FSavedModels->Reset();
  });
}
