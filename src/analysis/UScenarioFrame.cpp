/*
 * Connects the scenario pages: indicators and options go to the output page, its run goes on to
 * the model details, and all of it can be loaded from or stored in scenario settings. PassOptions
 * copies the options to the output page, and the details are later prepared from those copies, so
 * a report matches its run even if the options page has been edited since. OpenModel settles the
 * model type in FModelType, which GetIndicatifs then checks against the run's result.
 * AssignSettings and RetrieveSettings are each other's counterpart.
 */
#include "analysis/UScenarioFrame.h"

#include <QApplication>
#include <cmath>
#include <stdexcept>

#include "analysis/UIndicatorsFrameScen.h"
#include "analysis/UModelDetailsFrameScen.h"
#include "analysis/UOptionsFrameScen.h"
#include "analysis/UOutputFrameScen.h"
#include "analysis/USavedModelsFrame.h"
#include "framework/UEntities.h"
#include "framework/UFixedFormat.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UStringList.h"
#include "framework/UUserMessage.h"
#include "models/UModelIndicatifs.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

namespace {

// Text that is no integer gives the default, so optional settings and odd anchors do not raise.
int IntegerOr(const std::string& aText, int aDefault) {
  long long value = 0;
  return TryStrToIntFixed(aText, value) ? static_cast<int>(value) : aDefault;
}

// Indicator codes of settings end up in query text within quotes.
void CheckIndicatorCodes(const std::string& aCodes) {
  // The first bad code raises and names itself; the caller runs this before it changes a page.
  TStringList codes;
  codes.SetCommaText(aCodes);
  for (int i = 0; i < codes.Count(); ++i)
    if (!IsValidIndicatorCode(codes[i]))
      throw std::runtime_error("Invalid indicator code in the settings: \"" + codes[i] + "\"");
}

}  // namespace

TScenarioFrame::TScenarioFrame(QWidget* aParent) : TFrameWithPageControl(aParent) {
  setObjectName("ScenarioFrame");
  CreateSubPages("Scen", atScenario, IndicatorsFrameScen, OptionsFrameScen, OutputFrameScen, ModelDetailsFrameScen);
  PageControl->SetTabWidth(kDrawnTabWidth);
  // Dereferences the page pointers, which CreateSubPages has to set first.
  BindEvents();
}

int TScenarioFrame::SubChangeMessage() const { return UM_ScenarioSubChange; }

