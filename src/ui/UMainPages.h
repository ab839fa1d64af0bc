#pragma once
// What the main window needs of the pages it hosts: the data-analysis frame, the time-trend
// frame and the three analysis frames (regression, scenario, moving average). Each frame is a
// QWidget that also implements its interface here; the main window places it on its page and
// drives it through these operations when the analyst changes pages, the selection changes or a
// settings object is applied. Excluded years travel as comma text ("1900" alone: none).
// Operations may raise; the main window lets the error reach the handler of unhandled exceptions.

#include <string>
#include <vector>

class QWidget;
class TSettings;

// The data-analysis frame.
class IDataDefinitionPage {
 public:
  virtual ~IDataDefinitionPage() = default;
  virtual QWidget* Widget() = 0;
  // Called once when the main window is first shown.
  virtual void Activate() = 0;
  // Commits the result of the active tab into the current settings (before the page is left).
  virtual void CommitResult() = 0;
  // Loads the exclusions of the selection and shows its data; tab 0 becomes active.
  virtual void Adapt(int aNutsCode, int aStatCropNo, int aDecade) = 0;
  virtual void Reset() = 0;
  // The tab last shown; -1: not yet visited.
  virtual int PageReachedByUser() const = 0;
  virtual void SetPageReachedByUser(int aIndex) = 0;
  virtual int ActivePageIndex() const = 0;
  virtual void SetActivePageIndex(int aIndex) = 0;  // raises no change event
  // The handling of a change of its tab.
  virtual void PageControlChange() = 0;
  virtual int NutsCode() const = 0;
  virtual int StatCropNo() const = 0;
  virtual int Decade() const = 0;
  virtual void SetStartYear(int aYear) = 0;
  virtual void SetEndYear(int aYear) = 0;
  virtual std::string ExcludedYears() const = 0;
  virtual void SetExcludedYears(const std::string& aYears) = 0;
  // Shows the data again with the frame's excluded years (after they were synchronised).
  virtual void ApplyExcludedYears() = 0;
  // The changed flag.
  virtual bool Dirty() const = 0;
  virtual void SetDirty(bool aValue) = 0;
};

// The time-trend frame.
class ITimetrendPage {
 public:
  virtual ~ITimetrendPage() = default;
  virtual QWidget* Widget() = 0;
  virtual void Activate() = 0;
  virtual void CommitResult() = 0;
  virtual void Reset() = 0;
  // Takes a region and crop (with the frame's excluded years).
  virtual void Adapt(int aNutsCode, int aStatCropNo) = 0;
  virtual void AdaptComboBoxes(int aNutsCode, int aStatCropNo) = 0;
  virtual void ResetOptions() = 0;
  virtual void AdaptTimetrendInfo(int aNutsCode, int aStatCropNo) = 0;
  // Shows the number of excluded years in its counter.
  virtual void CalculateNumExcludedYears() = 0;
  virtual int NutsCode() const = 0;
  virtual int StatCropNo() const = 0;
  // 1900 while no trend period exists.
  virtual int StartYear() const = 0;
  virtual int EndYear() const = 0;
  virtual int TargetYear() const = 0;
  virtual void SetStartYear(int aYear) = 0;
  virtual void SetEndYear(int aYear) = 0;
  virtual void SetTargetYear(int aYear) = 0;
  virtual std::string ExcludedYears() const = 0;
  virtual void SetExcludedYears(const std::string& aYears) = 0;
  // The trend order chosen (0..2).
  virtual int SelectedTrend() const = 0;
  virtual std::string TransformType() const = 0;
  virtual int YearOffset() const = 0;
  virtual int GetNumIncludedYears(int aNutsCode, int aStatCropNo) = 0;
  // Trend model, significance level, transform type and year offset from the settings.
  virtual void ApplyTrendOptions(const TSettings& aSettings) = 0;
  // Splits an error text of several lines ("|" between them) into its lines.
  virtual std::vector<std::string> ProcessMessages(const std::string& aText) = 0;
};

// What the host hands a sub-page of an analysis frame before its step runs: the panel's
// selection and the time-trend page's values.
struct TAnalysisPageContext {
  int NutsCode = 0;
  int StatCropNo = 0;
  int Decade = 0;
  std::string ExcludedYears = "1900";
  int StartYear = 1900;
  int EndYear = 1900;
  int TargetYear = 1900;
  std::string TransformType = "None";
  int YearOffset = 0;
  int SelectedTrend = 0;
};

// One of the three analysis frames (sub-pages 0 indicators, 1 options, 2 output, 3 model details,
// 4 saved models).
class IAnalysisPage {
 public:
  virtual ~IAnalysisPage() = default;
  virtual QWidget* Widget() = 0;
  virtual void Activate() = 0;
  virtual void Reset() = 0;
  // -1: no step has run since the last reset.
  virtual int PageReachedByUser() const = 0;
  virtual void SetPageReachedByUser(int aIndex) = 0;
  virtual int ActivePageIndex() const = 0;
  virtual void SetActivePageIndex(int aIndex) = 0;  // raises no change event
  // Hands sub-page aSubPage what it needs before its step runs (indicators: the selection and the
  // trend period; options; output: selection, period, transform, offset and trend; saved models:
  // the selection).
  virtual void PrepareSubPage(int aSubPage, const TAnalysisPageContext& aContext) = 0;
  // Runs the step of the active sub-page.
  virtual void PageControlChange() = 0;
  virtual void AssignSettings(const TSettings& aSettings) = 0;
  // The excluded years of its indicators page.
  virtual std::string ExcludedYears() const = 0;
  // The program ends after the exit question (the regression indicators page is told; with
  // aFromExitMenu, File > Exit, the scenario options are saved).
  virtual void Terminate(bool aFromExitMenu) = 0;
};
