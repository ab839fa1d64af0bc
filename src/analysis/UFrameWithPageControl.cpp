/*
 * Walks an analysis through its five sub-pages and runs each one's step when the analyst first
 * gets there. A click or Next ends in SubPageChanged, which tells the host; HostSubPageChange then
 * fills the sub-page through PrepareSubPage and runs its step through PageControlChange.
 * FPageReachedByUser is the shared gate: a step runs only for an index above it, so lowering it
 * makes later steps run again. Model details stand apart, because OpenModel builds their report
 * and shows their tab without passing that gate.
 */
#include "analysis/UFrameWithPageControl.h"

#include <QApplication>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "analysis/UFormSynchronise.h"
#include "analysis/UIndicatorsFrame.h"
#include "analysis/UModelDetailsFrame.h"
#include "analysis/UOptionsFrame.h"
#include "analysis/UOutputFrame.h"
#include "analysis/USavedModelsFrame.h"
#include "framework/UObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UStringList.h"
#include "framework/UUserMessage.h"
#include "models/UModelIndicatifs.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"
#include "ui/UPageControl.h"
#include "ui/UPrinting.h"
#include "ui/UWindowMessages.h"

TFrameWithPageControl::TFrameWithPageControl(QWidget* aParent)
    : QWidget(aParent), PageControl(new TPageControl(kBaseTabWidth, this)) {
  PageControl->setObjectName("PageControl");
  // The active tab's caption in bold, as the drawn tabs show it.
  PageControl->setStyleSheet("QTabBar::tab { min-height: 29px; } "
                             "QTabBar::tab:selected { font-weight: bold; }");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl);
  ConnectGuarded(PageControl, &QTabWidget::currentChanged, this, [this] { SubPageChanged(); });
}

void TFrameWithPageControl::SetSubPages(const QString& aSuffix, TAnalysisType aType, TIndicatorsFrame* aIndicators,
                                        TOptionsFrame* aOptions, TOutputFrame* aOutput,
                                        TModelDetailsFrame* aModelDetails) {
  // The pointers are stored before the first addTab, because Qt makes the first tab added current
  // and reports that through currentChanged, which can lead to code that uses these pages.
  FIndicators = aIndicators;
  FOptions = aOptions;
  FOutput = aOutput;
  FModelDetails = aModelDetails;
  FSavedModels = new TSavedModelsFrame(aType, this);
  FIndicators->setObjectName("IndicatorsFrame" + aSuffix);
  FOptions->setObjectName("OptionsFrame" + aSuffix);
  FOutput->setObjectName("OutputFrame" + aSuffix);
  FSavedModels->setObjectName("SavedModelsFrame" + aSuffix);
  // The order of the addTab calls must match TSubPage, since tab indices are compared with its
  // values everywhere, as in the call that disables the model-details tab below.
  PageControl->addTab(FIndicators, "Indicators");
  PageControl->addTab(FOptions, "Options");
  PageControl->addTab(FOutput, "Output");
  PageControl->addTab(FModelDetails, "Model details");
  PageControl->addTab(FSavedModels, "Saved models");
  PageControl->setTabEnabled(spModelDetails, false);
}

void TFrameWithPageControl::Next() {
  SetActivePageIndex(GetActivePageIndex() + 1);
  SubPageChanged();
}

void TFrameWithPageControl::AddCheckedIndicators(bool aAll, int aSyncKind, const std::function<void()>& aMove) {
  bool syncNeeded = false;
  if (!FIndicators->CheckForMissingValues(aAll, syncNeeded)) return;
  if (!syncNeeded) {
    aMove();
    // Going back to 0 puts options and output above the page reached, so their steps run again
    // with the changed selection.
    SetPageReachedByUser(0);
    return;
  }
  switch (TFormSynchronise::Ask(this)) {
    case TFormSynchronise::saYes: {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // The destructor gives the cursor back at the end of this case, also when one of the calls
      // below throws.
      struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
      } restore;
      // The correction has to come first: the settings take the excluded years from the indicators
      // page, which must already hold the added ones. The indicators move after that, and the
      // missing years are refreshed last, for the lists as they then stand.
      FIndicators->CorrectForMissingValues(aAll);
      SendToMainWindow(UM_SyncExcludedYears, this, aSyncKind);
      TSettingsManager::Instance().Settings().SetExcludedYears(FIndicators->GetExcludedYears());
      aMove();
      FIndicators->UpdateMissingYears();
      SetPageReachedByUser(0);
      break;
    }
    case TFormSynchronise::saNo:
      // Back to the data-analysis page: the frame steps back, never before its first sub-page.
      SetActivePageIndex(GetActivePageIndex() - 1);
      SubPageChanged();
      break;
    default: break;
  }
}

