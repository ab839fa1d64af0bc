#pragma once
// The time-trend page without its widgets: the items and selections of its year boxes, its
// counts of years, its options (trend model, year transform, offset, significance), the window
// table with its one selected radio button, and what the chart shows. The handlers of the
// controls live here: they check the span of years, recompute the trend fit through
// TTimetrendFit, write the choice into the current settings of the settings manager and tell the
// main window through the message callback. The page mirrors this state in its controls.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/UTimetrendFit.h"
#include "framework/USettings.h"
#include "framework/UStringList.h"

// The years with crop statistics of a region and crop (CropStatsAvailability.sql).
struct TCropStatsSpan {
  int StartYear = 0;
  int EndYear = 0;
  int NumYears = 0;  // years with a yield that are not excluded
};

// Where the page's queries go; the database through the INI's connection values by default.
class TTimetrendDataSource {
 public:
  virtual ~TTimetrendDataSource() = default;
  // CropStatistics.sql: the rows from aFirst to aLast in query order.
  virtual std::vector<TTrendYieldRow> CropStatistics(int aNutsCode, int aStatCropNo, int aFirst, int aLast,
                                                     const std::string& aExcludedYears) = 0;
  // CropStatsAvailability.sql; nothing when no row comes back.
  virtual std::optional<TCropStatsSpan> CropStatsAvailability(int aNutsCode, int aStatCropNo,
                                                              const std::string& aExcludedYears) = 0;
};

class TDatabaseTimetrendSource : public TTimetrendDataSource {
 public:
  std::vector<TTrendYieldRow> CropStatistics(int aNutsCode, int aStatCropNo, int aFirst, int aLast,
                                             const std::string& aExcludedYears) override;
  std::optional<TCropStatsSpan> CropStatsAvailability(int aNutsCode, int aStatCropNo,
                                                      const std::string& aExcludedYears) override;
};

// A year box: its years and the selected index (-1: none).
struct TYearBox {
  std::vector<int> Years;
  int ItemIndex = -1;

  bool Empty() const { return Years.empty(); }
  int Count() const { return static_cast<int>(Years.size()); }
  // The selected year; aDefault when none is selected.
  int Selected(int aDefault) const;
  int IndexOf(int aYear) const;
  // Selects aYear when the box holds it; false otherwise.
  bool Select(int aYear);
  void Clear() { Years.clear(); ItemIndex = -1; }
};

// What the chart shows after a recomputation (x in offset units: year - offset).
struct TTimetrendChartPoint {
  double X = 0;
  double Y = 0;
  bool Excluded = false;  // drawn red
};

struct TTimetrendChart {
  bool Logarithmic = false;  // the year axis
  // Axes of the last recomputation: the year axis in offset units, the yield axis with its grid
  // step; the year axis labels as TGraphHelper::GetTickText gives them (none: TickText empty).
  double XLower = 0, XUpper = 0;
  double YLower = 0, YUpper = 1, YGridStep = 1;
  int MinTicksX = 2;
  int TickStart = 0, TickEnd = -1, TickOffset = 0;
  std::string TickText;
  std::vector<TTimetrendChartPoint> Points;
  std::vector<TTimetrendChartPoint> LinearLine;     // green, first and last observed year
  std::vector<TTimetrendChartPoint> QuadraticLine;  // navy, through every observed year
  void Clear();
};

// The radio buttons of the window table: at most one, in column 1 (linear) or 3 (quadratic).
struct TTimetrendSelection {
  int Row = 0;     // 1 .. number of windows; 0: none selected
  int Column = 0;  // 1 or 3
};

class TTimetrendState {
 public:
  // Window messages to the main window (their numbers in the user range).
  static constexpr int UM_DataChanged = 0x0406;
  static constexpr int UM_TargetYearChanged = 0x0407;
  static constexpr int UM_TimetrendChanged = 0x0408;
  using TSendMessage = std::function<void(int aMessage)>;

  static constexpr const char* kAbortedText = "Operation initiated by the user was aborted.";
  static constexpr const char* kModelItems[5] = {"None", "Linear", "Quadratic", "Automatic testing up to linear",
                                                 "Automatic testing up to quadratic"};
  static constexpr const char* kTransformItems[2] = {"None", "Logarithmic"};

