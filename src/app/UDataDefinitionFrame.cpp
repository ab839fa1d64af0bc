/*
 * Joins three tabs into one page and carries the region, crop, period and excluded years between
 * them. Adapt loads a selection and shows it in the data view; the other tabs load when they come
 * up. PageControlChange commits the tab being left, which returns its excluded years to this page,
 * and then hands period and years to the tab now shown. FPreviousPage names the tab to commit,
 * FShownTab the one on screen before a click. SetActivePageIndex switches silently, so code that
 * wants the commit and load calls PageControlChange after it.
 */
#include "app/UDataDefinitionFrame.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/UDataCheckFrame.h"
#include "app/UFrameDataview.h"
#include "app/UStatRegionExclusions.h"
#include "app/UYieldCheckFrame.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniObject.h"
#include "framework/UUserMessage.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

namespace {

// The standard acquisition of the broker: the connection values the INI's UseDps selects.
TDatabaseBroker& Broker() {
  const TIniObject& ini = TIniObject::Instance();
  if (ini.getValue("UseDps") == "Y")
    return TDatabaseBroker::Instance(ini.getValue("DbxProviderStr"), ini.getValue("Username"),
                                     ini.getValue("Password"), ini.getValue("Dbms"), true);
  return TDatabaseBroker::Instance(ini.getValue("DbQualifier"), ini.getValue("TempUsername"),
                                   ini.getValue("TempPassword"), ini.getValue("TempDbms"), false);
}

}  // namespace

TDataDefinitionFrame::TDataDefinitionFrame(QWidget* aParent) : QWidget(aParent) {
  setObjectName("DataDefinitionFrame");
  FExcludedYears = excludedyears::MakeList();
  FExcludedYears.Add("1900");
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  PageControl->setStyleSheet(
      "QTabBar::tab { min-width: 149px; min-height: 29px; } QTabBar::tab:selected { font-weight: bold; }");
  auto add = [this](QWidget* aFrame, const char* aSheet, const QString& aCaption) {
    auto* sheet = new QWidget(PageControl);
    sheet->setObjectName(aSheet);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(4, 4, 4, 4);
    aFrame->setParent(sheet);
    layout->addWidget(aFrame);
    PageControl->addTab(sheet, aCaption);
  };
  FrameDataview = new TFrameDataview(nullptr, false);
  YieldCheckFrame = new TYieldCheckFrame(nullptr);
  DataCheckFrame = new TDataCheckFrame(nullptr);
  // This order gives the tabs the indexes 0, 1 and 2 that SubFrame expects.
  add(FrameDataview, "DataviewTabSheet", "&View data");
  add(YieldCheckFrame, "YieldCheckTabSheet", "&Yield data check");
  add(DataCheckFrame, "DataCheckingTabSheet", "&Indicator data check");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl);

  FrameDataview->SetStartYear(FStartYear);
  // Connected after the tabs are in place: the first addTab already raises currentChanged, and
  // TabChanged would then run on a half-built page.
  ConnectGuarded(PageControl, &QTabWidget::currentChanged, this, [this](int aIndex) { TabChanged(aIndex); });
  ConnectGuarded(FrameDataview, &TFrameDataview::OkClicked, this, [this] { FrameDataviewBitBtnOkClick(); });
  ConnectGuarded(FrameDataview, &TFrameDataview::FullScreenClicked, this,
                 [this] { FrameDataviewBitBtnFullScreenClick(); });
  ConnectGuarded(YieldCheckFrame, &TYieldCheckFrame::NextClicked, this, [this] { YieldCheckFrameBitBtnNextClick(); });
  ConnectGuarded(DataCheckFrame, &TDataCheckFrame::NextClicked, this, [this] {
    // The last tab's "Next" commits its result like leaving the tab does.
    if (DataCheckFrame->Dirty()) {
      DataCheckFrame->UpdateExcludedYears();
      DataCheckFrame->CommitResult();
    }
  });
}

