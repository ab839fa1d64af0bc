#pragma once
// The scenario model: a yield is forecast from the years whose crop indicators looked most like
// this season's. The indicator values of all observations (the past years and the target year,
// last) are standardised, their principal components found, as many leading components kept as
// explain a minimum share of the variance, and the squared Euclidean distances between the years
// in the space of those components' scores measured. From that distance matrix the similar years
// of the target year and of every past year are picked within a cut-off, and a year's yield is
// predicted as its trend value plus the mean residual (yield minus trend) of its similar years,
// plain or weighted by closeness. Hindcasting every past year this way gives the errors by which
// the model is judged and by which the cut-off is chosen.
//
// Matrices are addressed (column, row) from 1; rows are observations, the target year last.
// Every operation that returns a matrix or vector hands it to the caller.

#include <string>
#include <vector>

#include "framework/UModelHelpers.h"
#include "framework/UObject.h"
#include "models/URChart.h"
#include "platform/UMatrix.h"

enum TScenarioModelType : int { smNone, smPlain, smWeighed };

class TScenarioModelHelper : public TObject {
 public:
  // "None", "Plain residuals", "Weighed residuals".
  static std::string ModelTypeToStr(TScenarioModelType aType);
  // The member named "sm" + aText ("None", "Plain", "Weighed", compared with regard to case);
  // any other text raises "StrToModelType: <text> is not an element of TScenarioModelType.".
  static TScenarioModelType StrToModelType(const std::string& aText);
};

// The years, yields and fitted trend of the observations and the largest weight a similar year
// may get. The scenario page and the batch run take them from the array manager and the settings
// manager (FromManagers); the overloads that take them explicitly serve any other caller.
struct TScenarioYearData {
  TYearArray Years{};
  TYieldArray Yields{};
  TYieldArray Trend{};
  double MaxWeight = 0;
  // The array manager's crop years and yields, the settings manager's fitted trend and MaxWeight.
  static TScenarioYearData FromManagers();
};

// One row of the report's hindcast table.
class TTblRowJkResults : public TObject {
 public:
  std::string Year;
  std::string Similar;
  std::string Distance;
};

class TScenarioModel : public TObject {
 public:
  // The one model, created on first use; FreeInstance frees it (the next Instance creates anew).
  static TScenarioModel& Instance();
  static void FreeInstance();
  ~TScenarioModel() override;
  TScenarioModel(const TScenarioModel&) = delete;
  TScenarioModel& operator=(const TScenarioModel&) = delete;

  // Clears EigenValuesAvailable, every element of EigenValues (its size stays) and the similar
  // years.
  void Reset();
  // Releases the stored principal-component results.
  void FreeMemory();

  const TMatrix& EigenValues() const { return FEigenValues; }
  bool EigenValuesAvailable() const { return FEigenValuesAvailable; }
  const TVector& Means() const { return FMeans; }
  const TVector& StdDevs() const { return FStdDevs; }
  int DebugLevel() const { return FDebugLevel; }
  void SetDebugLevel(int aValue) { FDebugLevel = aValue; }

