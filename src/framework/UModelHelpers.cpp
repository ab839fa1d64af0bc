/*
 * Maps enumeration members to names and back by their position in constant tables, decides whether
 * a row of a regression search is shown, and finds the best row of a comma list. The tables hold
 * no numbers of their own, so the order of the names is what ties them to the enumerations. The
 * row filters reduce each t-code to hidden or not, and one hidden code hides the whole row. Both
 * best-row searches share one scan and differ only in starting value and comparison.
 */
#include "framework/UModelHelpers.h"
#include "platform/QuenlibApi.h"

#include <charconv>
#include <limits>

namespace {

// The position of the name becomes the ordinal of the member: "Quadratic" stands at 2 in the trend
// names and gives tmQuadratic. N comes from the table, so a longer table needs no change here.
template <class E, std::size_t N>
E NameToMember(const std::array<const char*, N>& aNames, const std::string& aStr,
               const char* aOperation, const char* aType) {
  for (std::size_t i = 0; i < N; ++i)
    if (aStr == aNames[i]) return static_cast<E>(i);
  throw EConvertError(std::string(aOperation) + ": " + aStr + " is not an element of " + aType + ".");
}

template <std::size_t N>
std::string MemberToName(const std::array<const char*, N>& aNames, int aOrdinal) {
  // An enumeration variable can hold a number outside its members after a cast, so the ordinal is
  // tested before it indexes the table. With five trend names, 4 passes while 5 and -1 raise.
  if (aOrdinal < 0 || aOrdinal >= static_cast<int>(N))
    throw EConvertError("Invalid enumeration value (" + std::to_string(aOrdinal) + ")");
  return aNames[static_cast<std::size_t>(aOrdinal)];
}

// Must keep the order of TTrendModelType; a name inserted in the middle would shift the meaning of
// those behind it.
constexpr std::array<const char*, 5> kTrendModelNames = {"None", "Linear", "Quadratic",
                                                         "AutoUpToLinear", "AutoUpToQuadratic"};
constexpr std::array<const char*, 2> kTransformNames = {"None", "Logarithmic"};
constexpr std::array<const char*, 3> kDisplayFilterNames = {"Allow", "Highlight", "Exclude"};
constexpr std::array<const char*, 2> kRegressionMethodNames = {"SingleFree", "BestSubset"};

// The code at aIndex; a position outside the array is the caller's error, not a read past it.
std::int32_t CodeAt(const TIntArray& aCodes, int aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int>(aCodes.size()))
    throw EAssertionFailed("Assertion failed: t-code index out of range (" +
                           std::to_string(aIndex) + ")");
  return aCodes[static_cast<std::size_t>(aIndex)];
}

// Whether a code hides the row under the filters (Opt2: wrong sign, Opt3: not significant).
bool IsHidden(bool aWrongSign, bool aNonSignificant, std::int32_t aCode) {
  // Code 3 carries both defects, so it is hidden by either filter. The last return also serves the
  // case that both flags are false, which is why callers run CheckFilters first.
  if (aWrongSign && aNonSignificant) return aCode == 1 || aCode == 2 || aCode == 3;
  if (aWrongSign) return aCode == 1 || aCode == 3;
  return aCode == 2 || aCode == 3;
}

void CheckFilters(double Opt2, double Opt3) {
  Assert(Opt2 == -1 || Opt3 == -1, "Method IsModelToDisplay invoked with wrong arguments!");
}

// Blanks around an entry are dropped, so "3, 7" gives 3 and 7, and a blank list gives no rows. An
// empty entry raises, as in "3,,7" or after a trailing comma.
std::vector<int> RowNumbers(const std::string& aList) {
  std::vector<int> rows;
  if (aList.find_first_not_of(" \t") == std::string::npos) return rows;
  std::size_t start = 0;
  while (true) {
    std::size_t end = aList.find(',', start);
    std::string entry = aList.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const auto first = entry.find_first_not_of(" \t");
    const auto last = entry.find_last_not_of(" \t");
    entry = first == std::string::npos ? "" : entry.substr(first, last - first + 1);
    int row = 0;
    auto [ptr, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), row);
    // from_chars stops quietly at the first character it cannot use, so the end pointer is
    // compared too; otherwise "12a" would pass as 12. A number too large for int is caught by ec.
    if (entry.empty() || ec != std::errc() || ptr != entry.data() + entry.size())
      throw EConvertError("'" + entry + "' is not a valid integer value");
    rows.push_back(row);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return rows;
}