TDataDefSubFrame* TDataDefinitionFrame::SubFrame(int aIndex) const {
  switch (aIndex) {
    case 0: return FrameDataview;
    case 1: return YieldCheckFrame;
    case 2: return DataCheckFrame;
    default: return nullptr;
  }
}

int TDataDefinitionFrame::ActivePageIndex() const { return PageControl->currentIndex(); }

void TDataDefinitionFrame::SetActivePageIndex(int aIndex) {
  // Without the blocker TabChanged would run and could commit or load. The index is read back
  // because Qt ignores one out of range: asking for 3 leaves the tab as it is.
  const QSignalBlocker blocker(PageControl);
  PageControl->setCurrentIndex(aIndex);
  FShownTab = PageControl->currentIndex();
}

int TDataDefinitionFrame::NutsCode() const { return FrameDataview ? FrameDataview->NutsCode() : 0; }
int TDataDefinitionFrame::StatCropNo() const { return FrameDataview ? FrameDataview->StatCropNo() : 1; }
int TDataDefinitionFrame::Decade() const { return FrameDataview ? FrameDataview->Decade() : 1; }

void TDataDefinitionFrame::SetStartYear(int aYear) {
  FStartYear = aYear;
  FrameDataview->SetStartYear(aYear);
}

void TDataDefinitionFrame::SetEndYear(int aYear) {
  FEndYear = aYear;
  FrameDataview->SetEndYear(aYear);
}

std::string TDataDefinitionFrame::ExcludedYears() const { return excludedyears::ToText(FExcludedYears); }

void TDataDefinitionFrame::SetExcludedYears(const std::string& aYears) {
  // With no placeholder an empty text leaves the list empty; ExcludedYears still answers "1900"
  // for it.
  excludedyears::SetFromText(FExcludedYears, aYears, false);
}

void TDataDefinitionFrame::SetDirty(bool aValue) {
  FIsChanged = aValue;
  FrameDataview->SetDirty(true);
}

void TDataDefinitionFrame::Activate() {
  int endYear = 0, targetYear = 0;
  DataPeriodByCalendarStart(endYear, targetYear);
  FEndYear = endYear;
  FrameDataview->SetTargetYear(targetYear);
  FrameDataview->SetStartYear(FStartYear);
  FrameDataview->SetEndYear(FEndYear);
  FrameDataview->SetExcludedYears(ExcludedYears());
  FIsChanged = false;
}

void TDataDefinitionFrame::Adapt(int aNutsCode, int aStatCropNo, int aDecade) {
  // Clears the former region's years first, since a region without stored exclusions skips the
  // call further down.
  excludedyears::SetFromText(FExcludedYears, "1900", true);
  Broker();
  const auto stored = statregionexclusions::Load(aNutsCode, aStatCropNo);
  std::string years;
  TStringList reasons;
  reasons.SetDelimiter(',');
  reasons.SetQuoteChar('"');
  for (const auto& e : stored) {
    years += (years.empty() ? "" : ",") + std::to_string(e.Year);
    std::string reason = e.Reason;
    // Commas part the entries of the joined text, so they are dropped from the reason: 2003 with
    // "drought, heat" becomes "2003=drought heat".
    std::erase(reason, ',');
    reasons.Add(std::to_string(e.Year) + "=" + reason);
  }
  if (!stored.empty()) excludedyears::SetFromText(FExcludedYears, years, true);
  YieldCheckFrame->SetStatRegionExclusions(reasons.DelimitedText());
  for (int i = 0; i < 3; ++i) {
    TDataDefSubFrame* frame = SubFrame(i);
    frame->SetNutsCode(aNutsCode);
    frame->SetStatCropNo(aStatCropNo);
    frame->SetDecade(aDecade);
    frame->SetExcludedYears(ExcludedYears());
  }
  // Its destructor runs even when ShowData throws, so the page ends on the data view with the
  // changed flag down either way. It also clears a flag raised while the data load.
  struct TEnd {
    TDataDefinitionFrame& F;
    ~TEnd() {
      F.SetActivePageIndex(0);
      F.FIsChanged = false;
    }
  } end{*this};
  FrameDataview->SetDirty(true);
  FrameDataview->ShowData();
}

