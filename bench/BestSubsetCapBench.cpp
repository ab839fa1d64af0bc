// BESTSUBSET through dlopen, as the program calls it, on the library given by path (so that two
// builds can be timed in one run): 40 years of noise indicators with a linear trend, 20, 25 or 30
// candidates, at most 6 free indicators and 40 models per size ("cap20", "cap25", "cap30"), and
// the typical call of 12 free indicators over 44 years without a cap ("typical12", the data of
// bestsubset_bench). Prints the processor time of one call in milliseconds: the median of
// `timings` timings, each the mean over enough calls for a tenth of a second.
//   bestsubset_cap_bench LIBRARY CASE [timings]     time one case
//   bestsubset_cap_bench --csv FOLDER               write each case's fitting years for leaps.R
#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/QuenlibApi.h"

namespace {

constexpr double kMiss = -99999999999.0;
constexpr int kLd = 45, kMaxInd = 30, kRows = 1201, kCols = 33;

struct Case {
  const char* name;
  unsigned seed;
  int n, numFree, cap;
};
constexpr Case kCases[] = {{"cap20", 21, 41, 20, 6}, {"cap25", 22, 41, 25, 6},
                           {"cap30", 23, 41, 30, 6}, {"typical12", 3, 45, 12, 30}};

struct Data {
  std::int32_t n = 0, numInd = kMaxInd, trend = 1;
  double y[kLd] = {}, years[kLd] = {}, x[kLd * kMaxInd] = {};
};

// Noise indicators and yields with a quadratic trend (as bestsubset_bench makes them).
Data MakeData(const Case& c) {
  Data d;
  d.n = c.n;
  std::mt19937 rng(c.seed);
  std::normal_distribution<double> z(0.0, 1.0);
  for (int i = 0; i < kLd; ++i) {
    d.years[i] = 1980 + i;
    double factor[6];
    for (double& f : factor) f = z(rng);
    for (int j = 0; j < kMaxInd; ++j) d.x[i + j * kLd] = 10.0 + z(rng);
    d.y[i] = 50.0 + 0.3 * i - 0.004 * i * i + 2.0 * z(rng);
  }
  return d;
}

std::string Number(double v) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

void WriteCsv(const Case& c, const std::string& folder) {
  const Data d = MakeData(c);
  std::ofstream out(folder + "/" + c.name + ".csv");
  out << "year,yield";
  for (int j = 1; j <= c.numFree; ++j) out << ",i" << j;
  out << '\n';
  for (int i = 0; i < d.n - 1; ++i) {
    out << Number(d.years[i]) << ',' << Number(d.y[i]);
    for (int j = 0; j < c.numFree; ++j) out << ',' << Number(d.x[i + j * kLd]);
    out << '\n';
  }
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--csv") {
    for (const Case& c : kCases) WriteCsv(c, argv[2]);
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: bestsubset_cap_bench LIBRARY CASE [timings]\n");
    return 2;
  }
  const Case* c = nullptr;
  for (const Case& k : kCases)
    if (argv[2] == std::string(k.name)) c = &k;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (c == nullptr || library == nullptr) {
    std::fprintf(stderr, "unknown case or library: %s\n", c == nullptr ? argv[2] : dlerror());
    return 2;
  }
  const auto bestSubset = reinterpret_cast<quenlib::TBestSubsetProc>(dlsym(library, "BESTSUBSET"));
  const int timings = argc > 3 ? std::atoi(argv[3]) : 5;

  const Data d = MakeData(*c);
  const std::int32_t ld = kLd, orth = 1, numForced = 0, numFree = c->numFree, ldStats = kRows,
                     numCols = kCols;
  const double offset = 0.0, miss = kMiss;
  const double options[8] = {3, 1, 1, 0.05, 0, 10, static_cast<double>(c->cap), 40};
  std::int32_t order[kMaxInd], signs[kMaxInd] = {}, forced[kMaxInd] = {}, free[kMaxInd];
  for (int j = 0; j < kMaxInd; ++j) order[j] = free[j] = j + 1;
  std::vector<double> stats(kRows * 15), tvalues(kRows * kCols);
  std::vector<std::int32_t> tcodes(kRows * kCols);
  std::int32_t err = 0, numModels = 0, numTValues = 0, best[15], included[33], excluded[33];
  auto call = [&] {
    double rms = kMiss;
    bestSubset(&d.n, d.y, d.years, d.x, &ld, &d.numInd, &d.trend, &rms, &orth, &offset, &miss,
               options, order, signs, &numForced, &numFree, forced, free, &ldStats, &numCols,
               stats.data(), tvalues.data(), tcodes.data(), &err, &numModels, &numTValues,
               included, excluded, best);
  };
  call();
  const double start = CpuSeconds();
  call();
  const double once = std::max(CpuSeconds() - start, 1e-6);
  const int calls = std::max(1, static_cast<int>(0.1 / once));
  std::vector<double> ms;
  for (int t = 0; t < timings; ++t) {
    const double t0 = CpuSeconds();
    for (int k = 0; k < calls; ++k) call();
    ms.push_back(1000.0 * (CpuSeconds() - t0) / calls);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s %.4f ms rows %d status %d\n", c->name, ms[ms.size() / 2], numModels, err);
  return 0;
}