// Works through the rows in list order and returns a place in the list, not a row number. For the
// list "4,9,2" with values 0.5, 0.3 and 0.3, the lowest search gives 2: row 9 beats row 4, and the
// equal row 2 does not replace it. A row or column outside the matrix raises std::out_of_range.
// When no value beats aStart, as with NaN, the result is 0.
template <class Better>
int BestPosition(const std::string& aList, int aColumn, const TStatisticsMatrix& aStats,
                 double aStart, Better aBetter) {
  double best = aStart;
  int position = 0;
  const std::vector<int> rows = RowNumbers(aList);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const double value = aStats(rows[k], aColumn);
    if (aBetter(value, best)) {
      best = value;
      position = static_cast<int>(k) + 1;
    }
  }
  return position;
}

}  // namespace

TTrendModelType TGeneralModelHelper::StrToTrendModelType(const std::string& aStr) {
  return NameToMember<TTrendModelType>(kTrendModelNames, aStr, "StrToTrendModelType", "TTrendModelType");
}
std::string TGeneralModelHelper::TrendModelTypeToStr(TTrendModelType aTrendModelType) {
  return MemberToName(kTrendModelNames, aTrendModelType);
}
TTransformType TGeneralModelHelper::StrToTransformType(const std::string& aStr) {
  return NameToMember<TTransformType>(kTransformNames, aStr, "StrToTransformType", "TTransformType");
}
std::string TGeneralModelHelper::TransformTypeToStr(TTransformType aTransformType) {
  return MemberToName(kTransformNames, aTransformType);
}
int TGeneralModelHelper::TrendModelTypeToInt(TTrendModelType aTrendModelType) {
  return static_cast<int>(aTrendModelType);
}
TDisplayFilterType TGeneralModelHelper::StrToDisplayFilterType(const std::string& aStr) {
  return NameToMember<TDisplayFilterType>(kDisplayFilterNames, aStr, "StrToDisplayFilterType",
                                          "TDisplayFilterType");
}
std::string TGeneralModelHelper::DisplayFilterTypeToStr(TDisplayFilterType aDisplayFilterType) {
  return MemberToName(kDisplayFilterNames, aDisplayFilterType);
}

bool TRegrModelHelper::CheckCodes(int aNumVarColumns, int aValue, bool aFlag, const TIntArray& aCodes) {
  // Codes are counted from 1, so the vector needs aNumVarColumns + 1 elements. The loop ends at
  // the first code that contradicts aFlag, and codes behind it are not read.
  for (int i = 1; i <= aNumVarColumns; ++i) {
    const bool equal = CodeAt(aCodes, i) == aValue;
    if (equal != aFlag) return false;
  }
  return true;
}

int TRegrModelHelper::IsModelToDisplay(int aNumTValues, double Opt2, double Opt3, const TIntArray& aCodes) {
  // Runs before the loop, so wrong filters raise even for a row without t-values.
  CheckFilters(Opt2, Opt3);
  for (int i = 1; i <= aNumTValues; ++i)
    if (IsHidden(Opt2 == -1, Opt3 == -1, CodeAt(aCodes, i))) return 0;
  return 1;
}

int TRegrModelHelper::IsModelToDisplay(double Opt2, double Opt3, int aCode) {
  CheckFilters(Opt2, Opt3);
  return IsHidden(Opt2 == -1, Opt3 == -1, aCode) ? 0 : 1;
}

bool TRegrModelHelper::IsModelToDisplay(int aIndex, int aNumBestModelsPS, int aMaxNumIndicators,
                                        const TStatisticsMatrix& aSummaryStats) {
  return aSummaryStats(aIndex, quenlib::modelrow::kRankInSize) <= aNumBestModelsPS &&
         aSummaryStats(aIndex, quenlib::modelrow::kIndicators) <= aMaxNumIndicators;
}

std::string TRegrModelHelper::RegressionMethodToStr(TRegressionMethod aRegressionMethod) {
  return MemberToName(kRegressionMethodNames, aRegressionMethod);
}

TRegressionMethod TRegrModelHelper::StrToRegressionMethod(const std::string& aStr) {
  return NameToMember<TRegressionMethod>(kRegressionMethodNames, aStr, "StrToRegressionMethod",
                                         "TRegressionMethod");
}

int TRegrModelHelper::GetModelWithLowestStatistic(const std::string& aModelsToDisplay, int aModelSelection,
                                                  const TStatisticsMatrix& aSummaryStats) {
  return BestPosition(aModelsToDisplay, aModelSelection, aSummaryStats,
                      std::numeric_limits<double>::max(), [](double v, double best) { return v < best; });
}

int TRegrModelHelper::GetModelWithHighestStatistic(const std::string& aModelsToDisplay, int aModelSelection,
                                                   const TStatisticsMatrix& aSummaryStats) {
  // The search starts from the lowest finite double; numeric_limits::min() would be the smallest
  // positive normal value and would shut out negative statistics.
  return BestPosition(aModelsToDisplay, aModelSelection, aSummaryStats,
                      -std::numeric_limits<double>::max(), [](double v, double best) { return v > best; });
}
