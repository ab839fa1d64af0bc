#pragma once
// The vocabulary that the settings, the models, the result pages and the numerical library share:
// the trend, transform, display-filter and regression-method enumerations with their names, the
// row filters and best-row choice of a regression search, and the fixed-capacity arrays in which
// year series, indicator tables and result tables travel to and from the library.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/UObject.h"

enum TTrendModelType : int { tmNone, tmLinear, tmQuadratic, tmAutoUpToLinear, tmAutoUpToQuadratic };
enum TTransformType : int { tfNone, tfLogarithmic };
enum TDisplayFilterType : int { dfAllow, dfHighlight, dfExclude };
enum TRegressionMethod : int { rmSingleFree, rmBestSubset };

// The missing yield, indicator value or statistic in every array, and the code handed to the
// library.
inline constexpr double MissingValue = -99999999999.0;

// The calibration code: in calibration mode it replaces the target year's indicator values and
// stands for the forecast and its standard errors of prediction; stored as NULL like the missing
// value.
inline constexpr double CalibrationCode = -88.888888888;

// Capacities: observations (years), indicators, coefficient slots (30 indicators, constant,
// linear and quadratic term), model rows (30 free indicators x 40 models per size + the forced one).
inline constexpr int kMaxYears = 45;
inline constexpr int kMaxIndicators = 30;
inline constexpr int kMaxCoefficients = 33;
inline constexpr int kMaxModelRows = 1201;

// A fixed-size array counted from 1. data() is the contiguous storage handed to the library.
template <class T, int N>
class TFixedArray {
 public:
  static constexpr int Size = N;
  T& operator[](int aIndex) { return FData[Offset(aIndex)]; }
  const T& operator[](int aIndex) const { return FData[Offset(aIndex)]; }
  void Fill(const T& aValue) { FData.fill(aValue); }
  T* data() { return FData.data(); }
  const T* data() const { return FData.data(); }
  bool operator==(const TFixedArray&) const = default;

 private:
  static std::size_t Offset(int aIndex) {
    if (aIndex < 1 || aIndex > N)
      throw std::out_of_range("Array index out of range (" + std::to_string(aIndex) + ")");
    return static_cast<std::size_t>(aIndex - 1);
  }
  std::array<T, N> FData{};
};

// A fixed-size matrix counted from 1 and stored column by column: element (r, c) is element
// (c - 1) * R + r of the storage.
template <class T, int R, int C>
class TFixedMatrix {
 public:
  static constexpr int Rows = R;
  static constexpr int Columns = C;
  static constexpr int Size = R * C;
  T& operator()(int aRow, int aColumn) { return FData[Offset(aRow, aColumn)]; }
  const T& operator()(int aRow, int aColumn) const { return FData[Offset(aRow, aColumn)]; }
  // Element at a storage position counted from 1.
  T& operator[](int aPosition) { return FData[Position(aPosition)]; }
  const T& operator[](int aPosition) const { return FData[Position(aPosition)]; }
  void Fill(const T& aValue) { FData.fill(aValue); }
  T* data() { return FData.data(); }
  const T* data() const { return FData.data(); }
  bool operator==(const TFixedMatrix&) const = default;

 private:
  static std::size_t Offset(int aRow, int aColumn) {
    if (aRow < 1 || aRow > R || aColumn < 1 || aColumn > C)
      throw std::out_of_range("Matrix index out of range (" + std::to_string(aRow) + ", " +
                              std::to_string(aColumn) + ")");
    return static_cast<std::size_t>(aColumn - 1) * R + static_cast<std::size_t>(aRow - 1);
  }
  static std::size_t Position(int aPosition) {
    if (aPosition < 1 || aPosition > R * C)
      throw std::out_of_range("Matrix position out of range (" + std::to_string(aPosition) + ")");
    return static_cast<std::size_t>(aPosition - 1);
  }
  std::array<T, static_cast<std::size_t>(R) * C> FData{};
};

