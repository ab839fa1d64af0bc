// Test support: SINGLE and BESTSUBSET bound through the loader from the program folder, with
// argument sets that tests change case by case, and a data builder.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <random>
#include <vector>

#include "QuenlibCalls.h"
#include "platform/LibraryLoader.h"

namespace search_test {

using std::int32_t;
using numlib_test::kMiss;
using numlib_test::kSentinel;
using numlib_test::Library;
// Lets tests run either search routine on one set of arguments and compare its rows with a
// separate FITMODEL run on the same data. MakeCall builds a Call with reproducible random data.
// The test then chooses forced and free indicators and calls Single or BestSubset, which reset the
// outputs, bind the routine once and return the status. FitModel takes the same Call with an
// explicit list of indicators and returns its own result, leaving the Call unchanged.
inline constexpr int32_t kIntSentinel = 7777;
// These are both the allocated size of the result matrices and the default dimensions passed to
// the library. A test may pass smaller ones, but larger ones would reach past the storage.
inline constexpr int kRows = 1201, kCols = 33;

// Arguments shared by both routines, and their result matrices (filled with sentinels before
// every call, so that untouched entries show).
struct Call {
  int32_t n = 0;
  double y[45] = {};
  double years[45] = {};
  double x[45 * 30] = {};
  int32_t ldObs = 45, numInd = 30, trend = 0;
  double rms = kMiss;
  int32_t orth = 1;
  double offset = 0.0, miss = kMiss;
  double options[8] = {0, 0, 0, 0.05, 0, 10, 30, 40};
  int32_t order[30] = {}, signs[30] = {};
  int32_t numForced = 0, numFree = 0;
  int32_t forced[30] = {}, free[30] = {};
  int32_t ldStats = kRows, numCols = kCols;
  // The result matrices live on the heap because of their size: 1201 * 33 doubles are about 317 KB
  // for the t-values alone, too much to keep in local variables freely.
  std::vector<double> stats = std::vector<double>(kRows * 15);
  std::vector<double> tvalues = std::vector<double>(kRows * kCols);
  std::vector<int32_t> tcodes = std::vector<int32_t>(kRows * kCols);
  int32_t err = -999;
  int32_t best[15] = {};
  // BESTSUBSET only.
  int32_t numModels = -1, numTValues = -1;
  int32_t includedInd[33] = {}, excludedInd[33] = {};

  Call() {
    // The default order lists the indicators as 1 to 30, so a test sets it only when the order
    // itself matters.
    for (int j = 0; j < 30; ++j) order[j] = j + 1;
  }
  double& X(int obs, int ind) { return x[(obs - 1) + (ind - 1) * ldObs]; }
  // S, T and C share the leading dimension ldStats, so they read correctly after a call with a
  // smaller one. With 1201, S(2, 3) is element 1 + 2 * 1201 = 2403.
  double S(int r, int col) const { return stats[(r - 1) + (col - 1) * ldStats]; }
  double T(int r, int col) const { return tvalues[(r - 1) + (col - 1) * ldStats]; }
  int32_t C(int r, int col) const { return tcodes[(r - 1) + (col - 1) * ldStats]; }
  // Replaces the count and the first entries, for at most 30 numbers. Nothing checks here for
  // duplicates or for overlap with the free list, so a test can pass invalid lists on purpose.
  void Forced(std::initializer_list<int32_t> list) {
    numForced = static_cast<int32_t>(list.size());
    std::copy(list.begin(), list.end(), forced);
  }
  void Free(std::initializer_list<int32_t> list) {
    numFree = static_cast<int32_t>(list.size());
    std::copy(list.begin(), list.end(), free);
  }
  // FreeRange(4, 3) makes indicators 4, 5 and 6 free. The count must not exceed 30.
  void FreeRange(int first, int count) {
    numFree = count;
    for (int k = 0; k < count; ++k) free[k] = first + k;
  }
  // Touches outputs only, so the same Call can be run again after changing one argument. The
  // status is reset too, which keeps the result of an earlier call from passing for a new one.
  void Reset() {
    std::fill(stats.begin(), stats.end(), kSentinel);
    std::fill(tvalues.begin(), tvalues.end(), kSentinel);
    std::fill(tcodes.begin(), tcodes.end(), kIntSentinel);
    std::fill(std::begin(best), std::end(best), kIntSentinel);
    std::fill(std::begin(includedInd), std::end(includedInd), kIntSentinel);
    std::fill(std::begin(excludedInd), std::end(excludedInd), kIntSentinel);
    numModels = numTValues = kIntSentinel;
    err = -999;
  }
  // True when no result matrix entry was written.
  bool Untouched() const {
    // Also covers the best rows, but not the counts and indicator lists that only BESTSUBSET
    // fills. Entries past ldStats or numCols are included, since the vectors are compared whole.
    return std::all_of(stats.begin(), stats.end(), [](double v) { return v == kSentinel; }) &&
           std::all_of(tvalues.begin(), tvalues.end(), [](double v) { return v == kSentinel; }) &&
           std::all_of(tcodes.begin(), tcodes.end(), [](int32_t v) { return v == kIntSentinel; }) &&
           std::all_of(std::begin(best), std::end(best), [](int32_t v) { return v == kIntSentinel; });
  }