  // Entries before the first 0 (30 when none is 0).
  static int GetNumIndicators(const TIndicatorArray& aIndicatorArray);
  // p columns x aNumObs rows: column j, row i = observation i of indicator aIndicatorArray[j].
  static TMatrix FillInputMatrix(const TIndicatorMatrix& IndicatorData,
                                 const TIndicatorArray& aIndicatorArray, int aNumObs);
  // Principal components of the indicators' correlation matrix over the aNumObs observations;
  // p x p loadings, column k = eigenvector k. The results stay stored for GetEigenValues.
  // Raises when the decomposition cannot be had (no indicator, fewer than two observations,
  // values that are not finite, no convergence), so that no stale or unsorted result is used.
  TMatrix GetLoadings(const TIndicatorMatrix& IndicatorData, const TIndicatorArray& aIndicatorArray,
                      int aNumObs);
  // p x p diagonal of the component standard deviations, sqrt(p * eigenvalue fraction).
  // Raises "No eigenvector matrix in memory!" without stored results.
  TMatrix GetEigenValues(int aNumObs, int aNumIndicators);
  // Element k: the cumulative share of the variance explained by components 1..k.
  static TVector CalcExplVariance(int aNumIndicators, const TMatrix& aEigenValues);
  // The cumulative share of the first numComps components (all of them when numComps > p).
  static double CalcTotalExplVariance(int numIndicators, int numComps, const TMatrix& aEigenValues);
  // The first k whose cumulative share aShare[k] reaches aMinExplVariance (1 when none does),
  // raised to aMinComponents when that is larger.
  static int ComponentsToKeep(const TVector& aShare, double aMinExplVariance, int aMinComponents);
  // The square matrix (aNumIndicators x aNumIndicators) times itself.
  static TMatrix SqrMatrix(int aNumIndicators, const TMatrix& aMatrix);
  // Standardised indicator columns (a constant column left as it is) times the loadings:
  // p columns x aNumObs rows. Means and StdDevs take the columns' means and deviations.
  TMatrix GetCompScores(const TIndicatorMatrix& IndicatorData, const TIndicatorArray& aIndicatorArray,
                        const TMatrix& aLoadings, int aNumObs);
  // Each component score divided by its component's standard deviation (0 where that is 0).
  TMatrix GetAllFactorScores(int aNumObs, int aNumIndicators, const TMatrix& aCompScores,
                             const TMatrix& aEigenValues);
  // aNumObs x aNumObs squared distances between the years over the leading components that
  // explain at least aMinExplVariance. aNumComponents: in, the least number of components; out,
  // the number used.
  TMatrix GetDistanceMatrix(const TIndicatorMatrix& IndicatorData,
                            const TIndicatorArray& aIndicatorArray, int aNumObs,
                            double aMinExplVariance, int& aNumComponents);

  // The rows r = 1..aNumObs other than aYrIdx with D(aYrIdx, r) strictly below the cut-off
  // (CutoffValues[1] for the last row of D, the target year; CutoffValues[2] for any other
  // row), ascending. maxDistance: the distance (not squared) of the farthest one, 0 when none.
  // A null matrix gives no year.
  TIndexArray PickSimilarYears(const TMatrix* aMatrixDistance, const TParamMatrix& CutoffValues,
                               int aYrIdx, int aNumObs, double& maxDistance) const;
  // The rows 1..numObs - 1 not in simIndex, ascending.
  static TIndexArray GetOtherYears(const TIndexArray& simIndex, int numObs);
  // Hindcasts every past row of aMatrix from its similar years (the target year never among
  // them). A row with fewer than aMinSimYears similar years, or none, keeps its trend value;
  // a row whose weights sum to 0 leaves its weighted value as it was. Slot n is not written.
  // Answers the largest farthest-similar-year distance over the rows.
  double GetFittedValues(const TMatrix& aMatrix, const TParamMatrix& aParams, int aMinSimYears,
                         TYieldArray& FittedPlain, TYieldArray& FittedWeighted,
                         const TScenarioYearData& aData) const;
  double GetFittedValues(const TMatrix& aMatrix, const TParamMatrix& aParams, int aMinSimYears,
                         TYieldArray& FittedPlain, TYieldArray& FittedWeighted) const;
  // The rows of the report's hindcast table, one per past row (the report formats them:
  // analysis/UScenarioReportRows).
  std::vector<TTblRowJkResults> GetHindcastRows(const TMatrix& aMatrix, const TParamMatrix& aParams,
                                                int aMinSimYears, const TScenarioYearData& aData) const;
  std::vector<TTblRowJkResults> GetHindcastRows(const TMatrix& aMatrix, const TParamMatrix& aParams,
                                                int aMinSimYears) const;

  // The target year's similar years, as years, in slots 1, 2, ...
  void ClearSimilarYears();
  // Slot aIndex (from 1) := aYear.
  void AddSimilarYear(int aIndex, int aYear);
  // The years of the slots before the first 0, joined by ",".
  std::string GetSimilarYears() const;
  const TYearArray& SimilarYears() const { return FSimilarYears; }