void TFrameWithPageControl::ConnectStepBack(QAbstractButton* aButton, int aPage, std::function<void()> aHandler) {
  ConnectGuarded(aButton, &QAbstractButton::clicked, this, [this, aPage, aHandler = std::move(aHandler)] {
    // The handler runs first; if it throws, the page reached is left alone and no later step is
    // repeated.
    aHandler();
    SetPageReachedByUser(aPage);
  });
}

// The last route calls PageControlChange without PrepareSubPage, so the sub-page then works with
// the values it already holds.
void TFrameWithPageControl::SubPageChanged() {
  if (FHostHandler)
    FHostHandler(*this);
  else if (!SendToMainWindow(SubChangeMessage(), this, 0))
    PageControlChange();
}

void TFrameWithPageControl::AssignSettings(const TSettings& ASettings) {
  TIndicatorsFrame* page = FIndicators;
  page->Selection().NutsCode = ASettings.GetNUTS_CODE();
  page->Selection().StatCropNo = ASettings.GetSTAT_CROP_NO();
  page->Selection().Decade = ASettings.GetDECADE();
  page->SetExcludedYears(ASettings.GetExcludedYears());
  // Reads a year from its settings text. A text that fails to convert throws only after region,
  // crop, dekad and excluded years have been stored, so those keep their new values.
  const auto year = [](const std::string& aText) {
    long long value = 0;
    if (!TryStrToIntFixed(aText, value)) throw EConvertError("'" + aText + "' is not a valid integer value");
    return static_cast<int>(value);
  };
  page->Selection().StartYear = year(ASettings.GetStartYear());
  page->Selection().EndYear = year(ASettings.GetEndYear());
  page->Selection().TargetYear = ASettings.GetTARGET_YEAR();
}

std::string TFrameWithPageControl::ExcludedYears() const { return FIndicators->GetExcludedYears(); }

double TFrameWithPageControl::GetResidualMeanSquareFull() { return FOutput->GetResidualMeanSquareFull(); }

bool TFrameWithPageControl::IsResultAvailable(double& Prediction, std::string& Anchor) {
  return FOutput->ResultIsAvailable(Prediction, Anchor);
}

// --- host and steps ------------------------------------------------------------------------------

void TFrameWithPageControl::HostSubPageChange(const TAnalysisPageContext& aContext) {
  // Only a move beyond the page reached counts: with 1 reached, a click on 0 does nothing, while a
  // click on 2 prepares and runs the output. The preparation must precede PageControlChange, which
  // raises the page reached and starts the step.
  const int s = GetActivePageIndex();
  if (!(PageReachedByUser() < s)) return;
  if (s == spOutput) TSettingsManager::Instance().Settings().SetNUTS_CODE(aContext.NutsCode);
  if (s == spModelDetails) QApplication::processEvents();
  PrepareSubPage(s, aContext);
  PageControlChange();
}

void TFrameWithPageControl::PrepareSubPage(int aSubPage, const TAnalysisPageContext& aValues) {
  RunPlain([&] {
    switch (aSubPage) {
      case spIndicators: {
        // The reset comes before the new values are written, so that it cannot wipe them.
        FIndicators->Reset(nullptr);
        FIndicators->SetCalibrationMode(false);
        TIndicatorSelection& selection = FIndicators->Selection();
        selection.NutsCode = aValues.NutsCode;
        selection.StatCropNo = aValues.StatCropNo;
        selection.Decade = aValues.Decade;
        FIndicators->SetExcludedYears(aValues.ExcludedYears);
        selection.StartYear = aValues.StartYear;
        selection.EndYear = aValues.EndYear;
        selection.TargetYear = aValues.TargetYear;
        break;
      }
      case spOptions: ResetOptionsPanels(); break;
      // The excluded years come from the indicators page and not from aValues, so that years added
      // there while adding indicators reach the output.
      case spOutput: PassSelection(*FOutput, aValues, FIndicators->GetExcludedYears()); break;
      case spSavedModels: PassSelection(*FSavedModels, aValues); break;
      default: break;
    }
  });
}

void TFrameWithPageControl::ResetOptionsPanels() { FOptions->ResetPanels(); }

