/*
 * Ties the indicator, options, output and model details pages of a regression analysis into one
 * frame. Choices made on the first two pages reach the output page through PassOptions, and an
 * anchor clicked there goes to OpenModel. PrepareOptions fills the options page from the chosen
 * indicators and sets NumObs and SelTimeTrend, on which the degrees of freedom check rests;
 * Initialized on the options page tells that this has happened. AssignSettings loads stored
 * settings into the pages and RetrieveSettings writes them back, so a change to the form of a
 * value in one has to be matched in the other.
 */
#include "analysis/URegressionFrame.h"

#include <QLabel>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UModelDetailsFrameRegr.h"
#include "analysis/UOptionsFrameRegr.h"
#include "analysis/UOutputFrameRegr.h"
#include "analysis/USavedModelsFrame.h"
#include "framework/UFixedFormat.h"
#include "framework/UArrayManager.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "models/UModelIndicatifs.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"
#include "ui/UPrinting.h"
#include "ui/UWindowMessages.h"

namespace {

// Raises EConvertError quoting the text instead of falling back to 0. AssignSettings uses it, so a
// bad number there ends the loading at that point, with the earlier settings already on the pages.
int Integer(const std::string& aText) {
  long long value = 0;
  if (!TryStrToIntFixed(aText, value)) throw EConvertError("'" + aText + "' is not a valid integer value");
  return static_cast<int>(value);
}

}  // namespace

// CreateSubPages fills the four page pointers that BindEvents dereferences, so the events are
// bound last.
TRegressionFrame::TRegressionFrame(QWidget* aParent) : TFrameWithPageControl(aParent) {
  setObjectName("RegressionFrame");
  CreateSubPages("Regr", atRegression, IndicatorsFrameRegr, OptionsFrameRegr, OutputFrameRegr, ModelDetailsFrameRegr);
  PageControl->SetTabWidth(kDrawnTabWidth);
  BindEvents();
}

// The indicators page is terminated here as well as in Terminate, so its own Terminate has to bear
// a second call.
TRegressionFrame::~TRegressionFrame() { IndicatorsFrameRegr->Terminate(); }

int TRegressionFrame::SubChangeMessage() const { return UM_RegressionSubChange; }

void TRegressionFrame::Terminate(bool) { IndicatorsFrameRegr->Terminate(); }

// --- events --------------------------------------------------------------------------------------