  // --- the report's pictures of the components, drawn on a chart the report lends
  void SetRChart(IRChart* aChart) { FRChart = aChart; }
  void SetCurveFit(TCurveFit* aCurveFit) { FCurveFit = aCurveFit; }
  // "07" for 2007.0; the year is rounded first (1999.6 gives "00").
  static std::string GetTwoDigitYear(double aYear);
  // The scree plot of the diagonal of aEigenValues, saved to aFileName.
  void ScenarioScreePlotGraphs(const std::string& aFileName, const TMatrix& aEigenValues);
  // The scores of the observations (rows, the target year last) on component aFactor2 against
  // component aFactor1, labelled by year (green for the similar years, red for the others),
  // with circles of radius sqrt(cut-off) around the target year. aYears: the crop year of each
  // row; the overload without takes the array manager's crop years. The lent curve-fit gathers
  // the points and gives the range.
  void ScenarioScoresPlotGraphs(const std::string& aFileName, int aFactor1, int aFactor2,
                                const TMatrix& aScores, const TParamMatrix& aCutoffValues,
                                const std::vector<int>& aYears);
  void ScenarioScoresPlotGraphs(const std::string& aFileName, int aFactor1, int aFactor2,
                                const TMatrix& aScores, const TParamMatrix& aCutoffValues);
  // The dendrogram (Euclidean distance, Ward's rule) of the rows of aMatrix, on its side; nothing
  // is drawn or saved when the clustering fails.
  void ScenarioDendrogramGraphs(const std::string& aFileName, const TMatrix& aMatrix,
                                const std::vector<int>& aYears);
  void ScenarioDendrogramGraphs(const std::string& aFileName, const TMatrix& aMatrix);

 private:
  TScenarioModel();
  void WriteDebugMatrix(const std::string& aFileName, const std::string& aIdentifier,
                        const TMatrix& aMatrix) const;

  TMatrix FEigenValues;
  bool FEigenValuesAvailable = false;
  bool FEigenResultsAvailable = false;
  TVector FMeans;
  TVector FStdDevs;
  TYearArray FSimilarYears{};
  int FDebugLevel = 0;
  IRChart* FRChart = nullptr;      // lent, not owned
  TCurveFit* FCurveFit = nullptr;  // lent, not owned
};

// out[j] = yield - trend of the j-th listed observation; the other entries 0.
void GetResidualsOfYears(const TIndexArray& aIndexList, const TYieldArray& aYields,
                         const TYieldArray& aTrend, TYieldArray& out);
void GetResidualsOfYears(const TIndexArray& aIndexList, TYieldArray& out);
// The weight of the j-th listed observation s_j: min(1 / D(s_j, n), aMaxWeight), n the last row
// of D (the target year) whichever year is fitted, a squared distance up to 1e-7 counting as
// 1e-7; 0 for an entry equal to aYrIdx and for the entries after the list.
void GetInverseDistanceWeights(const TMatrix& D, const TIndexArray& aIndexList, int aYrIdx,
                               double aMaxWeight, TYieldArray& out);
void GetInverseDistanceWeights(const TMatrix& D, const TIndexArray& aIndexList, int aYrIdx,
                               TYieldArray& out);
// The trial (1..50, cut-off distance 0.1 x trial) chosen from the trials' results R (0: no
// result): the smallest result, or an earlier trial whose result jumps clearly and lies close
// enough to it. 0 when no trial had a result.
int GetOptimalCutoffIndex(const TResultArray& R);

// The first slot (from 1) equal to aValue, -1 when none.
int IndexOfValue(const TYearArray& aArray, double aValue);
// Stores aValue in the first slot equal to 0; nothing when there is none.
void AddToFirstEmptySlot(int aValue, TYearArray& aArray);
// AddToFirstEmptySlot with aYear rounded.
void AddYearToArray(TYearArray& aArray, double aYear);
// The slots before the first 0 (45 when none is 0).
int CountFilledEntries(const TYearArray& aArray);
// The entries of an index list before the first that is not positive.
int CountIndexEntries(const TIndexArray& aIndexList);