void TFrameWithPageControl::PageControlChange() {
  // RunPlain rethrows a step's exception as std::runtime_error, so callers get the message but
  // cannot catch the original type.
  RunPlain([&] {
    const int s = GetActivePageIndex();
    if (s <= PageReachedByUser()) return;
    // Recorded before the step runs, which means that a step that throws is not tried again until
    // something lowers the page reached. After Reset the value is -1, so even sub-page 0 runs its
    // step.
    SetPageReachedByUser(s);
    switch (s) {
      case spIndicators: FIndicators->ShowIndicators(); break;
      case spOptions: ResetOptionsPanels(); break;
      case spOutput:
        // The options and the debug level must be on the output page before ShowOutput, which
        // starts the output from them.
        PassOptions();
        FOutput->SetDebugLevel(DebugLevel());
        FOutput->ShowOutput();
        break;
      case spModelDetails:
        // Coming here by the tab builds no report; the page still shows the model last opened.
        // OpenModel is the way to a new one, and as it switches tabs with signals blocked, this
        // warning does not appear then.
        GetUserMessage().setText("To be sure that the model details page shows the model you've selected, click on "
                                 "the appropriate link shown on the Output page!",
                                 umtWarning);
        break;
      case spSavedModels:
        for (TAnalysisType type : {atRegression, atScenario, atMovingAverage, atNone})
          FSavedModels->ShowSavedModels(type);
        break;
      default: break;
    }
  });
}

void TFrameWithPageControl::Reset() {
  RunPlain([&] {
    SetPageReachedByUser(-1);
    FIndicators->Reset(nullptr);
    FOptions->ResetPanels();
    // Has an effect only if resetting the two pages above moved the value; otherwise
    // SetPageReachedByUser returns at once.
    SetPageReachedByUser(-1);
    FOutput->Reset();
    // The name of the shown model goes together with its report, and the tab stays disabled until
    // OpenModel enables it again.
    FDetailsSpec.clear();
    FModelDetails->Reset();
    PageControl->setTabEnabled(spModelDetails, false);
    FSavedModels->Reset();
  });
}

// --- model details -------------------------------------------------------------------------------

void TFrameWithPageControl::OpenModel(const std::string& aAnchor) {
  // An anchor such as "A,B&57" is cut to "A,B". One without '&' is passed on whole, because Split
  // would also cut it at a blank.
  PrepareModelDetailsFrame(aAnchor.find('&') == std::string::npos ? aAnchor : Split('&', aAnchor, 0));
  PageControl->setTabEnabled(spModelDetails, true);
  // The report is built before the tab is shown, so if it fails the analyst stays on the current
  // sub-page.
  GenerateLinkedModelDetails();
  SetActivePageIndex(spModelDetails);
}

void TFrameWithPageControl::GenerateLinkedModelDetails() {
  GenerateModelDetails(true, FOutput->GetResidualMeanSquareFull());
}

void TFrameWithPageControl::GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) {
  FModelDetails->GenerateModelDetails(ShowOutput, ResidualMeanSquare);
}

std::unique_ptr<TModelIndicatifs> TFrameWithPageControl::GetIndicatifs() { return FModelDetails->GetModelIndicatifs(); }

void TFrameWithPageControl::PassSelection(TOutputFrame& aOutput, const TAnalysisPageContext& aValues,
                                          const std::string& aExcludedYears) {
  aOutput.NutsCode = aValues.NutsCode;
  aOutput.StatCropNo = aValues.StatCropNo;
  aOutput.Decade = aValues.Decade;
  aOutput.StartYear = aValues.StartYear;
  aOutput.EndYear = aValues.EndYear;
  aOutput.TargetYear = aValues.TargetYear;
  aOutput.SetExcludedYears(aExcludedYears);
  aOutput.SetTransformType(TGeneralModelHelper::StrToTransformType(aValues.TransformType));
  aOutput.SetYearOffset(aValues.YearOffset);
  aOutput.SetTimetrend(aValues.SelectedTrend);
}

void TFrameWithPageControl::PassSelection(TSavedModelsFrame& aSaved, const TAnalysisPageContext& aValues) {
  aSaved.NutsCode = aValues.NutsCode;
  aSaved.StatCropNo = aValues.StatCropNo;
  aSaved.Decade = aValues.Decade;
}

