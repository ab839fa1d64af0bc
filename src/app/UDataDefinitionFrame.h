#pragma once
// TDataDefinitionFrame: the data-analysis page, a page control with the tabs "View data" (data
// view), "Yield data check" and "Indicator data check". It keeps the page's own excluded years
// and period, loads the exclusions stored for a selection, hands selection and exclusions to the
// tabs, and commits a tab's result into the current settings when the analyst leaves it.

#include <QWidget>
#include <string>

#include "app/UDataDefSubFrame.h"
#include "framework/UStringList.h"
#include "ui/UMainPages.h"

class QTabWidget;
class TFrameDataview;
class TYieldCheckFrame;
class TDataCheckFrame;

class TDataDefinitionFrame : public QWidget, public IDataDefinitionPage, public IDataDefHost {
  Q_OBJECT
 public:
  explicit TDataDefinitionFrame(QWidget* aParent = nullptr);

  QWidget* Widget() override { return this; }
  void Activate() override;
  void CommitResult() override;
  void Adapt(int aNutsCode, int aStatCropNo, int aDecade) override;
  void Reset() override;
  int PageReachedByUser() const override { return FPreviousPage; }
  void SetPageReachedByUser(int aIndex) override { FPreviousPage = aIndex; }
  int ActivePageIndex() const override;
  void SetActivePageIndex(int aIndex) override;
  void PageControlChange() override;
  int NutsCode() const override;
  int StatCropNo() const override;
  int Decade() const override;
  int StartYear() const { return FStartYear; }
  int EndYear() const { return FEndYear; }
  void SetStartYear(int aYear) override;
  void SetEndYear(int aYear) override;
  std::string ExcludedYears() const override;
  // Removes "1900" beside other years, never adds it; whole years only.
  void SetExcludedYears(const std::string& aYears) override;
  void ApplyExcludedYears() override;
  bool Dirty() const override { return FIsChanged; }
  // Also marks the data view's lists for rebuilding.
  void SetDirty(bool aValue) override;

  // The data view's OK ("Next"): the tab changes when the view accepted.
  void FrameDataviewBitBtnOkClick();
  // The data view's full-screen window; its exclusions taken over tell the main window.
  void FrameDataviewBitBtnFullScreenClick();
  void YieldCheckFrameBitBtnNextClick();
  TDataDefSubFrame* SubFrame(int aIndex) const;

  QTabWidget* PageControl = nullptr;
  TFrameDataview* FrameDataview = nullptr;
  TYieldCheckFrame* YieldCheckFrame = nullptr;
  TDataCheckFrame* DataCheckFrame = nullptr;

 private:
  // Whether the analyst may leave the data view; says why not.
  bool PageControlChanging();
  void TabChanged(int aIndex);

  bool FIsChanged = false;
  int FPreviousPage = -1;
  int FStartYear = 1975;
  int FEndYear = 1900;
  mutable TStringList FExcludedYears;
  int FShownTab = 0;
};
