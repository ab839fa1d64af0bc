// Test support: the routines of libquenlib.so bound through the loader from the program folder,
// and argument sets for FITMODEL, TIMETREND and CORRELATION that tests change case by case.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/LibraryLoader.h"

namespace numlib_test {

using std::int32_t;
// Each struct holds a complete argument list with workable defaults. A test fills in the data,
// changes what its case needs, calls Run and then reads the results through accessors that count
// from 1. Matrices are stored by column in fixed arrays for at most 45 observations and 30
// indicators, and arguments go to the library by address. Run first overwrites the output arrays
// with sentinels, binds its routine on the first call only, and returns the status.
inline constexpr double kMiss = -99999999999.0;
// Fills outputs before a call, to tell untouched entries from written ones.
inline constexpr double kSentinel = 777.25;

// The local static loads the library on first use and keeps it for the rest of the program. Since
// the function is inline, all test sources share this one loader, and the routines bound from it
// stay usable.
inline const platform::LibraryLoader& Library() {
  static const platform::LibraryLoader library(std::filesystem::path(KORVANA_BIN_DIR) /
                                               quenlib::kLibraryFileName);
  return library;
}

// ---- FITMODEL --------------------------------------------------------------------------------
struct FitCall {
  // The output arrays have no initial values, so the accessors for them may be used only after
  // Run.
  int32_t n = 0;
  double y[45] = {};
  double years[45] = {};
  double x[45 * 30] = {};
  int32_t ldObs = 45, numInd = 0, trend = 0;
  double rms = kMiss;
  int32_t orth = 0;
  double offset = 0.0, miss = kMiss;
  int32_t q = 0;
  int32_t included[30] = {};
  // A value of 0 or more is passed on unchanged, which lets a test send a count that disagrees
  // with the trend and the list.
  int32_t p = -1;  // -1: 1 + trend + q
  int32_t ldCoef = 33, ldVarCov = 33;
  double stats[30], coef[33 * 5], varcov[33 * 33], cases[45 * 10], limits[10];
  int32_t err = -999;

  // The position depends on ldObs, so set that before filling in data. With 45, X(2, 3) is element
  // 1 + 2 * 45 = 91.
  double& X(int obs, int ind) { return x[(obs - 1) + (ind - 1) * ldObs]; }
  double Stat(int slot) const { return stats[slot - 1]; }
  double Coef(int row, int col) const { return coef[(row - 1) + (col - 1) * ldCoef]; }
  double VarCov(int i, int j) const { return varcov[(i - 1) + (j - 1) * ldVarCov]; }
  double Case(int row, int col) const { return cases[(row - 1) + (col - 1) * ldObs]; }
  double Limit(int e) const { return limits[e - 1]; }
  // Sets the count together with the list. Entries beyond the new count keep their old values, and
  // the list may hold at most 30 numbers.
  void Include(std::initializer_list<int32_t> list) {
    q = static_cast<int32_t>(list.size());
    std::copy(list.begin(), list.end(), included);
  }

  int32_t Run() {
    std::fill(std::begin(stats), std::end(stats), kSentinel);
    std::fill(std::begin(coef), std::end(coef), kSentinel);
    std::fill(std::begin(varcov), std::end(varcov), kSentinel);
    std::fill(std::begin(cases), std::end(cases), kSentinel);
    std::fill(std::begin(limits), std::end(limits), kSentinel);
    // Worked out at each call, so later changes to trend or q are followed. A linear trend with
    // two indicators gives 1 + 1 + 2 = 4 estimates. The field p itself stays -1.
    const int32_t estimates = p >= 0 ? p : 1 + trend + q;
    static const auto fitmodel = Library().Bind<quenlib::TFitModelProc>("FITMODEL");
    fitmodel(&n, y, years, x, &ldObs, &numInd, &trend, &rms, &orth, &offset, &miss, &q, included,
             &estimates, &ldCoef, &ldVarCov, stats, coef, varcov, cases, limits, &err);
    return err;
  }
};

// ---- TIMETREND -------------------------------------------------------------------------------
struct TrendCall {
  int32_t n = 0;
  double y[45] = {};
  double years[45] = {};
  int32_t minWindow = 4;
  int32_t userTrend = 4;
  double alpha = 0.05, miss = kMiss;
  // Written by the routine, as is testTrend. Both start at -7 to show an untouched result, but Run
  // does not put that value back before a second call.
  int32_t numWindows = -7;
  double start[45], end[45], pLin[45], pQuad[45], fitLin[45], fitQuad[45];
  int32_t testTrend = -7;
  int32_t errs[45];

  int32_t Run() {
    for (double* a : {start, end, pLin, pQuad, fitLin, fitQuad}) std::fill(a, a + 45, kSentinel);
    std::fill(std::begin(errs), std::end(errs), -77);
    static const auto timetrend = Library().Bind<quenlib::TTimeTrendProc>("TIMETREND");
    timetrend(&n, y, years, &minWindow, &numWindows, start, end, pLin, pQuad, fitLin, fitQuad,
              &userTrend, &alpha, &testTrend, &miss, errs);
    // The status is the first entry of the array. The other entries stay in errs for a test to
    // inspect, with -77 where nothing was written.
    return errs[0];
  }
};

// ---- CORRELATION -----------------------------------------------------------------------------
struct CorrCall {
  int32_t n = 0;
  double y[45] = {};
  double years[45] = {};
  double x[45 * 30] = {};
  // The leading dimension of x, used by X() as well, so it has to be set before the data.
  int32_t maxYears = 45, numInd = 0, orth = 0;
  double offset = 0.0, miss = kMiss;
  int32_t correct = 0, q = 0;
  int32_t included[30] = {};
  double r[33 * 33];
  // The size of the matrix and its leading dimension are separate arguments, so a test can change
  // one without the other. R() follows ld.
  int32_t matrixSize = 33, ld = 33;
  int32_t err = -999;

  double& X(int obs, int ind) { return x[(obs - 1) + (ind - 1) * maxYears]; }
  double R(int i, int j) const { return r[(i - 1) + (j - 1) * ld]; }
  void Include(std::initializer_list<int32_t> list) {
    q = static_cast<int32_t>(list.size());
    std::copy(list.begin(), list.end(), included);
  }
  int32_t Run() {
    std::fill(std::begin(r), std::end(r), kSentinel);
    static const auto correlation = Library().Bind<quenlib::TCorrelationProc>("CORRELATION");
    // The result matrix comes before its two dimensions and the status is last. The order must
    // match the bound procedure type.
    correlation(&n, y, years, x, &maxYears, &numInd, &orth, &offset, &miss, &correct, &q,
                included, r, &matrixSize, &ld, &err);
    return err;
  }
};

}  // namespace numlib_test