void TScenarioFrame::Terminate(bool aFromExitMenu) {
  // Closing in another way leaves the saved state of the options as it was.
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
  ConnectStepBack(page->SpeedButtonRemoveSome, 0, [this] { IndicatorsFrameScen->RemoveSome(); });
  ConnectStepBack(page->SpeedButtonRemoveAll, 0, [this] { IndicatorsFrameScen->RemoveAll(); });
  ConnectGuarded(page->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  ConnectGuarded(OptionsFrameScen->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  // A changed option puts the reached page at 1, as AssignSettings does after loading options.
  ConnectGuarded(OptionsFrameScen, &TOptionsFrameScen::OptionChanged, this, [this] { SetPageReachedByUser(1); });
  ConnectGuarded(OutputFrameScen, &TOutputFrameScen::AnchorClicked, this,
                 [this](const QString& aAnchor) { OpenModel(aAnchor.toStdString()); });
}

void TScenarioFrame::AddIndicators(bool aAll) {
  // The lambda holds aAll by reference, so it must be called before AddCheckedIndicators returns
  // and must not be stored.
  AddCheckedIndicators(aAll, 1, [&] { aAll ? IndicatorsFrameScen->AddAll() : IndicatorsFrameScen->AddSome(); });
}

// --- host and steps ------------------------------------------------------------------------------

void TScenarioFrame::PassOptions() {
  // These are copies: later edits on the options page do not reach the output page until this runs
  // again.
  TOutputFrameScen* out = OutputFrameScen;
  TOptionsFrameScen* o = OptionsFrameScen;
  out->SetIncludedIndicators(IndicatorsFrameScen->GetSelectedIndicators());
  out->MinPCompCount = o->MinPCompCount();
  out->MinExplVariance = o->MinExplVariance();
  out->CutoffD1 = o->CutoffD1();
  out->CutoffOpt = o->CutoffOpt();
  out->MinSimYears = o->MinSimYears();
  out->MinObs = o->MinObs();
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
  // If trial 7 was the best, this is 0.7 even though another cut-off was entered. An optimised run
  // without a usable trial has the entered value in CutoffUsed.
  details->CutoffD1 = result && o->CutoffOpt ? result->CutoffUsed : o->CutoffD1;
  long long number = 0;
  // Anchor "0", the trend model, and an anchor that is no number leave the indicators of the
  // details page untouched.
  if (TryStrToIntFixed(Anchor, number) && number != 0)
    details->SetIncludedIndicators(IndicatorsFrameScen->GetSelectedIndicators());
  // A negative value means no row is selected, and the type chosen earlier stays.
  const int selected = o->SelectedModelType();
  if (selected >= 0) FModelType = selected;
  details->SetModelType(FModelType);
}

void TScenarioFrame::OpenModel(const std::string& aAnchor) {
  // Keeps the part before '&', so "2&x" gives "2"; without '&' find returns npos and substr takes
  // the whole text.
  const std::string typeText = aAnchor.substr(0, aAnchor.find('&'));
  // An unreadable type becomes 0, the trend model, which needs no similar years.
  int type = IntegerOr(typeText, 0);
  PrepareModelDetailsFrame(typeText);
  PageControl->setTabEnabled(spModelDetails, true);
  const auto& result = OutputFrameScen->Result();
  const int similar = result ? static_cast<int>(result->SimilarYears.size()) : 0;
  // With a minimum of 2, one similar year refuses types 1 and 2 but still lets type 0 through. No
  // run at all counts as no similar years.
  if (similar < OutputFrameScen->MinSimYears && type > 0) {
    QApplication::beep();
    GetUserMessage().setText("Not enough similar years found!", umtInfo);
    return;
  }
  // Reached only when the minimum is 0 or less, because the test above has already returned for
  // larger ones.
  if (similar == 0 && type > 0) {
    type = 0;
    GetUserMessage().setText("Error: no similar years found - reverting to trend model!", umtWarning);
  }
  if (type < 0 || type > 2) return;
  // Replaces the type PrepareModelDetailsFrame took from the selected output row: the clicked link
  // decides. The details page therefore gets its type a second time.
  FModelType = type;
  ModelDetailsFrameScen->SetModelType(type);
  GenerateModelDetails(true, OutputFrameScen->GetResidualMeanSquareFull());
  SetActivePageIndex(spModelDetails);
}

std::unique_ptr<TModelIndicatifs> TScenarioFrame::GetIndicatifs() {
  const auto& result = OutputFrameScen->Result();
  if (!result) return nullptr;
  // Raises before the base class builds the record. The cast needs FModelType to follow the order
  // of the enum: 0 trend, 1 plain, 2 weighed.
  CheckScenarioModelSaveable(*result, static_cast<TScenarioModelType>(FModelType));
  return TFrameWithPageControl::GetIndicatifs();
}

void TScenarioFrame::PrintResults() { PrintShownPage(*OutputFrameScen->BitBtnSave); }

// --- settings ------------------------------------------------------------------------------------

void TScenarioFrame::AssignSettings(const TSettings& ASettings) {
  RunPlain([&] {
    auto* settings = dynamic_cast<const TScenarioSettings*>(&ASettings);
    if (settings == nullptr) throw std::runtime_error("Scenario settings expected");
    // Everything that can reject the settings, the two number conversions included, stands before
    // the first change, so bad settings leave the pages as they were.
    CheckIndicatorCodes(settings->GetIncludedIndicators());
    const double variance = StrToFloatFixed(settings->GetMinExplVariance());
    const double cutoff = StrToFloatFixed(settings->GetCutOffD1());
    TFrameWithPageControl::AssignSettings(ASettings);
    IndicatorsFrameScen->Reset(nullptr);
    IndicatorsFrameScen->ShowIndicators();
    IndicatorsFrameScen->SetIndicators(settings->GetIncludedIndicators());
    IndicatorsFrameScen->SetButtons();
    TOptionsFrameScen* o = OptionsFrameScen;
    // The counts fall back to 2, 2 and 10 when their text is no integer, while a bad variance or
    // cut-off raises.
    o->SetMinPCompCount(IntegerOr(settings->GetMinPCompCount(), 2));
    o->SetMinExplVariance(variance);
    o->SetCutoffD1(cutoff);
    o->SetMinSimYears(IntegerOr(settings->GetMinSimYears(), 2));
    o->SetMinObs(IntegerOr(settings->GetMinObs(), 10));
    // Follows the setters, since a flag cleared earlier could be set again by them.
    o->SetDirty(false);
    SetPageReachedByUser(1);
  });
}

void TScenarioFrame::RetrieveSettings(TSettings& ASettings) {
  RunPlain([&] {
    // A wrong settings type raises before anything is written to it.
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
    // Without a run, or without optimisation, the options page supplies the value, so settings can
    // be stored before anything was computed.
    const double cutoff = result && OutputFrameScen->CutoffOpt ? result->CutoffUsed : o->CutoffD1();
    settings->SetCutOffD1(FormatGeneral6(cutoff));
  });
}