  // Reads DefaultTimetrendSignificanceLevel (raises when it is absent or no number) and
  // ShrinkingWindowMinimumSize of the INI object, then the options (ResetOptions).
  // aProc: TIMETREND of the loaded library; aSource: nullptr for the database.
  explicit TTimetrendState(quenlib::TTimeTrendProc aProc, std::unique_ptr<TTimetrendDataSource> aSource = nullptr);
  ~TTimetrendState();

  // The main window's receiver of the page's messages; empty while there is no main window.
  void SetSendMessage(TSendMessage aSend) { FSendMessage = std::move(aSend); }
  bool HasMainWindow() const { return static_cast<bool>(FSendMessage); }
  // The beep of a corrected offset.
  void SetBeep(std::function<void()> aBeep) { FBeep = std::move(aBeep); }

  // --- called by the main window ---------------------------------------------------------------
  void Activate();
  bool Active() const { return FActive; }
  void Adapt(int aNutsCode, int aStatCropNo);
  void AdaptComboBoxes(int aNutsCode, int aStatCropNo);
  // The recomputation; raises ETimetrendError or the query's error, leaving table and fitted
  // trend of the last success in place.
  void AdaptTimetrendInfo(int aNutsCode, int aStatCropNo);
  // The page as after its creation, showing no region (NutsCode and StatCropNo 0).
  void Reset();
  // The options from the INI object; once active, also written into the current settings, and
  // the shown region refitted when they changed.
  void ResetOptions();
  void ResetTimetrendInfo();
  void CommitResult();
  int CalculateNumExcludedYears() const;
  int GetNumIncludedYears(int aNutsCode, int aStatCropNo);
  int GetSelectedTimetrend() const;
  void SetRedrawGrid(bool aValue) { FRedrawGrid = aValue; }
  std::string GetExcludedYears();
  // The comma list GetExcludedYears answers, without tidying the list.
  std::string ExcludedYearsText() const;
  // AdvEdtExcludedYears := CalculateNumExcludedYears.
  void ShowNumExcludedYears() { FNumExcludedYears = CalculateNumExcludedYears(); }
  // Trend model, significance level, transform and year offset of aSettings (as the main window
  // applies a settings object): the controls change as the properties say.
  void ApplyTrendOptions(const TSettings& aSettings);
  void SetExcludedYears(const std::string& aSource);
  void ResetExcludedYears();
  // The data view closed with OK on aNutsCode / aStatCropNo: its exclusions become the page's;
  // while active they reach the current settings with NumInclYears, the main window hears
  // UM_DataChanged and the trend is fitted again for that region and crop.
  void DataViewAccepted(const std::string& aExcludedYears, int aNutsCode, int aStatCropNo);
  static std::vector<std::string> ProcessMessages(const std::string& aMsgStr);
  static std::string GetErrorMessage(int aErrNum, int aWinNum) { return TTimetrendFit::GetErrorMessage(aErrNum, aWinNum); }

  // --- published properties --------------------------------------------------------------------
  int NutsCode() const { return FNutsCode; }
  int StatCropNo() const { return FStatCropNo; }
  int GetStartYear() const { return FStartYearBox.Selected(1900); }
  void SetStartYear(int aYear);
  int GetEndYear() const { return FEndYearBox.Selected(1900); }
  void SetEndYear(int aYear);
  int GetTargetYear() const;
  void SetTargetYear(int aYear) { FTargetYearBox.Select(aYear); }
  double GetSignificance() const { return FSignificanceLevel; }
  void SetSignificance(double aValue);
  TTransformType GetTransformType() const { return static_cast<TTransformType>(FTransformIndex); }
  void SetTransformType(TTransformType aValue);
  TTrendModelType GetTrendModelType() const { return static_cast<TTrendModelType>(FModelIndex); }
  void SetTimetrend(int aIndex) { FModelIndex = aIndex; }
  int GetYearOffset() const;
  void SetYearOffset(double aValue);

  // --- handlers of the controls (the page calls them after the control has changed) -------------
  // The first-year box now shows index aIndex.
  void StartyearComboBoxChange(int aIndex);
  void EndyearComboBoxChange(int aIndex);
  void TargetyearComboBoxChange(int aIndex);
  void ModelComboBoxChange(int aIndex);
  void BtnReapplyClick() { ModelComboBoxChange(FModelIndex); }
  void TransformComboBoxChange(int aIndex);
  // The significance edit now shows aText.
  void AdvEdtSignificanceChange(const std::string& aText);
  // The offset edit now shows aText.
  void AdvEdtYearOffsetChange(const std::string& aText);
  // Step through the significance ladder; raise "Significance level not within usual range" or
  // "Request for unusual significance level - ignored" and leave the value as it was.
  void SpinButtonSignificanceDownClick() { StepSignificance(false); }
  void SpinButtonSignificanceUpClick() { StepSignificance(true); }
  void SpinButtonOffsetDownClick() { StepOffset(-1); }
  void SpinButtonOffsetUpClick() { StepOffset(+1); }
  // A click on the radio button of column aCol (1 or 3) in row aRow of the window table.
  void TimetrendAdvGridRadioMouseUp(int aCol, int aRow);
  void BeginDestroy() { FProcessingDestroy = true; }

