#pragma once
// The computation behind the correlation window, free of widgets. For a selection (region, crop,
// dekad, period, target year, excluded years, year transform) and a list of indicator codes it
// takes the years, yields and indicator values from the array manager, prepares them for the
// mode (regression, with or without calibration, or scenario), calls CORRELATION of the
// numerical library and answers the lower triangle of the matrix of the yield, the indicators
// and the year, with the header labels and the texts of the window's information labels.
//
// The indicators are one list ordered by indicator number: the library receives the numbers in
// that order and fills its rows in that order, so each header label names the row and column it
// heads. Indicators without data in the period are left out of that list.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/UIndicatorSelection.h"
#include "framework/UModelHelpers.h"
#include "framework/UStringList.h"
#include "platform/QuenlibApi.h"

enum TCorrelationMode : int { cmRegression, cmScenario };

// One indicator of the matrix: its number (the library's column) and its code.
struct TCorrelationIndicator {
  int Number = 0;
  std::string Code;
};

// The arrays handed to the library: NumObs observations, the last one the target year, which the
// library leaves out of the correlations.
struct TCorrelationArrays {
  int NumObs = 0;
  TYearArray Years{};
  TYieldArray Yields{};
  TIndicatorMatrix Values{};
};

// The texts of the window's information labels.
struct TCorrelationInfo {
  std::string NutsName;
  std::string CropName;
  std::string Decade;
  std::string Period;
  std::string NumObs;
  std::string Missing;
};

class TCorrelationMatrix {
 public:
  TCorrelationMatrix();

  int NutsCode = 0;
  int StatCropNo = 0;
  int Decade = 0;
  int StartYear = 0;
  int EndYear = 0;
  int TargetYear = 0;
  TTransformType TransformType = tfNone;
  int YearOffset = 0;
  bool CalibrationMode = false;
  TCorrelationMode Mode = cmRegression;
  int DebugLevel = 0;

  // A comma list of years; "1900" alone stands for none and is dropped beside real years.
  // An entry that is no whole number raises "Invalid excluded year: <entry>".
  void SetExcludedYears(const std::string& aSource) { FSelection.SetExcludedYears(aSource); }
  std::string GetExcludedYears() const;
  // A comma list of indicator codes in any order; a trailing comma is dropped.
  void SetIncludedIndicators(const std::string& aSource);
  const TStringList& IncludedIndicators() const { return FIncludedIndicators; }

  // Computes the matrix with the trend correction aTrend (0 none, 1 linear, 2 quadratic). A
  // rejected input (status above 0) raises its status text; a warning (below 0) is sent as an
  // information message and the returned matrix is kept. Database and array failures are raised
  // with their messages. aProc nullptr: "The numerical library is not loaded; ...".
  void Compute(quenlib::TCorrelationProc aProc, int aTrend);

  // --- the result of the last Compute ---------------------------------------------------------
  // Rows (and columns) of the grid, the header row and column included.
  int GridSize() const { return FGridSize; }
  // The header text of grid position 1 .. GridSize() - 1 (position 0 is empty).
  std::string Label(int aPosition) const;
  // The correlation of the variables at grid positions aRow and aCol (1 .. GridSize() - 1).
  double Value(int aRow, int aCol) const;
  // The cell text at aRow, aCol: empty above the diagonal, else CellText of the value.
  std::string CellText(int aRow, int aCol, double aFilter) const;
  const TCorrelationInfo& Info() const { return FInfo; }
  const std::vector<TCorrelationIndicator>& Indicators() const { return FIndicators; }
  const TCorrelationArrays& Arrays() const { return FArrays; }
  int Status() const { return FStatus; }

  // "*" for the missing value, "%5.3f" when the absolute value exceeds aFilter, else "-".
  static std::string CellText(double aValue, double aFilter);
  // The text of a CORRELATION status; empty for a code outside the table.
  static std::string GetErrorMessage(int aErrNum);
  // The included codes that have data (aWithData: codes of indicators with data), each with its
  // number from the array manager's list, without repeats, ascending by number. A code whose
  // number is not 1 to 30 raises an error.
  static std::vector<TCorrelationIndicator> OrderedIndicators(const TStringList& aIncluded,
                                                              const std::vector<std::string>& aWithData);
  // The arrays as the mode needs them (aArrays as the array manager gave them):
  // scenario: the target observation takes the yield before it rounded to a whole number, and an
  // observation for TargetYear + 1 follows with a missing yield and the target's indicator values
  // rounded (a missing yield or value becomes 0); calibration outside scenario: observations whose
  // previous yield is missing are dropped from the end, then the last one's indicator values
  // become the calibration code.
  static void AdaptObservations(TCorrelationArrays& aArrays, TCorrelationMode aMode, bool aCalibrationMode,
                                int aTargetYear);

 private:
  std::vector<std::string> CodesWithData();
  void TakeArrays();
  void TransformYears();
  void MakeInfo(int aFirstYear, int aManagerCount);
  void Layout(int aTrend);

  TIndicatorSelection FSelection;  // the excluded years and the query of indicators with data
  TStringList FIncludedIndicators;
  std::vector<TCorrelationIndicator> FIndicators;
  TCorrelationArrays FArrays;
  TCorrelationInfo FInfo;
  std::vector<double> FMatrix;  // kMaxCoefficients x kMaxCoefficients, column by column
  std::vector<std::string> FLabels;
  int FGridSize = 0;
  int FStatus = 0;
};