void TRegressionFrame::BindEvents() {
  TIndicatorsFrameRegr* page = IndicatorsFrameRegr;
  ConnectGuarded(page->SpeedButtonAddToFree, &QPushButton::clicked, this,
                 [this] { AddIndicators(false, &TIndicatorsFrameRegr::AddToFree); });
  ConnectGuarded(page->SpeedButtonAddAllToFree, &QPushButton::clicked, this,
                 [this] { AddIndicators(true, &TIndicatorsFrameRegr::AddAllToFree); });
  ConnectGuarded(page->SpeedButtonAddToForced, &QPushButton::clicked, this,
                 [this] { AddIndicators(false, &TIndicatorsFrameRegr::AddToForced); });
  ConnectGuarded(page->SpeedButtonAddAllToForced, &QPushButton::clicked, this,
                 [this] { AddIndicators(true, &TIndicatorsFrameRegr::AddAllToForced); });
  ConnectStepBack(page->SpeedButtonRemFromFree, 0, [this] { IndicatorsFrameRegr->RemFromFree(); });
  ConnectStepBack(page->SpeedButtonRemAllFromFree, 1, [this] { IndicatorsFrameRegr->RemAllFromFree(); });
  ConnectStepBack(page->SpeedButtonRemFromForced, 0, [this] { IndicatorsFrameRegr->RemFromForced(); });
  ConnectStepBack(page->SpeedButtonRemAllFromForced, 0, [this] { IndicatorsFrameRegr->RemAllFromForced(); });
  // The button goes grey only once the message has been sent.
  ConnectGuarded(page->BitBtnSync, &QPushButton::clicked, this, [this] {
    SendToMainWindow(UM_SyncExcludedYears, this, 0);
    IndicatorsFrameRegr->BitBtnSync->setEnabled(false);
  });
  ConnectGuarded(page->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  ConnectGuarded(OptionsFrameRegr->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  ConnectGuarded(OptionsFrameRegr, &TOptionsFrameRegr::OptionChanged, this, [this] { SetPageReachedByUser(1); });
  // Before Initialized is set, NumObs and SelTimeTrend do not yet hold the values of the current
  // analysis, and a warning worked out from them would mean nothing.
  ConnectGuarded(OptionsFrameRegr, &TOptionsFrameRegr::MethodSwitchedToBestSubset, this, [this] {
    if (OptionsFrameRegr->Initialized) WarnForTooFewDf();
  });
  ConnectGuarded(OutputFrameRegr, &TOutputFrameRegr::AnchorClicked, this,
                 [this](const QString& aAnchor) { OpenModel(aAnchor.toStdString()); });
}

// Lets the four add buttons share one path: the page's method is wrapped in a lambda and handed to
// AddCheckedIndicators, not called here.
void TRegressionFrame::AddIndicators(bool aAll, void (TIndicatorsFrameRegr::*aHandler)()) {
  TIndicatorsFrameRegr* page = IndicatorsFrameRegr;
  AddCheckedIndicators(aAll, 0, [page, aHandler] { (page->*aHandler)(); });
}

// The model uses up one degree of freedom per free and forced indicator, the time trend's share
// and one more. With NumObs 10, seven free, two forced and a trend of 1, df is 10 - 11 = -1; the
// text then asks for 1 - df = 2 indicators to be removed, which brings df to 1, the least that
// passes without a warning.
void TRegressionFrame::WarnForTooFewDf() {
  TStringList free, forced;
  free.SetCommaText(IndicatorsFrameRegr->GetFreeIndicators());
  forced.SetCommaText(IndicatorsFrameRegr->GetForcedIndicators());
  const int df = NumObs - (free.Count() + forced.Count() + SelTimeTrend + 1);
  if (df > 0) return;
  ShowWarning(QString::fromStdString("You have selected more indicators than there are degrees of freedom left. "
                                     "The best subset method cannot deal with this situation. "
                                     "Please choose the single free method or go back and "
                                     "remove " +
                                     std::to_string(1 - df) + " indicator(s)."));
}

// --- host and steps ------------------------------------------------------------------------------

void TRegressionFrame::PrepareOptions(const TAnalysisPageContext& aValues) {
  OptionsFrameRegr->Activate();
  OptionsFrameRegr->ShowIndicators(aValues.NutsCode, IndicatorsFrameRegr->GetForcedIndicators(),
                                   IndicatorsFrameRegr->GetFreeIndicators());
  // Both values are set before Initialized, since a switch to best subset may call WarnForTooFewDf
  // as soon as that flag is true.
  NumObs = aValues.EndYear - aValues.StartYear;
  SelTimeTrend = aValues.SelectedTrend;
  OptionsFrameRegr->Initialized = true;
  if (OptionsFrameRegr->GetMethod() != rmBestSubset) return;
  TStringList years;
  years.SetCommaText(aValues.ExcludedYears);
  for (int i = 0; i < years.Count(); ++i) {
    long long y = 0;
    // Takes one observation off per excluded year inside StartYear .. EndYear, both ends included.
    // The entry "1900", texts that are not numbers and years outside the range leave NumObs alone.
    // A year is expected once in the list, as repeats are not filtered out.
    if (years[i] != "1900" && TryStrToIntFixed(years[i], y) && y >= aValues.StartYear && y <= aValues.EndYear) --NumObs;
  }
  // While simulating, the counts are still brought up to date and only the message is held back.
  if (!OptionsFrameRegr->Simulating) WarnForTooFewDf();
}

// The output page can be reached without a visit to the options page; the options are then
// prepared first, but only if that has not been done before. On the way to the options page they
// are prepared anew each time, after the base class has done its part, so that the grid follows
// the current indicators.
void TRegressionFrame::PrepareSubPage(int aSubPage, const TAnalysisPageContext& aValues) {
  RunPlain([&] {
    if (aSubPage == spOutput) {
      if (!OptionsFrameRegr->Initialized) PrepareOptions(aValues);
      OutputFrameRegr->CalibrationMode = IndicatorsFrameRegr->CalibrationMode();
    }
    TFrameWithPageControl::PrepareSubPage(aSubPage, aValues);
    if (aSubPage == spOptions) PrepareOptions(aValues);
  });
}

void TRegressionFrame::ResetOptionsPanels() {
  // The mode goes first because the reset depends on it: the prediction statistics are removed in
  // calibration mode and inserted otherwise.
  OptionsFrameRegr->SetCalibrationMode(IndicatorsFrameRegr->CalibrationMode());
  OptionsFrameRegr->ResetPanels();
}

// Reset comes before the setters so that it cannot undo what they pass on.
void TRegressionFrame::PassOptions() {
  TOptionsFrameRegr* o = OptionsFrameRegr;
  OutputFrameRegr->Reset();
  OutputFrameRegr->SetOptions(o->GetBestModelSelection(), TOptionsFrameRegr::FilterCode(o->cbLimitBySign),
                              TOptionsFrameRegr::FilterCode(o->cbLimitBySignificance), o->Significance());
  // The VIF limit and the two model counts belong to best subset; for another method four zeros
  // replace them, so no values of an earlier best subset run stay behind.
  if (o->GetMethod() == rmBestSubset)
    OutputFrameRegr->SetExtraOptions(1.0, o->MaxVif(), o->MaxNumFreeIndicators(), o->NumOfBestModels());
  else
    OutputFrameRegr->SetExtraOptions(0, 0, 0, 0);
  OutputFrameRegr->SetFreeIndicators(IndicatorsFrameRegr->GetFreeIndicators());
  OutputFrameRegr->SetForcedIndicators(IndicatorsFrameRegr->GetForcedIndicators());
  OutputFrameRegr->SetStatsToDisplay(o->GetStatsToDisplay());
  // Signs and ranks are indexed by indicator number, not by place in the free or forced list, so
  // they stay valid whatever the order of those lists.
  OutputFrameRegr->SetCoeffSigns(o->GetSigns());
  OutputFrameRegr->SetIndicatorRanks(o->GetRanks());
  OutputFrameRegr->SetRegressionMethod(o->GetMethod());
  OutputFrameRegr->SetBestModelSelection(o->GetBestModelSelection());
}

// --- model details -------------------------------------------------------------------------------

void TRegressionFrame::GenerateLinkedModelDetails() {
  // Mode and target year are taken from the output page, whose models are being detailed, and not
  // from the indicators page. They must be in place before the base class generates the details.
  ModelDetailsFrameRegr->CalibrationMode = OutputFrameRegr->CalibrationMode;
  ModelDetailsFrameRegr->TargetYear = OutputFrameRegr->TargetYear;
  TFrameWithPageControl::GenerateLinkedModelDetails();
}

// Anchor is a comma-separated list of indicator numbers. Entries that are not numbers, or not
// above 0, give no code: "3,0,12" yields the codes of 3 and 12. The non-aliased indicators go in
// front, and a comma is added only when both parts have text, so no empty entry arises.
void TRegressionFrame::PrepareModelDetailsFrame(const std::string& Anchor) {
  FDetailsSpec = Anchor;
  TStringList numbers;
  numbers.SetCommaText(Anchor);
  std::string codes;
  TArrayManager& arrays = TArrayManager::Instance();
  for (int i = 0; i < numbers.Count(); ++i) {
    long long number = 0;
    if (TryStrToIntFixed(numbers[i], number) && number > 0)
      codes += (codes.empty() ? "" : ",") + arrays.GetIndicatorCode(static_cast<int>(number));
  }
  const std::string nonAliased = OutputFrameRegr->GetNonAliasedIndicators();
  FDetailsIncluded = nonAliased.empty() ? codes : nonAliased + (codes.empty() ? "" : ",") + codes;
  TModelDetailsFrameRegr* details = ModelDetailsFrameRegr;
  details->PrepareFrame(Anchor);
  details->SetExcludedYears(IndicatorsFrameRegr->GetExcludedYears());
  details->SetIncludedIndicators(FDetailsIncluded);
  long long years = 0;
  // Unlike Integer, this raises nothing when the text is not a number.
  TryStrToIntFixed(TSettingsManager::Instance().Settings().GetNumInclYears(), years);
  details->NumIncludedYears = static_cast<int>(years);
}

// Prints the details or the output grid according to the active page; on the other pages it does
// nothing.
void TRegressionFrame::PrintResults() {
  if (GetActivePageIndex() == spModelDetails) {
    PrintModelDetails();
    return;
  }
  if (GetActivePageIndex() != spOutput) return;
  // The grid alone, on the default printer, with the selected model marked by an "x".
  QPrinter printer(QPrinter::HighResolution);
  DefaultPrinterFor(printer);
  TGridPrintOptions options;
  options.JobName = "Korvana output";
  options.HeaderSize = 200;
  options.Orientation = QPageLayout::Landscape;
  OutputFrameRegr->PrepareForPrinting();
  struct TUnmark {
    TOutputFrameRegr* Page;
    // The destructor takes the mark off the grid on leaving the function, even when PrintGrid
    // throws.
    ~TUnmark() { Page->ResetAfterPrinting(); }
  } unmark{OutputFrameRegr};
  PrintGrid(*OutputFrameRegr->AdvStringGridOutput, printer, options);
}

// --- settings ------------------------------------------------------------------------------------

void TRegressionFrame::AssignSettings(const TSettings& ASettings) {
  RunPlain([&] {
    // The pointer form of the cast gives null for settings of another analysis, so they are
    // refused before any page has been changed.
    auto* settings = dynamic_cast<const TRegressionSettings*>(&ASettings);
    if (settings == nullptr) throw std::runtime_error("Regression settings expected");
    TFrameWithPageControl::AssignSettings(ASettings);
    const bool calibration = settings->AsCalibrationMode() != 0;
    IndicatorsFrameRegr->Reset(nullptr);
    IndicatorsFrameRegr->SetCalibrationMode(calibration);
    // The settings manager holds the mode too, and is told before ShowIndicators fills the page.
    TSettingsManager::Instance().SetCalibrationMode(calibration);
    IndicatorsFrameRegr->ShowIndicators();
    IndicatorsFrameRegr->SetFreeIndicators(settings->GetFreeIndicators());
    IndicatorsFrameRegr->SetForcedIndicators(settings->GetForcedIndicators());
    IndicatorsFrameRegr->SetButtons();

    TOptionsFrameRegr* o = OptionsFrameRegr;
    o->SetCalibrationMode(calibration);
    o->SetMethod(TRegrModelHelper::StrToRegressionMethod(settings->GetModelingMethod()));
    // The criteria and statistics of the settings' mode are offered before they are chosen: a page
    // left in the other mode would drop those it does not list.
    o->ShowIndicators(TSettingsManager::Instance().Settings().GetNUTS_CODE(), "", "");
    // RetrieveSettings stores the same number under both names, so for settings written by this
    // frame the two calls agree.
    o->SetModelOrdering(Integer(settings->GetModelOrdering()));
    o->SetBestModelSelection(Integer(settings->GetBestModelSelection()));
    TOptionsFrameRegr::ChooseFilter(o->cbLimitBySign, settings->GetDisplayFilterSign());
    TOptionsFrameRegr::ChooseFilter(o->cbLimitBySignificance, settings->GetDisplayFilterSignificance());
    o->SetSignificance(StrToFloatFixed(settings->GetTermSignificanceLevel()));
    o->SetStatsToDisplay(settings->GetStatsToDisplay());
    o->SetDirty(false);
    if (settings->GetModelingMethod() == "BestSubset") {
      const double vif = StrToFloatFixed(settings->GetMaxVifMeasure());
      // A stored limit of 0 means none was given, as RetrieveSettings writes "0" for methods other
      // than best subset; the page then keeps its own limit.
      if (vif > 1e-8) o->SetMaxVif(vif);
      o->SetMaxNumFreeIndicators(Integer(settings->GetMaxNumFreeIndicators()));
      o->SetNumOfBestModels(Integer(settings->GetMaxNumModelsInSubset()));
    }
    // The grid was last filled with both lists empty, which stands for every indicator, so signs
    // and ranks can be set for indicators outside the current choice too.
    o->SetSigns(settings->GetSignsOfIndicators());
    o->SetRanks(settings->GetRanksOfIndicators());
    // Setting the grid may count as a change, so the mark is cleared again: loading is not an edit
    // by the analyst.
    o->SetDirty(false);
    if (settings->GetModelingMethod() == "SingleFree") SetPageReachedByUser(1);
  });
}

void TRegressionFrame::RetrieveSettings(TSettings& ASettings) {
  RunPlain([&] {
    auto* settings = dynamic_cast<TRegressionSettings*>(&ASettings);
    if (settings == nullptr) throw std::runtime_error("Regression settings expected");
    TOptionsFrameRegr* o = OptionsFrameRegr;
    // AssignSettings takes any value other than 0 as calibration mode.
    settings->SetCalibrationMode(IndicatorsFrameRegr->CalibrationMode() ? "-1" : "0");
    // Has to precede the reading of FreeIndicatorList below, which counts what is stored here.
    settings->SetFreeIndicators(IndicatorsFrameRegr->GetFreeIndicators());
    settings->SetForcedIndicators(IndicatorsFrameRegr->GetForcedIndicators());
    settings->SetModelingMethod(TRegrModelHelper::RegressionMethodToStr(o->GetMethod()));
    settings->SetModelOrdering(std::to_string(o->GetBestModelSelection()));
    settings->SetBestModelSelection(std::to_string(o->GetBestModelSelection()));
    // The filters are stored as the text shown in the combo boxes, so rewording an item also
    // changes what is written to the settings.
    settings->SetDisplayFilterSign(o->cbLimitBySign->currentText().toStdString());
    settings->SetDisplayFilterSignificance(o->cbLimitBySignificance->currentText().toStdString());
    settings->SetTermSignificanceLevel(FormatGeneral6(o->Significance()));
    settings->SetStatsToDisplay(o->GetStatsToDisplay());
    // A model holds no more free indicators than the list offers; a larger number reads back
    // as a bad value.
    const int freeCount = settings->FreeIndicatorList().Count();
    if (o->GetMethod() == rmBestSubset) {
      settings->SetMaxVifMeasure(FormatGeneral6(o->MaxVif()));
      // With a limit of 8 on the page and 5 free indicators, 5 is stored.
      settings->SetMaxNumFreeIndicators(std::to_string(std::min(o->MaxNumFreeIndicators(), freeCount)));
      settings->SetMaxNumModelsInSubset(std::to_string(o->NumOfBestModels()));
    } else {
      settings->SetMaxVifMeasure("0");
      // Single free adds at most one free indicator, hence 1, or 0 when the free list is empty.
      settings->SetMaxNumFreeIndicators(std::to_string(std::min(1, freeCount)));
      settings->SetMaxNumModelsInSubset("1");
    }
    settings->SetSignsOfIndicators(o->GetSigns());
    settings->SetRanksOfIndicators(o->GetRanks());
  });
}
