#pragma once
// The choice of the one model that a batch regression item fits again and saves, among the rows
// that a model search (single-free, best subset or brute force) left in the batch runner's result
// matrices. With Mallows Cp as criterion, Cp is corrected for small samples and a larger model
// replaces a smaller one only when it is better by more than 10 %.

#include <string>

#include "framework/UModelHelpers.h"

// The result matrices of one model search, reused for every item of a batch run.
struct TSearchResults {
  TOptionsArray Options;
  TStatisticsMatrix SummaryStats;
  TTValuesMatrix TValues;
  TTCodesMatrix TCodes;
  int FNumBestModels = 0;
  int FNumTValues = 0;
  double MissingValCode = MissingValue;
};

class TBatchModelChoice {
 public:
  // aModelOrdering: the criterion's statistics column (3 .. 12); aLargerIsBetter: the criterion
  // is an R-squared; aMaxVifMeasure: 0 (|x| < 1e-8) for no limit. aSingleFree: the rows come from
  // the single-free search, whose statistic 2 holds the number of the row's one free indicator:
  // every such row then counts as a model of size 1 (the limit of option 7 does not apply).
  TBatchModelChoice(const TSearchResults& aResults, int aModelOrdering, bool aLargerIsBetter,
                    double aMaxVifMeasure, int aMaxNumModelsInSubset, bool aSingleFree = false);

  // n: number of observations - 1; T: trend order; p: forced plus free indicators. The number of
  // the chosen row, 1 when nothing better is found.
  int SelectBestModel(int n, int T, int p) const;
  // Cp - 2 (P - k + 1) / (n - P - 3); unchanged, with an information message, when n - P <= 3.
  static double CorrectMallowsCp(int n, int P, int k, double Cp);
  // Row 1 always; another row when some term has a t-value and every present one has t-code 0.
  bool HasAcceptableTerms(int i) const;
  // Whether the statistic named aStatisticName orders descending (its name holds "R-squared").
  static bool IsLargerBetter(const std::string& aStatisticName);
  // Both values rounded to single precision: -1, 0, 1 (ascending) and the reverse (descending).
  static int CompareAscending(double aValue1, double aValue2);
  static int CompareDescending(double aValue1, double aValue2) { return -CompareAscending(aValue1, aValue2); }

 private:
  const TSearchResults& FResults;
  int FModelOrdering;
  bool FLargerIsBetter;
  double FMaxVifMeasure;
  int FMaxNumModelsInSubset;
  bool FSingleFree;
};
