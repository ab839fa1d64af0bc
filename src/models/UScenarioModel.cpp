#include "models/UScenarioModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <strings.h>

#include "models/UDebugDumps.h"
#include "framework/UFixedFormat.h"
#include "models/UMultivariate.h"
#include "framework/UArrayManager.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"

namespace {

TScenarioModel* gInstance = nullptr;

// Runs aWork; any exception leaves as a plain runtime_error with the same message.
template <class F>
auto Plain(F&& aWork) -> decltype(aWork()) {
  try {
    return aWork();
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

std::string YearText(double aYear) { return std::to_string(static_cast<long long>(std::lround(aYear))); }

// Mean and sample standard deviation (divisor count - 1; 0 for a count of 1 or less) of
// a[1..aCount].
void MeanAndStdDev(const TResultArray& a, int aCount, double& aMean, double& aStdDev) {
  aMean = 0;
  aStdDev = 0;
  if (aCount < 1) return;
  for (int i = 1; i <= aCount; ++i) aMean += a[i];
  aMean /= aCount;
  if (aCount <= 1) return;
  double ss = 0;
  for (int i = 1; i <= aCount; ++i) ss += (a[i] - aMean) * (a[i] - aMean);
  aStdDev = std::sqrt(ss / (aCount - 1));
}

}  // namespace

// --- TScenarioModelHelper --------------------------------------------------------------------

std::string TScenarioModelHelper::ModelTypeToStr(TScenarioModelType aType) {
  switch (aType) {
    case smPlain: return "Plain residuals";
    case smWeighed: return "Weighed residuals";
    case smNone: break;
  }
  return "None";
}

TScenarioModelType TScenarioModelHelper::StrToModelType(const std::string& aText) {
  static const char* const kNames[] = {"None", "Plain", "Weighed"};
  for (int i = 0; i < 3; ++i)
    if (strcasecmp(aText.c_str(), kNames[i]) == 0) return static_cast<TScenarioModelType>(i);
  throw EConvertError("StrToModelType: " + aText + " is not an element of TScenarioModelType.");
}

TScenarioYearData TScenarioYearData::FromManagers() {
  TScenarioYearData data;
  TArrayManager& arrays = TArrayManager::Instance();
  data.Years = arrays.GetCropYears();
  data.Yields = arrays.GetYields();
  TSettingsManager& settings = TSettingsManager::Instance();
  data.Trend = settings.GetFittedTrend();
  data.MaxWeight = settings.GetMaxWeight();
  return data;
}

// --- TScenarioModel: singleton and state -----------------------------------------------------

TScenarioModel& TScenarioModel::Instance() {
  if (gInstance == nullptr) gInstance = new TScenarioModel();
  return *gInstance;
}

void TScenarioModel::FreeInstance() { delete gInstance; }

TScenarioModel::TScenarioModel() = default;

TScenarioModel::~TScenarioModel() {
  if (FEigenResultsAvailable) FreeEigenResults();
  if (gInstance == this) gInstance = nullptr;
}

void TScenarioModel::Reset() {
  FEigenValuesAvailable = false;
  FEigenValues.Fill(0.0);
  ClearSimilarYears();
}

void TScenarioModel::FreeMemory() {
  FreeEigenResults();
  FEigenResultsAvailable = false;
}

// --- Components and distances ----------------------------------------------------------------

int TScenarioModel::GetNumIndicators(const TIndicatorArray& aIndicatorArray) {
  for (int j = 1; j <= TIndicatorArray::Size; ++j)
    if (aIndicatorArray[j] == 0) return j - 1;
  return TIndicatorArray::Size;
}

TMatrix TScenarioModel::FillInputMatrix(const TIndicatorMatrix& IndicatorData,
                                        const TIndicatorArray& aIndicatorArray, int aNumObs) {
  const int p = GetNumIndicators(aIndicatorArray);
  TMatrix input(p, aNumObs);
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= aNumObs; ++i) input.SetVal(j, i, IndicatorData(i, aIndicatorArray[j]));
  return input;
}

TMatrix TScenarioModel::GetLoadings(const TIndicatorMatrix& IndicatorData,
                                    const TIndicatorArray& aIndicatorArray, int aNumObs) {
  return Plain([&] {
    const TMatrix input = FillInputMatrix(IndicatorData, aIndicatorArray, aNumObs);
    const int p = input.NrOfColumns();
    FEigenResultsAvailable = false;
    // A failed analysis leaves no results, or unsorted raw ones; neither may pass for components.
    if (p < 1) throw std::runtime_error("Principal component analysis needs at least one indicator");
    if (!PrincipalComponents(input, 1, p, 1, aNumObs))
      throw std::runtime_error("Principal component analysis of the indicator values failed");
    TMatrix loadings(p, p);
    for (int k = 1; k <= p; ++k)
      for (int j = 1; j <= p; ++j) loadings.SetVal(k, j, GetEigenResult(k, j));
    if (FDebugLevel > 0) WriteDebugMatrix("proj_matrixEigenM.dat", "matrixEigenM", loadings);
    FEigenResultsAvailable = true;
    return loadings;
  });
}

TMatrix TScenarioModel::GetEigenValues(int /*aNumObs*/, int aNumIndicators) {
  return Plain([&] {
    if (!FEigenResultsAvailable) throw std::runtime_error("No eigenvector matrix in memory!");
    const int p = aNumIndicators;
    TMatrix values(p, p);
    for (int k = 1; k <= p; ++k) {
      // A correlation matrix has no negative eigenvalue; one just below 0 is rounding.
      const double fraction = std::max(0.0, GetEigenResult(k, 0));
      values.SetVal(k, k, std::sqrt(p * fraction));
    }
    if (FDebugLevel > 0) WriteDebugMatrix("proj_matrixEigenV.dat", "matrixEigenV", values);
    FEigenValuesAvailable = true;
    return values;
  });
}

TMatrix TScenarioModel::SqrMatrix(int aNumIndicators, const TMatrix& aMatrix) {
  const int p = aNumIndicators;
  TMatrix product(p, p);
  for (int c = 1; c <= p; ++c)
    for (int r = 1; r <= p; ++r) {
      double sum = 0;
      for (int k = 1; k <= p; ++k) sum += aMatrix.GetVal(k, r) * aMatrix.GetVal(c, k);
      product.SetVal(c, r, sum);
    }
  return product;
}

TVector TScenarioModel::CalcExplVariance(int aNumIndicators, const TMatrix& aEigenValues) {
  const int p = aNumIndicators;
  const TMatrix squares = SqrMatrix(p, aEigenValues);
  TVector share(p);
  double sum = 0;
  for (int k = 1; k <= p; ++k) {
    sum += squares.GetVal(k, k);
    share.SetVal(k, sum / p);
  }
  return share;
}

double TScenarioModel::CalcTotalExplVariance(int numIndicators, int numComps,
                                             const TMatrix& aEigenValues) {
  const TVector share = CalcExplVariance(numIndicators, aEigenValues);
  return share.GetVal(std::min(numComps, numIndicators));
}

int TScenarioModel::ComponentsToKeep(const TVector& aShare, double aMinExplVariance,
                                     int aMinComponents) {
  int k = 1;
  for (int j = 1; j <= aShare.NrOfElem(); ++j)
    if (aShare.GetVal(j) >= aMinExplVariance) {
      k = j;
      break;
    }
  return std::max(k, aMinComponents);
}

TMatrix TScenarioModel::GetCompScores(const TIndicatorMatrix& IndicatorData,
                                      const TIndicatorArray& aIndicatorArray,
                                      const TMatrix& aLoadings, int aNumObs) {
  return Plain([&] {
    TMatrix input = FillInputMatrix(IndicatorData, aIndicatorArray, aNumObs);
    const int columns = aLoadings.NrOfColumns();
    const int n = aNumObs;
    FMeans.Resize(0);
    FMeans.Resize(columns);
    FStdDevs.Resize(0);
    FStdDevs.Resize(columns);
    for (int c = 1; c <= input.NrOfColumns(); ++c) {
      double sum = 0, sumSq = 0, low = input.GetVal(c, 1), high = low;
      for (int r = 1; r <= n; ++r) {
        const double x = input.GetVal(c, r);
        sum += x;
        sumSq += x * x;
        low = std::min(low, x);
        high = std::max(high, x);
      }
      const double mean = n > 0 ? sum / n : 0.0;
      double variance = n > 2 ? (sumSq - sum * sum / n) / (n - 1) : 1.0;
      // Rounding gives a constant column a tiny variance, which must not blow it up.
      if (low == high) variance = 0.0;
      const double sd = variance > 0 ? std::sqrt(variance) : 0.0;
      if (c <= columns) {
        FMeans.SetVal(c, mean);
        FStdDevs.SetVal(c, sd);
      }
      if (sd > 0)
        for (int r = 1; r <= n; ++r) input.SetVal(c, r, (input.GetVal(c, r) - mean) / sd);
    }
    TMatrix scores = input.Multiply(aLoadings);
    if (FDebugLevel > 0) WriteDebugMatrix("proj_scoresco.xml", "scoresCO", scores);
    return scores;
  });
}

TMatrix TScenarioModel::GetAllFactorScores(int aNumObs, int aNumIndicators,
                                           const TMatrix& aCompScores, const TMatrix& aEigenValues) {
  return Plain([&] {
    TMatrix factors(aNumIndicators, aNumObs);
    for (int c = 1; c <= aNumIndicators; ++c) {
      const double sd = aEigenValues.GetVal(c, c);
      if (sd == 0) continue;
      for (int r = 1; r <= aNumObs; ++r) factors.SetVal(c, r, aCompScores.GetVal(c, r) / sd);
    }
    if (FDebugLevel > 0) WriteDebugMatrix("proj_scoresfa.xml", "scoresFA", factors);
    return factors;
  });
}

TMatrix TScenarioModel::GetDistanceMatrix(const TIndicatorMatrix& IndicatorData,
                                          const TIndicatorArray& aIndicatorArray, int aNumObs,
                                          double aMinExplVariance, int& aNumComponents) {
  return Plain([&] {
    const int p = GetNumIndicators(aIndicatorArray);
    const TMatrix loadings = GetLoadings(IndicatorData, aIndicatorArray, aNumObs);
    const TMatrix deviations = GetEigenValues(aNumObs, p);
    FEigenValues = deviations;
    const TVector share = CalcExplVariance(p, deviations);
    const int k = ComponentsToKeep(share, aMinExplVariance, aNumComponents);
    if (FDebugLevel > 0) DumpExplainedVariance(p, share);
    TMatrix scores = GetCompScores(IndicatorData, aIndicatorArray, loadings, aNumObs);
    if (FDebugLevel > 0) GetAllFactorScores(aNumObs, p, scores, deviations);
    scores.Resize(k, aNumObs);
    TMatrix distances = scores.CalcDistMat(dmEuclidSqr);
    if (FDebugLevel > 0) WriteDebugMatrix("proj_distance.xml", "distance", distances);
    aNumComponents = k;
    return distances;
  });
}

void TScenarioModel::WriteDebugMatrix(const std::string& aFileName, const std::string& aIdentifier,
                                      const TMatrix& aMatrix) const {
  std::string text = "<matrix id=\"" + aIdentifier + "\" columns=\"" +
                     std::to_string(aMatrix.NrOfColumns()) + "\" rows=\"" +
                     std::to_string(aMatrix.NrOfRows()) + "\">\r\n";
  for (int r = 1; r <= aMatrix.NrOfRows(); ++r) {
    text += "<row>";
    for (int c = 1; c <= aMatrix.NrOfColumns(); ++c)
      text += (c > 1 ? "\t" : "") + FloatToStrGeneral(aMatrix.GetVal(c, r));
    text += "</row>\r\n";
  }
  text += "</matrix>\r\n";
  WriteFileNoFollow(std::filesystem::path(GetTempFolder()) / aFileName, text);
}

// --- Similar years ---------------------------------------------------------------------------

TIndexArray TScenarioModel::PickSimilarYears(const TMatrix* aMatrixDistance,
                                             const TParamMatrix& CutoffValues, int aYrIdx,
                                             int aNumObs, double& maxDistance) const {
  return Plain([&] {
    TIndexArray list{};
    maxDistance = 0;
    if (aMatrixDistance == nullptr) return list;
    const TMatrix& D = *aMatrixDistance;
    const double cutoff = aYrIdx == D.NrOfRows() ? CutoffValues[1] : CutoffValues[2];
    int count = 0;
    for (int r = 1; r <= aNumObs; ++r) {
      if (r == aYrIdx) continue;
      const double d = D.GetVal(aYrIdx, r);
      if (d < cutoff) {
        list[++count] = r;
        maxDistance = std::max(maxDistance, d);
      }
    }
    // Squared distances are sums of squares; the guard only keeps the root defined.
    maxDistance = count > 0 ? std::sqrt(std::max(0.0, maxDistance)) : 0.0;
    return list;
  });
}

TIndexArray TScenarioModel::GetOtherYears(const TIndexArray& simIndex, int numObs) {
  return Plain([&] {
    TIndexArray others{};
    const int count = CountIndexEntries(simIndex);
    int j = 1, filled = 0;
    for (int i = 1; i <= numObs - 1; ++i) {
      while (j <= count && simIndex[j] < i) ++j;
      if (j <= count && simIndex[j] == i) continue;
      others[++filled] = i;
    }
    return others;
  });
}

double TScenarioModel::GetFittedValues(const TMatrix& aMatrix, const TParamMatrix& aParams,
                                       int aMinSimYears, TYieldArray& FittedPlain,
                                       TYieldArray& FittedWeighted,
                                       const TScenarioYearData& aData) const {
  return Plain([&] {
    const int n = aMatrix.NrOfRows();
    double largest = 0;
    for (int r = 1; r <= n - 1; ++r) {
      double distance = 0;
      const TIndexArray similar = PickSimilarYears(&aMatrix, aParams, r, n - 1, distance);
      largest = std::max(largest, distance);
      const int m = CountIndexEntries(similar);
      // No similar year at all gives no mean residual either: the trend stands.
      if (m < aMinSimYears || m == 0) {
        FittedPlain[r] = aData.Trend[r];
        FittedWeighted[r] = aData.Trend[r];
        continue;
      }
      TYieldArray residuals{}, weights{};
      GetResidualsOfYears(similar, aData.Yields, aData.Trend, residuals);
      GetInverseDistanceWeights(aMatrix, similar, r, aData.MaxWeight, weights);
      double sumE = 0, sumWE = 0, sumW = 0;
      for (int j = 1; j <= m; ++j) {
        sumE += residuals[j];
        sumWE += weights[j] * residuals[j];
        sumW += weights[j];
      }
      FittedPlain[r] = aData.Trend[r] + sumE / m;
      if (sumW != 0) FittedWeighted[r] = aData.Trend[r] + sumWE / sumW;
    }
    return largest;
  });
}

double TScenarioModel::GetFittedValues(const TMatrix& aMatrix, const TParamMatrix& aParams,
                                       int aMinSimYears, TYieldArray& FittedPlain,
                                       TYieldArray& FittedWeighted) const {
  return GetFittedValues(aMatrix, aParams, aMinSimYears, FittedPlain, FittedWeighted,
                         TScenarioYearData::FromManagers());
}

std::vector<TTblRowJkResults> TScenarioModel::GetHindcastRows(const TMatrix& aMatrix,
                                                              const TParamMatrix& aParams,
                                                              int aMinSimYears,
                                                              const TScenarioYearData& aData) const {
  return Plain([&] {
    std::vector<TTblRowJkResults> rows;
    const int n = aMatrix.NrOfRows();
    for (int r = 1; r <= n - 1; ++r) {
      double distance = 0;
      const TIndexArray similar = PickSimilarYears(&aMatrix, aParams, r, n - 1, distance);
      const int m = CountIndexEntries(similar);
      TTblRowJkResults row;
      row.Year = YearText(aData.Years[r]);
      if (m < aMinSimYears) {
        row.Similar = "-";
        row.Distance = "-";
      } else {
        for (int j = 1; j <= m; ++j)
          row.Similar += (j > 1 ? ", " : "") + YearText(aData.Years[similar[j]]);
        row.Distance = FormatFixed(distance, 6, 3);
      }
      rows.push_back(row);
    }
    return rows;
  });
}

std::vector<TTblRowJkResults> TScenarioModel::GetHindcastRows(const TMatrix& aMatrix, const TParamMatrix& aParams,
                                                              int aMinSimYears) const {
  return GetHindcastRows(aMatrix, aParams, aMinSimYears, TScenarioYearData::FromManagers());
}

void TScenarioModel::ClearSimilarYears() { FSimilarYears.Fill(0.0); }

void TScenarioModel::AddSimilarYear(int aIndex, int aYear) { FSimilarYears[aIndex] = aYear; }

std::string TScenarioModel::GetSimilarYears() const {
  std::string text;
  const int count = CountFilledEntries(FSimilarYears);
  for (int i = 1; i <= count; ++i) text += (i > 1 ? "," : "") + YearText(FSimilarYears[i]);
  return text;
}

// --- Free functions --------------------------------------------------------------------------

int CountIndexEntries(const TIndexArray& aIndexList) {
  for (int j = 1; j <= TIndexArray::Size; ++j)
    if (aIndexList[j] <= 0) return j - 1;
  return TIndexArray::Size;
}

void GetResidualsOfYears(const TIndexArray& aIndexList, const TYieldArray& aYields,
                         const TYieldArray& aTrend, TYieldArray& out) {
  out.Fill(0.0);
  const int count = CountIndexEntries(aIndexList);
  for (int j = 1; j <= count; ++j) out[j] = aYields[aIndexList[j]] - aTrend[aIndexList[j]];
}

void GetResidualsOfYears(const TIndexArray& aIndexList, TYieldArray& out) {
  const TScenarioYearData data = TScenarioYearData::FromManagers();
  GetResidualsOfYears(aIndexList, data.Yields, data.Trend, out);
}

void GetInverseDistanceWeights(const TMatrix& D, const TIndexArray& aIndexList, int aYrIdx,
                               double aMaxWeight, TYieldArray& out) {
  constexpr double kSmallest = 1e-7;
  out.Fill(0.0);
  const int n = D.NrOfRows();
  const int count = CountIndexEntries(aIndexList);
  for (int j = 1; j <= count; ++j) {
    if (aIndexList[j] == aYrIdx) continue;
    const double d = std::max(D.GetVal(aIndexList[j], n), kSmallest);
    out[j] = std::min(1.0 / d, aMaxWeight);
  }
}

void GetInverseDistanceWeights(const TMatrix& D, const TIndexArray& aIndexList, int aYrIdx,
                               TYieldArray& out) {
  GetInverseDistanceWeights(D, aIndexList, aYrIdx, TSettingsManager::Instance().GetMaxWeight(), out);
}

int GetOptimalCutoffIndex(const TResultArray& R) {
  constexpr int kTrials = TResultArray::Size;
  constexpr int kWidth = 3;
  int m = 0;
  for (int i = 1; i <= kTrials; ++i)
    if (R[i] != 0) m = i;
  int best = 0;
  for (int i = 1; i <= m; ++i)
    if (R[i] != 0 && (best == 0 || R[i] < R[best])) best = i;
  if (best == 0) return 0;

  TResultArray jump{};
  for (int k = 1; k <= m; ++k) {
    const double down = k >= kWidth + 2 ? std::max(0.0, R[k - kWidth] - R[k]) : 0.0;
    const double up = k <= kTrials - 1 ? std::max(0.0, R[k + 1] - R[k]) : 0.0;
    jump[k] = (down + up) / 2;
  }
  double meanJ = 0, sdJ = 0;
  MeanAndStdDev(jump, m, meanJ, sdJ);

  std::vector<bool> candidate(kTrials + 1, false);
  bool any = false;
  for (int k = 1; k <= m; ++k) {
    candidate[k] = k != best && R[k] != 0 && jump[k] > 0 && R[k] - meanJ > 0.25 * sdJ;
    any = any || candidate[k];
  }
  for (int k = 1; k <= m; ++k)
    for (int s = 1; s <= 6 && k + s <= m; ++s)
      if (candidate[k] && candidate[k + s]) {
        if (R[k + s] > R[k])
          candidate[k + s] = false;
        else
          candidate[k] = false;
      }
  if (!any) return best;

  double meanR = 0, sdR = 0;
  MeanAndStdDev(R, m, meanR, sdR);
  for (int c = 1; c < best; ++c)
    if (candidate[c] && R[best] - R[c] < 0.5 * sdR) return c;
  return best;
}

int IndexOfValue(const TYearArray& aArray, double aValue) {
  for (int i = 1; i <= TYearArray::Size; ++i)
    if (aArray[i] == aValue) return i;
  return -1;
}

void AddToFirstEmptySlot(int aValue, TYearArray& aArray) {
  const int slot = IndexOfValue(aArray, 0.0);
  if (slot > 0) aArray[slot] = aValue;
}

void AddYearToArray(TYearArray& aArray, double aYear) {
  AddToFirstEmptySlot(static_cast<int>(std::lround(aYear)), aArray);
}

int CountFilledEntries(const TYearArray& aArray) {
  const int slot = IndexOfValue(aArray, 0.0);
  return slot > 0 ? slot - 1 : TYearArray::Size;
}

// --- the report's pictures -------------------------------------------------------------------

namespace {

std::vector<int> CropYearsOfArrayManager(int aCount) {
  TArrayManager& arrays = TArrayManager::Instance();
  const TYearArray years = arrays.GetCropYears();
  std::vector<int> out;
  for (int i = 1; i <= std::min(aCount, TYearArray::Size); ++i) out.push_back(static_cast<int>(std::lround(years[i])));
  return out;
}

int YearOfRow(const std::vector<int>& aYears, int aRow) {
  return aRow >= 1 && aRow <= static_cast<int>(aYears.size()) ? aYears[aRow - 1] : 0;
}

IRChart& LentChart(IRChart* aChart) {
  if (aChart == nullptr) throw std::runtime_error("No chart was lent to draw on!");
  return *aChart;
}

double Sign(double aValue) { return aValue > 0 ? 1 : (aValue < 0 ? -1 : 0); }

}  // namespace

std::string TScenarioModel::GetTwoDigitYear(double aYear) {
  const long long year = std::llround(aYear);
  const long long last = ((year % 100) + 100) % 100;
  return (last < 10 ? "0" : "") + std::to_string(last);
}

void TScenarioModel::ScenarioScreePlotGraphs(const std::string& aFileName, const TMatrix& aEigenValues) {
  IRChart& chart = LentChart(FRChart);
  chart.ClearGraf();
  chart.SetCaption("Screeplot");
  chart.SetAxesVisible(true, true);
  const int p = aEigenValues.NrOfRows();
  for (int k = 1; k <= p - 1; ++k) {
    chart.DrawLine(k, aEigenValues.GetVal(k, k), k + 1, aEigenValues.GetVal(k + 1, k + 1), ccBlack);
    chart.MarkAt(k, aEigenValues.GetVal(k, k), 26);
  }
  chart.SetRange(0.5, -0.25, p + 0.5, 1.1 * aEigenValues.GetVal(1, 1));
  chart.CopyToBitmap(aFileName);
}

void TScenarioModel::ScenarioScoresPlotGraphs(const std::string& aFileName, int aFactor1, int aFactor2,
                                              const TMatrix& aScores, const TParamMatrix& aCutoffValues) {
  ScenarioScoresPlotGraphs(aFileName, aFactor1, aFactor2, aScores, aCutoffValues,
                           CropYearsOfArrayManager(aScores.NrOfRows()));
}

void TScenarioModel::ScenarioScoresPlotGraphs(const std::string& aFileName, int aFactor1, int aFactor2,
                                              const TMatrix& aScores, const TParamMatrix& aCutoffValues,
                                              const std::vector<int>& aYears) {
  IRChart& chart = LentChart(FRChart);
  if (FCurveFit == nullptr) throw std::runtime_error("No curve fit was lent to gather the points!");
  const int n = aScores.NrOfRows();
  try {
    chart.ClearGraf();
    chart.SetCaption("Plot of scores: factor" + std::to_string(aFactor2) + " vs. factor" + std::to_string(aFactor1));
    chart.SetAxesVisible(true, true);
    chart.SetDottedGrid(5, 5);
    for (int r = 1; r <= n; ++r) FCurveFit->EnterPoint(aScores.GetVal(aFactor1, r), aScores.GetVal(aFactor2, r));
    chart.SetRange(FCurveFit->MinX() - 0.2, FCurveFit->MinY() - 0.2, FCurveFit->MaxX() + 0.2,
                   FCurveFit->MaxY() + 0.2);
    for (int r = 1; r <= n; ++r) {
      const double x = aScores.GetVal(aFactor1, r);
      const double y = aScores.GetVal(aFactor2, r);
      const int year = YearOfRow(aYears, r);
      chart.MarkAt(x, y, 11);
      const TChartColour colour = year != 0 && IndexOfValue(FSimilarYears, year) > 0 ? ccGreen : ccRed;
      if (!chart.AddText(x + Sign(x) * 0.125, y - 0.1, GetTwoDigitYear(year), colour, 7, x < 0 ? taRight : taLeft))
        GetUserMessage().setText("Plot of scores: label for year " + std::to_string(year) + " could not be added!",
                                 umtInfo);
    }
    if (n >= 1) {
      const double tx = aScores.GetVal(aFactor1, n);
      const double ty = aScores.GetVal(aFactor2, n);
      for (int c = 1; c <= 2; ++c) {
        const double radius = std::sqrt(std::max(0.0, aCutoffValues[c]));
        chart.DrawEllipse(tx, ty, radius, radius, c == 1 ? ccBlue : ccGray);
      }
    }
    chart.CopyToBitmap(aFileName);
  } catch (...) {
    chart.ResetTextsAndGrid();
    throw;
  }
  chart.ResetTextsAndGrid();
}

void TScenarioModel::ScenarioDendrogramGraphs(const std::string& aFileName, const TMatrix& aMatrix) {
  ScenarioDendrogramGraphs(aFileName, aMatrix, CropYearsOfArrayManager(aMatrix.NrOfRows()));
}

void TScenarioModel::ScenarioDendrogramGraphs(const std::string& aFileName, const TMatrix& aMatrix,
                                              const std::vector<int>& aYears) {
  IRChart& chart = LentChart(FRChart);
  TIntMatrix merges;
  TVector heights, positions;
  if (ClusterAnalysis(0, aMatrix, dmEuclid, lrWard, 0.5, merges, heights, positions) != 0) return;
  const int n = aMatrix.NrOfRows();
  chart.ClearGraf();
  chart.SetCaption("Dendrogram");
  chart.SetAxesVisible(true, false);
  const double top = heights.GetVal(n - 1);
  for (int s = 1; s <= n - 1; ++s) {
    const double h = heights.GetVal(s);
    for (int column = 1; column <= 2; ++column) {
      const int m = merges.GetVal(column, s);
      const double own = m > n ? heights.GetVal(m - n) : 0;
      if (m <= n) chart.AddText(-0.02 * top, positions.GetVal(m), GetTwoDigitYear(YearOfRow(aYears, m)), ccBlack, 8, taRight);
      chart.DrawLine(own, positions.GetVal(m), h, positions.GetVal(m), ccBlack);
    }
    chart.DrawLine(h, positions.GetVal(merges.GetVal(2, s)), h, positions.GetVal(merges.GetVal(1, s)), ccBlack);
  }
  chart.SetRange(-0.1 * top, -1, 1.1 * top, n + 1);
  chart.CopyToBitmap(aFileName);
}