using TYieldArray = TFixedArray<double, kMaxYears>;
using TYearArray = TFixedArray<double, kMaxYears>;
using TIndicatorMatrix = TFixedMatrix<double, kMaxYears, kMaxIndicators>;
using TIndicatorArray = TFixedArray<std::int32_t, kMaxIndicators>;
using TVarCovMatrix = TFixedMatrix<double, kMaxCoefficients, kMaxCoefficients>;
using TCoefficientsMatrix = TFixedMatrix<double, kMaxCoefficients, 5>;
using TCaseStatsMatrix = TFixedMatrix<double, kMaxYears, 10>;
using TStatisticsArray = TFixedArray<double, 30>;
using TLimitsArray = TFixedArray<double, 10>;
using TOptionsArray = TFixedArray<double, 8>;
using TStatisticsMatrix = TFixedMatrix<double, kMaxModelRows, 15>;
using TTCodesMatrix = TFixedMatrix<std::int32_t, kMaxModelRows, kMaxCoefficients>;
using TModelCompArray = TFixedArray<std::int32_t, kMaxCoefficients>;
using TIndexArray = TFixedArray<std::int32_t, kMaxYears>;
using TParamMatrix = TFixedArray<double, 2>;
using TCoefficientsArray = TFixedArray<double, 3>;
// The t-codes of one model row, counted from 0 (element 0 is not looked at).
using TIntArray = std::vector<std::int32_t>;

// Same layouts, declared by the pages beside their users.
using TPValArray = TFixedArray<double, kMaxYears>;
using TFittedValArray = TFixedArray<double, kMaxYears>;
using TErrNumArray = TFixedArray<std::int32_t, kMaxYears>;
using TIndicatorPropArray = TFixedArray<std::int32_t, kMaxIndicators>;
using TModelArray = TFixedArray<std::int32_t, 15>;
using TTValuesMatrix = TFixedMatrix<double, kMaxModelRows, kMaxCoefficients>;
using TResultArray = TFixedArray<double, 50>;

// Conversions between the enumerations and the names under which they stand in settings files,
// the database and the INI file: the member's identifier without its two-letter prefix, compared
// with regard to case. An unknown name raises EConvertError
// "<operation>: <name> is not an element of <type>.".
class TGeneralModelHelper : public TObject {
 public:
  static TTrendModelType StrToTrendModelType(const std::string& aStr);
  static std::string TrendModelTypeToStr(TTrendModelType aTrendModelType);
  static TTransformType StrToTransformType(const std::string& aStr);
  static std::string TransformTypeToStr(TTransformType aTransformType);
  static int TrendModelTypeToInt(TTrendModelType aTrendModelType);
  static TDisplayFilterType StrToDisplayFilterType(const std::string& aStr);
  static std::string DisplayFilterTypeToStr(TDisplayFilterType aDisplayFilterType);
};

// Which rows of a regression search are shown, and which shown row is best by a statistic.
// T-codes: 0 nothing, 1 wrong sign, 2 not significant, 3 both. A display filter of -1 excludes.
class TRegrModelHelper : public TObject {
 public:
  // Over aCodes[1..aNumVarColumns]: with aFlag every code equals aValue, without it none does;
  // true for aNumVarColumns <= 0.
  static bool CheckCodes(int aNumVarColumns, int aValue, bool aFlag, const TIntArray& aCodes);
  // 1 (show) or 0. At least one of Opt2 (wrong-sign filter) and Opt3 (non-significance filter)
  // must be -1, else the assertion "Method IsModelToDisplay invoked with wrong arguments!" fails.
  static int IsModelToDisplay(int aNumTValues, double Opt2, double Opt3, const TIntArray& aCodes);
  static int IsModelToDisplay(double Opt2, double Opt3, int aCode);
  // A best-subset row is shown when its place within its size (column 13) is at most
  // aNumBestModelsPS and its number of free indicators (column 2) at most aMaxNumIndicators.
  static bool IsModelToDisplay(int aIndex, int aNumBestModelsPS, int aMaxNumIndicators,
                               const TStatisticsMatrix& aSummaryStats);
  static std::string RegressionMethodToStr(TRegressionMethod aRegressionMethod);
  static TRegressionMethod StrToRegressionMethod(const std::string& aStr);
  // aModelsToDisplay: comma list of row numbers. The 1-based position in that list of the row
  // whose column aModelSelection is lowest (highest); the first of equal values wins, 0 for an
  // empty list. An entry that is no row number raises EConvertError.
  static int GetModelWithLowestStatistic(const std::string& aModelsToDisplay, int aModelSelection,
                                         const TStatisticsMatrix& aSummaryStats);
  static int GetModelWithHighestStatistic(const std::string& aModelsToDisplay, int aModelSelection,
                                          const TStatisticsMatrix& aSummaryStats);
};
