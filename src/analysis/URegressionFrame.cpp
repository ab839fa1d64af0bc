#include "analysis/URegressionFrame.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "analysis/UFormSynchronise.h"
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

int Integer(const std::string& aText) {
  long long value = 0;
  if (!TryStrToIntFixed(aText, value)) throw EConvertError("'" + aText + "' is not a valid integer value");
  return static_cast<int>(value);
}

}  // namespace

TRegressionFrame::TRegressionFrame(QWidget* aParent)
    : TFrameWithPageControl(aParent),
      IndicatorsFrameRegr(new TIndicatorsFrameRegr(this)),
      OptionsFrameRegr(new TOptionsFrameRegr(this)),
      OutputFrameRegr(new TOutputFrameRegr(this)),
      ModelDetailsFrameRegr(new TModelDetailsFrameRegr(this)),
      FSavedModels(new TSavedModelsFrame(atRegression, this)) {
  setObjectName("RegressionFrame");
  IndicatorsFrameRegr->setObjectName("IndicatorsFrameRegr");
  OptionsFrameRegr->setObjectName("OptionsFrameRegr");
  OutputFrameRegr->setObjectName("OutputFrameRegr");
  FSavedModels->setObjectName("SavedModelsFrameRegr");
  PageControl->addTab(IndicatorsFrameRegr, "Indicators");
  PageControl->addTab(OptionsFrameRegr, "Options");
  PageControl->addTab(OutputFrameRegr, "Output");
  PageControl->addTab(ModelDetailsFrameRegr, "Model details");
  PageControl->addTab(FSavedModels, "Saved models");
  // The model details open with a click on a model's link.
  PageControl->setTabEnabled(spModelDetails, false);
  BindEvents();
}

TRegressionFrame::~TRegressionFrame() { IndicatorsFrameRegr->Terminate(); }

TIndicatorsFrame* TRegressionFrame::GetIndicatorsFrame() { return IndicatorsFrameRegr; }
TOptionsFrame* TRegressionFrame::GetOptionsFrame() { return OptionsFrameRegr; }
QWidget* TRegressionFrame::GetModelDetailsFrame() { return ModelDetailsFrameRegr; }
TOutputFrame* TRegressionFrame::GetOutputFrame() { return OutputFrameRegr; }
double TRegressionFrame::GetResidualMeanSquareFull() { return OutputFrameRegr->GetResidualMeanSquareFull(); }

bool TRegressionFrame::IsResultAvailable(double& Prediction, std::string& Anchor) {
  return OutputFrameRegr->ResultIsAvailable(Prediction, Anchor);
}

int TRegressionFrame::SubChangeMessage() const { return UM_RegressionSubChange; }

std::string TRegressionFrame::ExcludedYears() const { return IndicatorsFrameRegr->GetExcludedYears(); }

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
  ConnectGuarded(page->SpeedButtonRemFromFree, &QPushButton::clicked, this, [this] {
    IndicatorsFrameRegr->RemFromFree();
    SetPageReachedByUser(0);
  });
  ConnectGuarded(page->SpeedButtonRemAllFromFree, &QPushButton::clicked, this, [this] {
    IndicatorsFrameRegr->RemAllFromFree();
    SetPageReachedByUser(1);
  });
  ConnectGuarded(page->SpeedButtonRemFromForced, &QPushButton::clicked, this, [this] {
    IndicatorsFrameRegr->RemFromForced();
    SetPageReachedByUser(0);
  });
  ConnectGuarded(page->SpeedButtonRemAllFromForced, &QPushButton::clicked, this, [this] {
    IndicatorsFrameRegr->RemAllFromForced();
    SetPageReachedByUser(0);
  });
  ConnectGuarded(page->BitBtnSync, &QPushButton::clicked, this, [this] {
    SendToMainWindow(UM_SyncExcludedYears, this, 0);
    IndicatorsFrameRegr->BitBtnSync->setEnabled(false);
  });
  ConnectGuarded(page->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  ConnectGuarded(OptionsFrameRegr->BitBtnNext, &QPushButton::clicked, this, [this] { Next(); });
  ConnectGuarded(OptionsFrameRegr, &TOptionsFrameRegr::OptionChanged, this, [this] { SetPageReachedByUser(1); });
  ConnectGuarded(OptionsFrameRegr, &TOptionsFrameRegr::MethodSwitchedToBestSubset, this, [this] {
    if (OptionsFrameRegr->Initialized) WarnForTooFewDf();
  });
  ConnectGuarded(OutputFrameRegr, &TOutputFrameRegr::AnchorClicked, this,
                 [this](const QString& aAnchor) { AnchorClick(aAnchor); });
}

