#include "analysis/UFrameWithPageControl.h"

#include <QPrinter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "analysis/UIndicatorsFrame.h"
#include "analysis/UModelDetailsFrame.h"
#include "analysis/UOutputFrame.h"
#include "analysis/USavedModelsFrame.h"
#include "framework/UObject.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UStringList.h"
#include "framework/UUserMessage.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"
#include "ui/UPrinting.h"
#include "ui/UWindowMessages.h"

TFrameWithPageControl::TFrameWithPageControl(QWidget* aParent) : QWidget(aParent), PageControl(new QTabWidget(this)) {
  PageControl->setObjectName("PageControl");
  // The active tab's caption in bold, as the drawn tabs show it.
  PageControl->setStyleSheet("QTabBar::tab { min-width: 90px; min-height: 29px; } "
                             "QTabBar::tab:selected { font-weight: bold; }");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl);
  ConnectGuarded(PageControl, &QTabWidget::currentChanged, this, [this] { SubPageChanged(); });
}

void TFrameWithPageControl::SubPageChanged() {
  if (FHostHandler)
    FHostHandler(*this);
  else if (!SendToMainWindow(SubChangeMessage(), this, 0))
    PageControlChange();
}

void TFrameWithPageControl::AssignSettings(const TSettings& ASettings) {
  TIndicatorsFrame* page = GetIndicatorsFrame();
  page->Selection().NutsCode = ASettings.GetNUTS_CODE();
  page->Selection().StatCropNo = ASettings.GetSTAT_CROP_NO();
  page->Selection().Decade = ASettings.GetDECADE();
  page->SetExcludedYears(ASettings.GetExcludedYears());
  const auto year = [](const std::string& aText) {
    long long value = 0;
    if (!TryStrToIntFixed(aText, value)) throw EConvertError("'" + aText + "' is not a valid integer value");
    return static_cast<int>(value);
  };
  page->Selection().StartYear = year(ASettings.GetStartYear());
  page->Selection().EndYear = year(ASettings.GetEndYear());
  page->Selection().TargetYear = ASettings.GetTARGET_YEAR();
}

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
  if (index < 0) return;
  const QString caption = PageControl->tabText(index);
  const QSignalBlocker blocker(PageControl);  // moving the page is no change of the sub-page
  QWidget form(nullptr, Qt::Window);
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.resize(size());
  auto* layout = new QVBoxLayout(&form);
  layout->setContentsMargins(0, 0, 0, 0);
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
  const TBack back{PageControl, page, index, caption, aSaveButton, form};
  layout->addWidget(page);
  page->show();
  aSaveButton.hide();
  form.show();
  PrintWidget(form, printer);
}

void TFrameWithPageControl::PrintModelDetails() {
  if (auto* report = dynamic_cast<TModelDetailsFrame*>(GetModelDetailsFrame())) report->PrintReport();
}

void TFrameWithPageControl::Activate() { FDebugLevel = TSettingsManager::Instance().GetDebugLevel(); }

int TFrameWithPageControl::GetActivePageIndex() const { return PageControl->currentIndex(); }

void TFrameWithPageControl::SetActivePageIndex(int aIndex) {
  const QSignalBlocker blocker(PageControl);
  PageControl->setCurrentIndex(std::clamp(aIndex, 0, std::max(0, PageControl->count() - 1)));
}

void TFrameWithPageControl::SetPageReachedByUser(int aIndex) {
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
  std::replace(output.begin(), output.end(), ',', '+');
  std::replace(details.begin(), details.end(), ',', '+');
  const std::string text = "You are viewing the details of model \"" + details + "\" " + "but model \"" + output +
                           "\" is selected on the Output page, " + "meaning that settings and results for model \"" +
                           output + "\" " + "will be saved. Continue?";
  return AskYesNo(QString::fromStdString(text)) ? 1 : -1;
}

std::string TFrameWithPageControl::Split(char aDelimiter, const std::string& aInput, int aIndex) {
  TStringList list;
  list.SetDelimiter(aDelimiter);
  list.SetDelimitedText(aInput);
  return list[aIndex];
}