void TDataDefinitionFrame::CommitResult() {
  TDataDefSubFrame* frame = SubFrame(ActivePageIndex());
  if (!frame) return;
  frame->UpdateExcludedYears();
  frame->CommitResult();
}

void TDataDefinitionFrame::ApplyExcludedYears() {
  try {
    TDataDefSubFrame* frame = SubFrame(0);
    frame->SetExcludedYears(ExcludedYears());
    frame->SetDirty(true);
    frame->ShowData();
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}

void TDataDefinitionFrame::Reset() {
  // With -1 the next PageControlChange finds no tab to commit, so the emptied tabs don't overwrite
  // the settings.
  FPreviousPage = -1;
  SetActivePageIndex(0);
  FExcludedYears.Clear();
  for (int i = 0; i < 3; ++i) {
    TDataDefSubFrame* frame = SubFrame(i);
    frame->SetNutsCode(0);
    frame->SetDirty(true);
    frame->ClearGrid();
    frame->SetExcludedYears("1900");
    frame->SetStartYear(1900);
    frame->SetEndYear(1900);
    frame->ResetChart();
  }
}

bool TDataDefinitionFrame::PageControlChanging() {
  // FShownTab is still the tab being left here. Only a changed data view with a region is tested;
  // the other tabs can be left freely.
  if (FShownTab != 0 || !FrameDataview->Dirty() || FrameDataview->NutsCode() == 0) return true;
  if (FrameDataview->IsPeriodLongEnough() && FrameDataview->EnoughYearsIncluded()) return true;
  ShowError("You are left with less than 4 years of data. Please include more years!");
  return false;
}

void TDataDefinitionFrame::TabChanged(int aIndex) {
  if (aIndex == FShownTab) return;
  // Qt has switched already when its signal arrives, so a refusal means going back, silently, to
  // FShownTab.
  if (!PageControlChanging()) {
    SetActivePageIndex(FShownTab);
    return;
  }
  FShownTab = aIndex;
  PageControlChange();
}

void TDataDefinitionFrame::PageControlChange() {
  FShownTab = ActivePageIndex();
  // The commit must come before the hand-over below. If 2003 alone was unticked in the data view,
  // CommitResult puts "2003" into FExcludedYears, and the next tab receives it from there.
  if (TDataDefSubFrame* left = SubFrame(FPreviousPage); left && left != SubFrame(ActivePageIndex()) && left->Dirty()) {
    left->UpdateExcludedYears();
    left->CommitResult();
  }
  TDataDefSubFrame* shown = SubFrame(ActivePageIndex());
  if (shown) {
    int endYear = 0, targetYear = 0;
    // Only the target year is used from here. Period and target are set afresh at each showing
    // because TakePeriod can narrow a tab's own.
    DataPeriodByCalendarStart(endYear, targetYear);
    shown->SetStartYear(FStartYear);
    shown->SetEndYear(FEndYear);
    shown->SetTargetYear(targetYear);
    shown->SetExcludedYears(ExcludedYears());
    shown->SetDirty(true);
    shown->ShowData();
  }
  // Comes last: if ShowData throws, the tab left before stays the one to commit.
  FPreviousPage = ActivePageIndex();
}

void TDataDefinitionFrame::FrameDataviewBitBtnOkClick() {
  if (FrameDataview->BitBtnOkClick()) PageControlChange();
}

void TDataDefinitionFrame::FrameDataviewBitBtnFullScreenClick() {
  if (FrameDataview->BitBtnFullScreenClick() == 1) SendToMainWindow(UM_DataChanged, this, 0);
}

void TDataDefinitionFrame::YieldCheckFrameBitBtnNextClick() {
  // The silent switch bypasses PageControlChanging; PageControlChange then commits the tab left,
  // if changed, and loads the one after it.
  SetActivePageIndex(ActivePageIndex() + 1);
  PageControlChange();
}