void TRegressionFrame::SendSubChange() { SubPageChanged(); }

void TRegressionFrame::Next() {
  SetActivePageIndex(GetActivePageIndex() + 1);
  SendSubChange();
}

void TRegressionFrame::AddIndicators(bool aAll, void (TIndicatorsFrameRegr::*aHandler)()) {
  bool syncNeeded = false;
  if (!IndicatorsFrameRegr->CheckForMissingValues(aAll, syncNeeded)) return;
  if (!syncNeeded) {
    (IndicatorsFrameRegr->*aHandler)();
    SetPageReachedByUser(0);
    return;
  }
  switch (TFormSynchronise::Ask(this)) {
    case TFormSynchronise::saYes: {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
      } restore;
      IndicatorsFrameRegr->CorrectForMissingValues(aAll);
      SendToMainWindow(UM_SyncExcludedYears, this, 0);
      TSettingsManager::Instance().Settings().SetExcludedYears(IndicatorsFrameRegr->GetExcludedYears());
      (IndicatorsFrameRegr->*aHandler)();
      IndicatorsFrameRegr->UpdateMissingYears();
      SetPageReachedByUser(0);
      break;
    }
    case TFormSynchronise::saNo:
      // Back to the data-analysis page: the frame steps back, never before its first sub-page.
      SetActivePageIndex(GetActivePageIndex() - 1);
      SendSubChange();
      break;
    default: break;
  }
}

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
  NumObs = aValues.EndYear - aValues.StartYear;
  SelTimeTrend = aValues.SelectedTrend;
  OptionsFrameRegr->Initialized = true;
  if (OptionsFrameRegr->GetMethod() != rmBestSubset) return;
  TStringList years;
  years.SetCommaText(aValues.ExcludedYears);
  for (int i = 0; i < years.Count(); ++i) {
    long long y = 0;
    if (years[i] != "1900" && TryStrToIntFixed(years[i], y) && y >= aValues.StartYear && y <= aValues.EndYear) --NumObs;
  }
  if (!OptionsFrameRegr->Simulating) WarnForTooFewDf();
}

void TRegressionFrame::HostSubPageChange(const TAnalysisPageContext& aContext) {
  const int s = GetActivePageIndex();
  if (!(PageReachedByUser() < s)) return;
  if (s == spOutput) TSettingsManager::Instance().Settings().SetNUTS_CODE(aContext.NutsCode);
  if (s == spModelDetails) QApplication::processEvents();
  PrepareSubPage(s, aContext);
  PageControlChange();
}

void TRegressionFrame::PrepareSubPage(int aSubPage, const TAnalysisPageContext& aValues) {
  RunPlain([&] {
    switch (aSubPage) {
      case spIndicators: {
        IndicatorsFrameRegr->Reset(nullptr);
        IndicatorsFrameRegr->SetCalibrationMode(false);
        TIndicatorSelection& selection = IndicatorsFrameRegr->Selection();
        selection.NutsCode = aValues.NutsCode;
        selection.StatCropNo = aValues.StatCropNo;
        selection.Decade = aValues.Decade;
        IndicatorsFrameRegr->SetExcludedYears(aValues.ExcludedYears);
        selection.StartYear = aValues.StartYear;
        selection.EndYear = aValues.EndYear;
        selection.TargetYear = aValues.TargetYear;
        break;
      }
      case spOptions:
        OptionsFrameRegr->SetCalibrationMode(IndicatorsFrameRegr->CalibrationMode());
        OptionsFrameRegr->ResetPanels();
        PrepareOptions(aValues);
        break;
      case spOutput:
        if (!OptionsFrameRegr->Initialized) PrepareOptions(aValues);
        OutputFrameRegr->CalibrationMode = IndicatorsFrameRegr->CalibrationMode();
        PassSelection(*OutputFrameRegr, aValues, IndicatorsFrameRegr->GetExcludedYears());
        break;
      case spSavedModels:
        PassSelection(*FSavedModels, aValues);
        break;
      default: break;
    }
  });
}