  // After this call the outputs that belong to BESTSUBSET hold the integer sentinel, because Reset
  // fills them and SINGLE does not receive them.
  int32_t Single() {
    Reset();
    static const auto single = Library().Bind<quenlib::TSingleProc>("SINGLE");
    single(&n, y, years, x, &ldObs, &numInd, &trend, &rms, &orth, &offset, &miss, options, order,
           signs, &numForced, &numFree, forced, free, &ldStats, &numCols, stats.data(),
           tvalues.data(), tcodes.data(), &err, best);
    return err;
  }
  int32_t BestSubset() {
    Reset();
    static const auto bestSubset = Library().Bind<quenlib::TBestSubsetProc>("BESTSUBSET");
    // The first 24 arguments are those of SINGLE. The model and t-value counts and the two
    // indicator lists then come between the status and the best rows.
    bestSubset(&n, y, years, x, &ldObs, &numInd, &trend, &rms, &orth, &offset, &miss, options,
               order, signs, &numForced, &numFree, forced, free, &ldStats, &numCols, stats.data(),
               tvalues.data(), tcodes.data(), &err, &numModels, &numTValues, includedInd,
               excludedInd, best);
    return err;
  }
};

// n observations from 1991 on, 30 indicators of random noise (some sharing a factor), yields
// on indicators 1, 2 and 3 with a trend.
inline Call MakeCall(unsigned seed, int n) {
  // The random numbers are drawn in a fixed order: for each year the factor and then 30
  // indicators, and after all years the noise of the yields. Adding or moving a draw changes the
  // data for every seed. n may be at most 45.
  Call c;
  c.n = n;
  std::mt19937 rng(seed);
  std::normal_distribution<double> z(0.0, 1.0);
  for (int i = 1; i <= n; ++i) {
    c.years[i - 1] = 1990 + i;
    const double factor = z(rng);
    // Indicators 3, 6, ..., 30 add the year's factor to their own noise. Both parts have variance
    // 1, so any two of these indicators have a theoretical correlation of 0.5, while the others
    // are independent.
    for (int j = 1; j <= 30; ++j) c.X(i, j) = 10.0 + z(rng) + (j % 3 == 0 ? factor : 0.0);
  }
  // Every year gets a yield, the last one included. A test that wants a missing target value has
  // to set it afterwards.
  for (int i = 1; i <= n; ++i)
    c.y[i - 1] = 4.0 + 0.05 * i + 0.6 * c.X(i, 1) - 0.4 * c.X(i, 2) + 0.3 * c.X(i, 3) +
                 0.5 * z(rng);
  return c;
}

// FITMODEL of the trend terms and the listed indicators on the call's data: its status, summary
// statistics and coefficient table (leading dimension 33).
struct Fit {
  int32_t err = -999;
  double stats[30], coef[33 * 5], varcov[33 * 33], cases[45 * 10], limits[10];
  Fit() {  // entries FITMODEL leaves alone hold the sentinel
    std::fill(std::begin(stats), std::end(stats), kSentinel);
    std::fill(std::begin(coef), std::end(coef), kSentinel);
    std::fill(std::begin(varcov), std::end(varcov), kSentinel);
    std::fill(std::begin(cases), std::end(cases), kSentinel);
    std::fill(std::begin(limits), std::end(limits), kSentinel);
  }
  double Stat(int slot) const { return stats[slot - 1]; }
  // The t-values are in the third column of the coefficient table: TValue(2) is element 1 + 2 * 33
  // = 67.
  double TValue(int row) const { return coef[(row - 1) + 2 * 33]; }
};
// The residual mean square is a parameter of its own, and the one stored in the Call is not used.
// The list is taken by value because it is extended below.
inline Fit FitModel(const Call& c, std::vector<int32_t> included, double rms) {
  static const auto fitmodel = Library().Bind<quenlib::TFitModelProc>("FITMODEL");
  Fit f;
  const int32_t q = static_cast<int32_t>(included.size()), p = 1 + c.trend + q, ld = 33;
  // Added after q was taken, so the routine is not told of it. It gives data() an element to point
  // at when the list is empty, as in a fit of the trend terms alone.
  included.push_back(0);
  fitmodel(&c.n, c.y, c.years, c.x, &c.ldObs, &c.numInd, &c.trend, &rms, &c.orth, &c.offset,
           &c.miss, &q, included.data(), &p, &ld, &ld, f.stats, f.coef, f.varcov, f.cases,
           f.limits, &f.err);
  return f;
}

}  // namespace search_test