  // --- what the controls show ------------------------------------------------------------------
  const TYearBox& StartYearBox() const { return FStartYearBox; }
  const TYearBox& EndYearBox() const { return FEndYearBox; }
  const TYearBox& TargetYearBox() const { return FTargetYearBox; }
  int NumYears() const { return FNumYears; }
  int NumYearsWithYields() const { return FNumYearsWithYields; }
  int NumExcludedYears() const { return FNumExcludedYears; }
  int ModelIndex() const { return FModelIndex; }
  int TransformIndex() const { return FTransformIndex; }
  const std::string& SignificanceText() const { return FSignificanceText; }
  const std::string& YearOffsetText() const { return FYearOffsetText; }
  bool SignificanceVisible() const { return FSignificanceVisible; }
  bool SignificanceEnabled() const { return FSignificanceEnabled; }
  bool OffsetEnabled() const { return FOffsetEnabled; }
  // The window table: rows 1 .. size, the selected radio button and the result label.
  const std::vector<TTimetrendWindow>& WindowRows() const { return FWindowRows; }
  const TTimetrendSelection& Selection() const { return FSelection; }
  const std::string& TestTrendText() const { return FTestTrendText; }
  const TTimetrendChart& Chart() const { return FChart; }
  int MinimumWindowSize() const { return FMinimumWindowSize; }

 private:
  void ResetOptionControls();
  void WriteOptions();
  // Empty boxes, counts 0, no table or chart, "1900" excluded, the INI's options.
  void ClearPage();
  TTimetrendOptions FitOptions() const;
  // Runs aBody; an error goes to the user-message sink as an error and the handler raises
  // "Operation initiated by the user was aborted.".
  void Guard(const std::function<void()>& aBody);
  // The recomputation of a handler for the region and crop of the current settings.
  void RecomputeForSettings();
  // As RecomputeForSettings, but an error is told to the analyst and the handler goes on.
  void RecomputeAndReport();
  void Send(int aMessage) const;
  bool ValidSpan(int aFirst, int aLast, int& aExcludedInSpan) const;
  void RefillTargetYears(int aLastYear, int aUpTo);
  void ShowSignificance(double aValue);
  void ShowYearOffset(const std::string& aText);
  void StepOffset(int aDelta);
  void StepSignificance(bool aUp);
  void SetChartAxes(const std::vector<TTrendYieldRow>& aRows, const TTimetrendOptions& aOptions);
  void ShowEmptyYearAxis();
  void WriteOrderOfTimetrend();
  void WriteNumInclYears();
  std::string ExcludedYearsForQueries();

  quenlib::TTimeTrendProc FProc;
  std::unique_ptr<TTimetrendDataSource> FSource;
  TSendMessage FSendMessage;
  std::function<void()> FBeep;
  // The last recomputation found too few years: the settings keep the order "-1" until the next
  // successful one.
  bool FTooFewYears = false;
  int FNutsCode = 0;
  int FStatCropNo = 0;
  TStringList FExcludedYears;
  double FSignificanceLevel = 0;
  bool FRedrawGrid = true;
  int FMinimumWindowSize = 4;
  bool FProcessingDestroy = false;
  bool FActive = false;

  TYearBox FStartYearBox, FEndYearBox, FTargetYearBox;
  int FNumYears = 0, FNumYearsWithYields = 0, FNumExcludedYears = 0;
  int FModelIndex = 0;
  int FTransformIndex = 0;
  std::string FSignificanceText = "0.000";
  std::string FYearOffsetText;
  bool FSignificanceVisible = false;
  bool FSignificanceEnabled = false;
  bool FOffsetEnabled = false;
  std::vector<TTimetrendWindow> FWindowRows;
  TTimetrendSelection FSelection;
  std::string FTestTrendText;
  TTimetrendChart FChart;
};
