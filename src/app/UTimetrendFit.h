#pragma once
// The time-trend fit behind the time-trend page, free of widgets: the official yields of a span
// of campaign years turned into the arrays of the library routine TIMETREND (the observed years,
// then the target year), the call, the window table it answers (one row per window of years with
// the p-values of the linear and of the quadratic trend), the resulting trend order and the
// fitted trend of a chosen order as the analyses read it from the settings manager.

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/UModelHelpers.h"
#include "platform/QuenlibApi.h"

// One row of the query of official yields (CropStatistics.sql), as far as the fit reads it.
struct TTrendYieldRow {
  int Year = 0;
  int Included = 0;  // 0: the row does not count at all
  double OfficialYield = 0;
};

// What the page hands to one recomputation.
struct TTimetrendOptions {
  int FirstYear = 0;
  int LastYear = 0;
  int TargetYear = 0;
  std::vector<int> ExcludedYears;  // years kept out of the fit (1900: the placeholder of none)
  TTrendModelType TrendModel = tmNone;
  double Significance = 0.05;
  TTransformType Transform = tfNone;
  int YearOffset = 1965;
  int MinWindowSize = 4;

  bool IsExcluded(int aYear) const;
};

// The observations handed to TIMETREND: entries 1 .. NumObs - 1 the observed years in query
// order, entry NumObs the target year with yield 0; all later entries 0.
struct TTimetrendObservations {
  int NumObs = 0;
  TYieldArray Yields{};
  TYearArray CropYears{};  // year - offset, or its natural logarithm under the logarithmic transform
  std::vector<int> Years;  // the calendar years of entries 1 .. NumObs
};

// One window of years: its first and last observed calendar year and its p-values (the
// missing-value code when the library computed none).
struct TTimetrendWindow {
  int FirstYear = 0;
  int LastYear = 0;
  double PLinear = MissingValue;
  double PQuadratic = MissingValue;

  // "1990-2019".
  std::string YearsText() const;
  // "%6.4f" of the p-value, "-" when it is missing.
  static std::string PValueText(double aPValue);
};

// What a successful call of TIMETREND answers.
struct TTimetrendResult {
  TTimetrendObservations Observations;
  std::vector<TTimetrendWindow> Windows;
  int TestTrend = 0;  // the resulting trend order 0, 1 or 2
  TFittedValArray FittedLinear{};
  TFittedValArray FittedQuadratic{};
  // The texts of the warning statuses, without their closing "|", in window order.
  std::vector<std::string> Warnings;
};

// A recomputation that cannot give a trend. Errors of the library carry one "Error in window
// <w>: ...|" part per window that failed; the page splits them at "|".
class ETimetrendError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Rows that count (Included not 0) and are not excluded, in query order, then the target year.
// Raises ETimetrendError when they do not fit into the 45 entries of a year array (the target
// year takes one), and under the logarithmic transform when the offset does not lie before every
// year of the fit. Fewer than two observed years are answered as they are (NumObs < 3).
TTimetrendObservations BuildTimetrendObservations(const std::vector<TTrendYieldRow>& aRows,
                                                  const TTimetrendOptions& aOptions);

// The fitted trend of order aOrder as a 45-entry year array: the linear or the quadratic fitted
// values, or for order 0 the mean of the observed yields in entries 1 .. NumObs.
TYieldArray TimetrendFittedTrend(const TTimetrendResult& aResult, int aOrder);

class TTimetrendFit {
 public:
  // aProc: the routine TIMETREND of the loaded library; a null routine refuses every fit.
  explicit TTimetrendFit(quenlib::TTimeTrendProc aProc) : FProc(aProc) {}

  // Calls TIMETREND on the observations (NumObs at least 3) with the model, significance and
  // smallest window of aOptions. Positive statuses raise ETimetrendError with their texts;
  // negative ones are answered as Warnings with the results.
  TTimetrendResult Fit(const TTimetrendObservations& aObservations, const TTimetrendOptions& aOptions) const;

  // "Error in window <aWinNum>: " and the text of status aErrNum, ending in "|".
  static std::string GetErrorMessage(int aErrNum, int aWinNum);

 private:
  quenlib::TTimeTrendProc FProc;
};
