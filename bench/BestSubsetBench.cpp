// BESTSUBSET (search and every refit) and SINGLE on 45 years of data: 30 noise indicators with
// B = 40 and no limit (the most subsets to search), the same with correlated indicators and
// MaxVif 10, a typical 12 free indicators, and SINGLE with 30 free. Each data set is written as
// CSV to the working folder (fitting years only: year, yield, i1..i30) so that bench/leaps.R can
// time R's regsubsets on the same data. The counter "visits" is the number of subsets whose
// residual sum of squares the search evaluated.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "NumKit.h"
#include "Quenlib.h"
#include "StandHelpers.h"
#include "SubsetSearch.h"

namespace {

// Passed to the library both as the missing-value code and as the rms argument.
constexpr double kMiss = -99999999999.0;
constexpr int kObs = 45, kInd = 30, kRows = 1201, kCols = 33;

// Column-major: indicator j in year i is x[i + j * kObs]. The stride stays kObs even when numInd
// is lowered, so a smaller case just uses the leading columns.
struct Data {
  std::int32_t n = kObs, numInd = kInd, trend = 2;
  double y[kObs], years[kObs], x[kObs * kInd];
};

// Noise indicators, or indicators sharing one of six factors (correlation about 0.8 within a
// group), and yields with a quadratic trend.
Data MakeData(unsigned seed, bool correlated) {
  Data d;
  std::mt19937 rng(seed);
  std::normal_distribution<double> z(0.0, 1.0);
  for (int i = 0; i < kObs; ++i) {
    d.years[i] = 1980 + i;
    double factor[6];
    // The factors are drawn even for plain noise, so a seed uses up the same random numbers per
    // year either way. BestSubsetCapBench.cpp repeats this order to get the same data from seed 3;
    // changing the draws here would part the two.
    for (double& f : factor) f = z(rng);
    // Indicators j, j + 6, j + 12 and so on share a factor. Its part of the variance is 0.81 of
    // 0.81 + 0.2025, which gives the correlation of 0.8.
    for (int j = 0; j < kInd; ++j)
      d.x[i + j * kObs] = 10.0 + (correlated ? 0.9 * factor[j % 6] + 0.45 * z(rng) : z(rng));
    d.y[i] = 50.0 + 0.3 * i - 0.004 * i * i + 2.0 * z(rng);
  }
  return d;
}

std::string Number(double v) {
  char buffer[32];
  // Without a precision to_chars writes the shortest text that reads back as the same double, so R
  // can work on identical values.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}

void WriteCsv(const Data& d, const std::string& file) {
  std::ofstream out(file);
  out << "year,yield";
  for (int j = 1; j <= kInd; ++j) out << ",i" << j;
  out << '\n';
  // The last of the n years is left out: 44 of 45 rows are written. All kInd indicator columns go
  // out, even where numInd is 12.
  for (int i = 0; i < d.n - 1; ++i) {
    out << Number(d.years[i]) << ',' << Number(d.y[i]);
    for (int j = 0; j < kInd; ++j) out << ',' << Number(d.x[i + j * kObs]);
    out << '\n';
  }
}

// Allocated once per benchmark run, outside the timed loop, so the timings hold no allocation of
// these buffers.
struct Results {
  std::vector<double> stats = std::vector<double>(kRows * 15);
  std::vector<double> tvalues = std::vector<double>(kRows * kCols);
  std::vector<std::int32_t> tcodes = std::vector<std::int32_t>(kRows * kCols);
  std::int32_t err = 0, numModels = 0, numTValues = 0, best[15] = {};
  std::int32_t included[33] = {}, excluded[33] = {};
};

struct Args {
  std::int32_t ldObs = kObs, orth = 1, numForced = 0, numFree = 0, ldStats = kRows,
               numCols = kCols;
  double rms = kMiss, offset = 0.0, miss = kMiss;
  // Entry 6 caps the number of free indicators, and 30 of 30 means no limit; entry 7 is B. Entries
  // 4 and 5 are the switch and the value of MaxVif, off here.
  double options[8] = {3, 1, 1, 0.05, 0, 10, 30, 40};
  std::int32_t order[kInd], signs[kInd] = {}, forced[kInd] = {}, free[kInd];
  explicit Args(int numFreeIndicators) : numFree(numFreeIndicators) {
    for (int j = 0; j < kInd; ++j) {
      // Indicator numbers passed to the library count from 1.
      order[j] = j + 1;
      free[j] = j + 1;
    }
  }
};

void RunBestSubset(benchmark::State& state, const Data& d, Args a) {
  Results r;
  for (auto _ : state) {
    // A fresh copy per call, so each iteration starts from kMiss whatever the call leaves in it.
    double rms = a.rms;
    BESTSUBSET(&d.n, d.y, d.years, d.x, &a.ldObs, &d.numInd, &d.trend, &rms, &a.orth, &a.offset,
               &a.miss, a.options, a.order, a.signs, &a.numForced, &a.numFree, a.forced, a.free,
               &a.ldStats, &a.numCols, r.stats.data(), r.tvalues.data(), r.tcodes.data(), &r.err,
               &r.numModels, &r.numTValues, r.included, r.excluded, r.best);
    benchmark::DoNotOptimize(r.stats.data());
  }
  // Read after the loop, so the counters describe the last call; the input is the same for each.
  state.counters["visits"] = static_cast<double>(quenlib::LastSearchVisits());
  state.counters["rows"] = r.numModels;
  state.counters["status"] = r.err;
}

void BestSubsetNoise(benchmark::State& state) {
  // The benchmark library may enter this function several times while it settles the iteration
  // count; the static makes the data and writes the CSV once.
  static const Data d = [] {
    Data data = MakeData(1, false);
    WriteCsv(data, "bestsubset_noise.csv");
    return data;
  }();
  RunBestSubset(state, d, Args(30));
}

void BestSubsetCorrelatedMaxVif10(benchmark::State& state) {
  static const Data d = [] {
    Data data = MakeData(2, true);
    WriteCsv(data, "bestsubset_correlated.csv");
    return data;
  }();
  Args a(30);
  a.options[4] = 1;
  a.options[5] = 10;
  RunBestSubset(state, d, a);
}

void BestSubsetTypical12(benchmark::State& state) {
  static const Data d = [] {
    Data data = MakeData(3, false);
    data.numInd = 12;
    WriteCsv(data, "bestsubset_typical.csv");
    return data;
  }();
  // The shared data is const, so the linear trend is set on a copy. The CSV holds no trend terms
  // and is the same either way.
  Data d1 = d;
  d1.trend = 1;
  RunBestSubset(state, d1, Args(12));
}

void Single30(benchmark::State& state) {
  static const Data d = [] {
    Data data = MakeData(4, false);
    WriteCsv(data, "single_30.csv");
    return data;
  }();
  Args a(30);
  Results r;
  for (auto _ : state) {
    SINGLE(&d.n, d.y, d.years, d.x, &a.ldObs, &d.numInd, &d.trend, &a.rms, &a.orth, &a.offset,
           &a.miss, a.options, a.order, a.signs, &a.numForced, &a.numFree, a.forced, a.free,
           &a.ldStats, &a.numCols, r.stats.data(), r.tvalues.data(), r.tcodes.data(), &r.err,
           r.best);
    benchmark::DoNotOptimize(r.stats.data());
  }
  state.counters["status"] = r.err;
}

// The search alone, on the design BESTSUBSET hands it (free indicators, trend terms, yields,
// standardised over the fitting years), for comparison with regsubsets' search.
void SearchOnly(benchmark::State& state, const Data& d, int numFree, double tol) {
  // With 30 free indicators and a quadratic trend, m is 44 and p is 32; the yields make a 33rd
  // column, within the 34 of design.
  const int m = d.n - 1, T = d.trend, p = numFree + T;
  static double design[kObs * 34], trend[2][kObs], t[kObs], means[34];
  static double store[quenlib::kSearchLd * 3 * quenlib::kSearchLd];
  static double dwork[quenlib::kSearchDoubleWork];
  static std::int32_t iwork[quenlib::kSearchIntWork];
  static std::vector<double> tvalues(kRows * kCols);
  for (int i = 0; i < d.n; ++i) t[i] = d.years[i];
  quenlib::kit::OrthogonalPolynomials(d.n, m, t, trend[0], trend[1]);
  for (int j = 0; j <= p; ++j) {
    // Column order is free indicators, trend terms, yields; the index list built in the loop
    // relies on it.
    const double* from = j < numFree ? d.x + j * kObs : j < p ? trend[j - numFree] : d.y;
    double* column = design + j * kObs;
    std::copy(from, from + m, column);
    double mean, sd;
    quenlib::STANDCOL(m, column, mean, sd, column);
  }
  quenlib::kit::CrossProducts(m, p + 1, design, kObs, means, store, quenlib::kSearchLd);
  const int nv = p + 1, one = 1, best = 40, ld = quenlib::kSearchLd;
  const int ni = quenlib::kSearchIntWork, nd = quenlib::kSearchDoubleWork;
  std::int32_t count = 0, status = 0;
  for (auto _ : state) {
    // SCREEN gets its own copy, so each iteration starts from the same cross products. Only the
    // first of the three blocks is filled, and this copying is part of the measured time.
    double copy[quenlib::kSearchLd * 3 * quenlib::kSearchLd];
    std::copy(store, store + quenlib::kSearchLd * quenlib::kSearchLd, copy);
    int k = 0;
    // Trend columns come first, then the free ones, then the yields, all counted from 1. With 12
    // free and one trend term the list is 13, 1 to 12, 14. It is rebuilt for each call, as count
    // is reset.
    for (int j = 1; j <= T; ++j) iwork[k++] = numFree + j;
    for (int j = 1; j <= numFree; ++j) iwork[k++] = j;
    iwork[k] = p + 1;
    count = 1;
    quenlib::SCREEN(nv, copy, one, p, T, m, one, best, iwork, ld, ni, dwork, nd, tol, count,
                    tvalues.data(), kRows, status);
    benchmark::DoNotOptimize(tvalues.data());
  }
  state.counters["visits"] = static_cast<double>(quenlib::LastSearchVisits());
  state.counters["rows"] = count;
  state.counters["status"] = status;
}

void SearchOnlyNoise(benchmark::State& state) { SearchOnly(state, MakeData(1, false), 30, 0.0); }
void SearchOnlyCorrelatedMaxVif10(benchmark::State& state) {
  // The tolerance is the reciprocal of the variance inflation factor, so 0.1 matches MaxVif 10;
  // the other searches pass 0.0 for no limit.
  SearchOnly(state, MakeData(2, true), 30, 0.1);
}
void SearchOnlyTypical12(benchmark::State& state) {
  Data d = MakeData(3, false);
  d.trend = 1;
  SearchOnly(state, d, 12, 0.0);
}

}  // namespace

BENCHMARK(SearchOnlyNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchOnlyCorrelatedMaxVif10)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchOnlyTypical12)->Unit(benchmark::kMillisecond);
// The CSV files are written by the BestSubset and Single benchmarks when they run, so a filter
// that skips one also skips its file.
BENCHMARK(BestSubsetNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BestSubsetCorrelatedMaxVif10)->Unit(benchmark::kMillisecond);
BENCHMARK(BestSubsetTypical12)->Unit(benchmark::kMillisecond);
BENCHMARK(Single30)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