void TFrameWithPageControl::PrintOutputPage(QWidget& aSaveButton) {
  QWidget* page = GetOutputFrame();
  QPrinter printer(QPrinter::HighResolution);
  DefaultPrinterFor(printer);
  const int index = PageControl->indexOf(page);
  // Leaves before anything has been moved, as a page without a tab would have no place to return
  // to.
  if (index < 0) return;
  const QString caption = PageControl->tabText(index);
  const QSignalBlocker blocker(PageControl);  // moving the page is no change of the sub-page
  QWidget form(nullptr, Qt::Window);
  // Qt lays the form out and treats it as visible, but no window appears on the screen.
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.resize(size());
  auto* layout = new QVBoxLayout(&form);
  layout->setContentsMargins(0, 0, 0, 0);
  // Undoes the move in its destructor. The page is inserted at its old index before that index is
  // made current, since the tabs behind it had moved up by one.
  struct TBack {
    QTabWidget* Tabs;
    QWidget* Page;
    int Index;
    QString Caption;
    QWidget& Save;
    QWidget& Form;
    ~TBack() {
      Tabs->insertTab(Index, Page, Caption);
      Tabs->setCurrentIndex(Index);
      Save.show();
      Form.close();
    }
  };
  PageControl->removeTab(index);
  // Created only once the tab is gone, so it never inserts a page that is still in place. Being
  // declared after form and blocker, it is destroyed before them: the page leaves the form before
  // the form would delete it as its child, and the tab changes are still silent.
  const TBack back{PageControl, page, index, caption, aSaveButton, form};
  layout->addWidget(page);
  page->show();
  aSaveButton.hide();
  form.show();
  PrintWidget(form, printer);
}

void TFrameWithPageControl::PrintShownPage(QWidget& aSaveButton) {
  if (GetActivePageIndex() == spOutput)
    PrintOutputPage(aSaveButton);
  else if (GetActivePageIndex() == spModelDetails)
    PrintModelDetails();
}

void TFrameWithPageControl::PrintModelDetails() { FModelDetails->PrintReport(); }

// The level is kept as a copy, so a change in the settings manager takes effect here at the next
// Activate.
void TFrameWithPageControl::Activate() { FDebugLevel = TSettingsManager::Instance().GetDebugLevel(); }

int TFrameWithPageControl::GetActivePageIndex() const { return PageControl->currentIndex(); }

void TFrameWithPageControl::SetActivePageIndex(int aIndex) {
  const QSignalBlocker blocker(PageControl);
  // With five tabs, 7 becomes 4 and -1 becomes 0. The inner max keeps the upper bound from falling
  // to -1 when there are no tabs, as std::clamp needs bounds in order.
  PageControl->setCurrentIndex(std::clamp(aIndex, 0, std::max(0, PageControl->count() - 1)));
}

void TFrameWithPageControl::SetPageReachedByUser(int aIndex) {
  // An unchanged value returns here, so the debug message below reports real changes only.
  if (aIndex == FPageReachedByUser) return;
  if (FDebugLevel > 0)
    GetUserMessage().setText("PageReachedByUser changed from " + std::to_string(FPageReachedByUser) + " to " +
                                 std::to_string(aIndex) + " in class " + metaObject()->className() + ".",
                             umtInfo);
  FPageReachedByUser = aIndex;
}

int TFrameWithPageControl::CompareResultViews() {
  // The output page's link target carries a random number after its '&'; the model is what stands
  // before it, as on the model-details page.
  std::string output = GetOutputFrame()->GetModelSpec();
  output = output.substr(0, output.find('&'));
  std::string details = DetailsModelSpec();
  if (output == details) return 0;
  // Done after the comparison and only for the question's text, where a model "A,B" reads as
  // "A+B".
  std::replace(output.begin(), output.end(), ',', '+');
  std::replace(details.begin(), details.end(), ',', '+');
  const std::string text = "You are viewing the details of model \"" + details + "\" " + "but model \"" + output +
                           "\" is selected on the Output page, " + "meaning that settings and results for model \"" +
                           output + "\" " + "will be saved. Continue?";
  return AskYesNo(QString::fromStdString(text)) ? 1 : -1;
}

std::string TFrameWithPageControl::Split(char aDelimiter, const std::string& aInput, int aIndex) {
  TStringList list;
  // The delimiter is set first because SetDelimitedText cuts the text by the one in force.
  list.SetDelimiter(aDelimiter);
  list.SetDelimitedText(aInput);
  return list[aIndex];
}
