/*
 * Replaces the data, time-trend and analysis pages with plain widgets that do no calculation.
 * Commands from the window append a line of text to the log each page inherits, while simple
 * setters and getters only move values through public fields and leave no trace in the log. A test
 * can therefore preset a field before the window reads it and look at both afterwards. Each page
 * has a log of its own, so the order of calls is known within one page but not between two.
 */
#pragma once
// Pages for the main window's tests: each records the operations the window calls on it, in
// order, and holds the values the window reads.

#include <QWidget>
#include <string>
#include <vector>

#include "framework/USettings.h"
#include "ui/UMainPages.h"

struct TCallLog {
  std::vector<std::string> Calls;
  // The whole text must match, arguments included: after Adapt(1, 2, 3) the entry is "Adapt 1 2
  // 3", and asking for "Adapt" alone gives false.
  bool Called(const std::string& aCall) const {
    for (const std::string& c : Calls)
      if (c == aCall) return true;
    return false;
  }
};

class TFakeDataPage : public QWidget, public IDataDefinitionPage, public TCallLog {
 public:
  QWidget* Widget() override { return this; }
  void Activate() override { Calls.push_back("Activate"); }
  void CommitResult() override { Calls.push_back("CommitResult"); }
  // The selection is kept as well as logged, so that the getters below answer with the latest one,
  // as the window expects after adapting the page.
  void Adapt(int aNuts, int aCrop, int aDekad) override {
    Calls.push_back("Adapt " + std::to_string(aNuts) + " " + std::to_string(aCrop) + " " + std::to_string(aDekad));
    Nuts = aNuts, Crop = aCrop, Dekad = aDekad;
  }
  void Reset() override { Calls.push_back("Reset"); }
  int PageReachedByUser() const override { return Reached; }
  void SetPageReachedByUser(int aIndex) override { Reached = aIndex; }
  int ActivePageIndex() const override { return Active; }
  // Only stores the index: no change event is logged and the reached page stays as it was.
  void SetActivePageIndex(int aIndex) override { Active = aIndex; }
  void PageControlChange() override { Calls.push_back("PageControlChange"); }
  int NutsCode() const override { return Nuts; }
  int StatCropNo() const override { return Crop; }
  int Decade() const override { return Dekad; }
  void SetStartYear(int aYear) override { StartYear = aYear; }
  void SetEndYear(int aYear) override { EndYear = aYear; }
  std::string ExcludedYears() const override { return Years; }
  void SetExcludedYears(const std::string& aYears) override { Years = aYears; }
  // The list is logged as it stands at the time of the call, which shows whether the years were
  // set before they were applied.
  void ApplyExcludedYears() override { Calls.push_back("ApplyExcludedYears " + Years); }
  bool Dirty() const override { return IsDirty; }
  void SetDirty(bool aValue) override { IsDirty = aValue; }
  int Reached = 0, Active = 0, Nuts = 0, Crop = 0, Dekad = 0, StartYear = 0, EndYear = 0;
  std::string Years = "1900";
  bool IsDirty = false;
};

class TFakeTrendPage : public QWidget, public ITimetrendPage, public TCallLog {
 public:
  QWidget* Widget() override { return this; }
  void Activate() override { Calls.push_back("Activate"); }
  void CommitResult() override { Calls.push_back("CommitResult"); }
  void Reset() override { Calls.push_back("Reset"); }
  void Adapt(int aNuts, int aCrop) override {
    Calls.push_back("Adapt " + std::to_string(aNuts) + " " + std::to_string(aCrop));
    Nuts = aNuts, Crop = aCrop;
  }
  void AdaptComboBoxes(int, int) override { Calls.push_back("AdaptComboBoxes"); }
  void ResetOptions() override { Calls.push_back("ResetOptions"); }
  void AdaptTimetrendInfo(int, int) override { Calls.push_back("AdaptTimetrendInfo"); }
  void CalculateNumExcludedYears() override { Calls.push_back("CalculateNumExcludedYears"); }
  int NutsCode() const override { return Nuts; }
  int StatCropNo() const override { return Crop; }
  int StartYear() const override { return Start; }
  int EndYear() const override { return End; }
  int TargetYear() const override { return Target; }
  void SetStartYear(int aYear) override { Start = aYear; }
  void SetEndYear(int aYear) override { End = aYear; }
  void SetTargetYear(int aYear) override { Target = aYear; }
  std::string ExcludedYears() const override { return Years; }
  void SetExcludedYears(const std::string& aYears) override { Years = aYears; }
  int SelectedTrend() const override { return 1; }
  std::string TransformType() const override { return "None"; }
  int YearOffset() const override { return 1980; }
  // A fixed count, whatever the arguments, the period or the excluded years.
  int GetNumIncludedYears(int, int) override { return 28; }
  void ApplyTrendOptions(const TSettings&) override { Calls.push_back("ApplyTrendOptions"); }
  // Splits the text at each '|' and keeps empty parts: "a|b" gives "a" and "b", "a|" gives "a" and
  // an empty line, and an empty text gives one empty line, so the result always has at least one
  // element.
  std::vector<std::string> ProcessMessages(const std::string& aText) override {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = aText.find('|', from)) != std::string::npos; from = at + 1)
      lines.push_back(aText.substr(from, at - from));
    lines.push_back(aText.substr(from));
    return lines;
  }
  int Nuts = 0, Crop = 0, Start = 1900, End = 1900, Target = 2020;
  std::string Years = "1900";
};

class TFakeAnalysisPage : public QWidget, public IAnalysisPage, public TCallLog {
 public:
  QWidget* Widget() override { return this; }
  void Activate() override { Calls.push_back("Activate"); }
  // Unlike the data page's reset, which is only logged, this one also takes back the reached page;
  // -1 lies below the first sub-page, index 0.
  void Reset() override {
    Calls.push_back("Reset");
    Reached = -1;
  }
  int PageReachedByUser() const override { return Reached; }
  void SetPageReachedByUser(int aIndex) override { Reached = aIndex; }
  int ActivePageIndex() const override { return Active; }
  void SetActivePageIndex(int aIndex) override { Active = aIndex; }
  void PrepareSubPage(int aSubPage, const TAnalysisPageContext& aContext) override {
    Calls.push_back("PrepareSubPage " + std::to_string(aSubPage) + " " + std::to_string(aContext.NutsCode));
  }
  // The reached page only grows: with Reached at 1, a change to page 2 raises it to 2, and going
  // back to page 0 leaves it there.
  void PageControlChange() override {
    Calls.push_back("PageControlChange");
    if (Active > Reached) Reached = Active;
  }
  void AssignSettings(const TSettings&) override { Calls.push_back("AssignSettings"); }
  std::string ExcludedYears() const override { return Years; }
  // The two ways of ending are logged as different texts, so a test can tell the exit menu from
  // the rest.
  void Terminate(bool aFromExitMenu) override { Calls.push_back(aFromExitMenu ? "Terminate menu" : "Terminate"); }
  int Reached = 0, Active = 0;
  std::string Years = "1900";
};