void TRegressionFrame::PageControlChange() {
  RunPlain([&] {
    const int s = GetActivePageIndex();
    if (s <= PageReachedByUser()) return;
    SetPageReachedByUser(s);
    switch (s) {
      case spIndicators: IndicatorsFrameRegr->ShowIndicators(); break;
      case spOptions:
        OptionsFrameRegr->SetCalibrationMode(IndicatorsFrameRegr->CalibrationMode());
        OptionsFrameRegr->ResetPanels();
        break;
      case spOutput: {
        TOptionsFrameRegr* o = OptionsFrameRegr;
        OutputFrameRegr->Reset();
        OutputFrameRegr->SetOptions(o->GetBestModelSelection(), TOptionsFrameRegr::FilterCode(o->cbLimitBySign),
                                    TOptionsFrameRegr::FilterCode(o->cbLimitBySignificance), o->Significance());
        if (o->GetMethod() == rmBestSubset)
          OutputFrameRegr->SetExtraOptions(1.0, o->MaxVif(), o->MaxNumFreeIndicators(), o->NumOfBestModels());
        else
          OutputFrameRegr->SetExtraOptions(0, 0, 0, 0);
        OutputFrameRegr->SetFreeIndicators(IndicatorsFrameRegr->GetFreeIndicators());
        OutputFrameRegr->SetForcedIndicators(IndicatorsFrameRegr->GetForcedIndicators());
        OutputFrameRegr->SetStatsToDisplay(o->GetStatsToDisplay());
        OutputFrameRegr->SetCoeffSigns(o->GetSigns());
        OutputFrameRegr->SetIndicatorRanks(o->GetRanks());
        OutputFrameRegr->SetRegressionMethod(o->GetMethod());
        OutputFrameRegr->SetBestModelSelection(o->GetBestModelSelection());
        OutputFrameRegr->SetDebugLevel(DebugLevel());
        OutputFrameRegr->ShowOutput();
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

// --- model details -------------------------------------------------------------------------------

void TRegressionFrame::AnchorClick(const QString& aAnchor) {
  const std::string anchor = aAnchor.toStdString();
  PrepareModelDetailsFrame(anchor.find('&') == std::string::npos ? anchor : Split('&', anchor, 0));
  PageControl->setTabEnabled(spModelDetails, true);
  ModelDetailsFrameRegr->CalibrationMode = OutputFrameRegr->CalibrationMode;
  ModelDetailsFrameRegr->TargetYear = OutputFrameRegr->TargetYear;
  ModelDetailsFrameRegr->GenerateModelDetails(true, OutputFrameRegr->GetResidualMeanSquareFull());
  SetActivePageIndex(spModelDetails);
}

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
  TryStrToIntFixed(TSettingsManager::Instance().Settings().GetNumInclYears(), years);
  details->NumIncludedYears = static_cast<int>(years);
}

void TRegressionFrame::GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) {
  ModelDetailsFrameRegr->GenerateModelDetails(ShowOutput, ResidualMeanSquare);
}

std::unique_ptr<TModelIndicatifs> TRegressionFrame::GetIndicatifs() {
  return ModelDetailsFrameRegr->GetModelIndicatifs();
}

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
    ~TUnmark() { Page->ResetAfterPrinting(); }
  } unmark{OutputFrameRegr};
  PrintGrid(*OutputFrameRegr->AdvStringGridOutput, printer, options);
}

// --- settings ------------------------------------------------------------------------------------

void TRegressionFrame::AssignSettings(const TSettings& ASettings) {
  RunPlain([&] {
    auto* settings = dynamic_cast<const TRegressionSettings*>(&ASettings);
    if (settings == nullptr) throw std::runtime_error("Regression settings expected");
    TFrameWithPageControl::AssignSettings(ASettings);
    const bool calibration = settings->AsCalibrationMode() != 0;
    IndicatorsFrameRegr->Reset(nullptr);
    IndicatorsFrameRegr->SetCalibrationMode(calibration);
    TSettingsManager::Instance().SetCalibrationMode(calibration);
    IndicatorsFrameRegr->ShowIndicators();
    IndicatorsFrameRegr->SetFreeIndicators(settings->GetFreeIndicators());
    IndicatorsFrameRegr->SetForcedIndicators(settings->GetForcedIndicators());
    IndicatorsFrameRegr->SetButtons();

    TOptionsFrameRegr* o = OptionsFrameRegr;
    o->SetCalibrationMode(calibration);
    o->SetMethod(TRegrModelHelper::StrToRegressionMethod(settings->GetModelingMethod()));
    o->SetModelOrdering(Integer(settings->GetModelOrdering()));
    o->SetBestModelSelection(Integer(settings->GetBestModelSelection()));
    TOptionsFrameRegr::ChooseFilter(o->cbLimitBySign, settings->GetDisplayFilterSign());
    TOptionsFrameRegr::ChooseFilter(o->cbLimitBySignificance, settings->GetDisplayFilterSignificance());
    o->SetSignificance(StrToFloatFixed(settings->GetTermSignificanceLevel()));
    o->SetStatsToDisplay(settings->GetStatsToDisplay());
    o->SetDirty(false);
    if (settings->GetModelingMethod() == "BestSubset") {
      const double vif = StrToFloatFixed(settings->GetMaxVifMeasure());
      if (vif > 1e-8) o->SetMaxVif(vif);
      o->SetMaxNumFreeIndicators(Integer(settings->GetMaxNumFreeIndicators()));
      o->SetNumOfBestModels(Integer(settings->GetMaxNumModelsInSubset()));
    }
    o->ShowIndicators(TSettingsManager::Instance().Settings().GetNUTS_CODE(), "", "");
    o->SetSigns(settings->GetSignsOfIndicators());
    o->SetRanks(settings->GetRanksOfIndicators());
    o->SetDirty(false);
    if (settings->GetModelingMethod() == "SingleFree") SetPageReachedByUser(1);
  });
}

void TRegressionFrame::RetrieveSettings(TSettings& ASettings) {
  RunPlain([&] {
    auto* settings = dynamic_cast<TRegressionSettings*>(&ASettings);
    if (settings == nullptr) throw std::runtime_error("Regression settings expected");
    TOptionsFrameRegr* o = OptionsFrameRegr;
    settings->SetCalibrationMode(IndicatorsFrameRegr->CalibrationMode() ? "-1" : "0");
    settings->SetFreeIndicators(IndicatorsFrameRegr->GetFreeIndicators());
    settings->SetForcedIndicators(IndicatorsFrameRegr->GetForcedIndicators());
    settings->SetModelingMethod(TRegrModelHelper::RegressionMethodToStr(o->GetMethod()));
    settings->SetModelOrdering(std::to_string(o->GetBestModelSelection()));
    settings->SetBestModelSelection(std::to_string(o->GetBestModelSelection()));
    settings->SetDisplayFilterSign(o->cbLimitBySign->currentText().toStdString());
    settings->SetDisplayFilterSignificance(o->cbLimitBySignificance->currentText().toStdString());
    settings->SetTermSignificanceLevel(FormatGeneral6(o->Significance()));
    settings->SetStatsToDisplay(o->GetStatsToDisplay());
    // A model holds no more free indicators than the list offers; a larger number reads back
    // as a bad value.
    const int freeCount = settings->FreeIndicatorList().Count();
    if (o->GetMethod() == rmBestSubset) {
      settings->SetMaxVifMeasure(FormatGeneral6(o->MaxVif()));
      settings->SetMaxNumFreeIndicators(std::to_string(std::min(o->MaxNumFreeIndicators(), freeCount)));
      settings->SetMaxNumModelsInSubset(std::to_string(o->NumOfBestModels()));
    } else {
      settings->SetMaxVifMeasure("0");
      settings->SetMaxNumFreeIndicators(std::to_string(std::min(1, freeCount)));
      settings->SetMaxNumModelsInSubset("1");
    }
    settings->SetSignsOfIndicators(o->GetSigns());
    settings->SetRanksOfIndicators(o->GetRanks());
  });
}

void TRegressionFrame::Reset() {
  RunPlain([&] {
    SetPageReachedByUser(-1);
    IndicatorsFrameRegr->Reset(nullptr);
    OptionsFrameRegr->ResetPanels();
    SetPageReachedByUser(-1);
    OutputFrameRegr->Reset();
    FDetailsSpec.clear();
    ModelDetailsFrameRegr->Reset();
    PageControl->setTabEnabled(spModelDetails, false);
    FSavedModels->Reset();
  });
}
