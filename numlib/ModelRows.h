// What SINGLE and BESTSUBSET share: the arguments and their checks, one fit per model row, the
// rows of the statistics, t-value and t-code matrices, the best model per statistic and the
// ordering of rows by a statistic. Internal to the library.
#pragma once

#include <cmath>
#include <cstdint>

#include "FitModel.h"
#include "platform/QuenlibApi.h"

namespace quenlib::rows {

// The caller's arguments 1 to 20 (aResidualMeanSquare as passed in).
struct Call {
  int n, ldObs, numInd, trend, orthPol, numForced, numFree, ldStats, numCols;
  const double *y, *years, *x, *options;
  double rms, offset, miss;
  const std::int32_t *order, *signs, *forced, *free;
};

// Options as read: integer options rounded to the nearest integer.
struct Options {
  int ordering = 0;        // slot 1: statistics column to order by, negative: truncated keys
  bool wrongSign = false;  // slot 2
  bool nonSignif = false;  // slot 3
  double significance = 0.0;  // slot 4
  bool limitByVif = false; // slot 5
  double maxVif = 1.0;     // slot 6
  int maxNumFree = 0;      // slot 7
  int numModels = 0;       // slot 8: B
};

// The checks in the order of the statuses (0: valid). Status 1 also refuses a statistics
// matrix of more than kMaxModelRows rows or more than kMaxCoef t-value columns, the capacities
// of the callers' matrices. bestSubset selects the checks of status 4, 5 and 8 that BESTSUBSET
// makes instead of SINGLE's. A number given twice within the forced
// (free) list fails with the status of that list's range check.
int Check(const Call& c, bool bestSubset, Options& opt);

// The standardised design of the trend terms, of every listed indicator (forced, then free) and
// of the yields, with its cross products, made once per call: each model row's fit takes its
// columns from it, with the values FITMODEL would build for that model.
struct Prepared {
  fitmodel::Design all;
  int columnOf[kMaxIndicators + 1];  // design column of each listed indicator number
  unsigned stamp = 0;                // new with every Prepare: what FitRow kept is then stale
};
// The checks of Check passed.
void Prepare(const Call& c, Prepared& p);

// What a model row takes from its fit, as FITMODEL gives it: the fit's status, the summary
// statistics (all but 10, the F-test's p-value, which no row uses) and the t-values.
struct FitWork {
  double stats[kNumSummaryStats];
  double tvalues[kMaxCoef];
  std::int32_t status = 0;
  // Scratch of the fits that FitRow leaves to Fit.
  fitmodel::Design design;
  fitmodel::Core core;
  // What FitRow worked out for the leading columns of its last model. Column l of the factor, of
  // its inverse and of Zc·R⁻¹ depends on the model's columns 0..l alone, so a model that begins
  // with the same columns takes them from here, bit for bit as it would compute them.
  struct LeadingColumns {
    const Prepared* design = nullptr;
    unsigned stamp = 0;
    int count = 0;                        // columns held
    int col[kMaxCoef];                    // their design columns
    double r[kMaxCoef * kMaxCoef];        // R, column l at r + l * kMaxCoef
    double rdiag[kMaxCoef];               // 1 / R(l, l)
    double ry[kMaxCoef];                  // R(l, response)
    double x[kMaxCoef * kMaxCoef];        // R⁻¹ by rows: R⁻¹(i, l) at x[i * kMaxCoef + l]
    double lev[kMaxCoef][kMaxObs];        // 1 / m + Σ over columns 0..l of (Zc·R⁻¹)²
  } leading;
  // t-value of coefficient `row` (1: the constant, then trend terms and indicators).
  double TValue(int row) const { return tvalues[row - 1]; }
};
// The fit FITMODEL makes of the trend terms and the listed indicators (each listed in the call)
// with the residual mean square rms, from the prepared design: only what the rows use.
void Fit(const Call& c, const Prepared& p, int numIncluded, const std::int32_t* included,
         double rms, FitWork& w);
// The mean-only model (no trend, no indicator).
void FitMeanOnly(const Call& c, FitWork& w);

// The fit that Fit makes as the model rows use it (the status, summary statistics 1 to 9 and 11
// to 20 and the t-values of the trend terms and indicators; the other entries missing), directly
// from the prepared cross products: the factor of the model's block, the coefficients, one pass
// over the data for the residuals and one for the leverages. It covers the common fit, every
// regressor kept, residual degrees of freedom left, a residual sum of squares well above rounding
// and every variance inflation below the collinearity limit, and answers false, leaving w
// undefined, for any other fit, which Fit then makes. The values agree with Fit's to rounding.
bool FitRow(const Call& c, const Prepared& p, int numIncluded, const std::int32_t* included,
            double rms, FitWork& w);

// The caller's result matrices, subscripts from 1.
struct Matrices {
  double* stats;       // ld x 15
  double* tvalues;     // ld x numCols
  std::int32_t* tcodes;
  int ld, numCols;
  double& S(int r, int col) const { return stats[(r - 1) + static_cast<long>(col - 1) * ld]; }
  double& T(int r, int col) const { return tvalues[(r - 1) + static_cast<long>(col - 1) * ld]; }
  std::int32_t& C(int r, int col) const {
    return tcodes[(r - 1) + static_cast<long>(col - 1) * ld];
  }
};

// Every t-value := the missing code.
void ClearTValues(const Matrices& m, double miss);
// Row r: column 1 the fit's status, column 2 `second`, columns 3 to 12 summary statistics 11
// to 20 of the fit.
void WriteStats(const Matrices& m, int r, double second, const FitWork& w);

// Critical value of the two-sided t-test at the significance level for df degrees of freedom
// (infinite at level 0: nothing is significant).
double CriticalValue(double significance, double df);

// t-codes of rows 1..numRows, columns 1..numTCols (every other column of those rows 0):
// bit 1 when the wrong-sign option is on and the desired sign (sign(r, col)) times the t-value
// is negative; bit 2 when the other option is on, the row has more than 0.5 residual degrees of
// freedom and |t| is at most the critical value. Missing t-values get no bit.
// The critical value depends on the degrees of freedom alone, so each is computed once per call.
template <class SignOf>
void SetTCodes(const Matrices& m, int numRows, int numTCols, const Options& opt, double miss,
               SignOf sign) {
  constexpr int kCached = kMaxObs + 1;
  double cachedDf[kCached], cachedCrit[kCached];
  int numCached = 0;
  auto critical = [&](double df) {
    for (int i = 0; i < numCached; ++i)
      if (cachedDf[i] == df) return cachedCrit[i];
    const double crit = CriticalValue(opt.significance, df);
    if (numCached < kCached) {
      cachedDf[numCached] = df;
      cachedCrit[numCached++] = crit;
    }
    return crit;
  };
  for (int r = 1; r <= numRows; ++r) {
    for (int col = 1; col <= m.numCols; ++col) m.C(r, col) = 0;
    const double df = m.S(r, 7);
    const bool testSignif = opt.nonSignif && df != miss && df > 0.5;
    const double crit = testSignif ? critical(df) : 0.0;
    for (int col = 1; col <= numTCols; ++col) {
      const double t = m.T(r, col);
      if (t == miss) continue;
      if (opt.wrongSign && sign(r, col) * t < 0.0) m.C(r, col) |= 1;
      if (testSignif && !(std::abs(t) > crit)) m.C(r, col) |= 2;
    }
  }
}

// The row (first..last) with the best value of statistics column col: the largest (a missing
// value counting as -1) or the smallest (a missing value counting as the largest double); the
// first such row on ties, `first` when every value is missing.
int BestRow(const Matrices& m, int first, int last, int col, bool largestWins, double miss);
// aBestModel over rows 1..numRows: entries 3 and 4 largest wins, 8, 10, 11 and (withCp) 5
// smallest wins, every other entry 0.
void BestModels(const Matrices& m, int numRows, bool withCp, double miss, std::int32_t* best);

// Orders rows first..last by statistics column |ordering| (R-squared columns 3 and 4 from the
// largest, every other column from the smallest; missing or non-finite values last in their
// order; a negative ordering compares keys truncated to 8 decimals; equal keys keep their
// order). The 15 statistics columns and t-value and t-code columns 1..numTCols move with the
// rows. perm(i), i = 1..last - first + 1: the previous row number of the row now at
// first - 1 + i.
void OrderRows(const Matrices& m, int first, int last, int ordering, int numTCols, double miss,
               std::int32_t* perm);
// Moves rows first..last so that row first - 1 + i holds the previous row perm(i).
void PermuteRows(const Matrices& m, int first, int last, int numTCols, const std::int32_t* perm);

}  // namespace quenlib::rows
