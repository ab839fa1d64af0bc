// FITMODEL with full diagnostics for 45 observations, a quadratic trend and 0 to 30 indicators
// (3 to 33 coefficients, the benchmark's argument is the number of indicators), called through
// the loader as the program calls it; beside it, in the same run, an Eigen column-pivoting
// Householder QR least-squares solve with the covariance matrix of the same design, as the
// yardstick of a plain regression. KORVANA_QUENLIB names another libquenlib.so to time (so that
// bench/fitmodel-vs-eigen can time two builds in one run).
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/LibraryLoader.h"

namespace {

constexpr int kObs = 45, kInd = 30, kTrend = 2, kCoef = 1 + kTrend + kInd;
constexpr double kMiss = -99999999999.0;

struct Data {
  double years[kObs], yields[kObs], x[kObs * kInd];
  Data() {
    std::uint64_t state = 12345;
    auto uniform = [&] {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < kObs; ++i) {
      years[i] = 1980 + i;
      double y = 30 + 0.4 * i;
      for (int j = 0; j < kInd; ++j) {
        x[i + j * kObs] = 10 * uniform();
        y += (j % 3 - 1) * 0.2 * x[i + j * kObs];
      }
      yields[i] = y + 2 * uniform();
    }
    yields[kObs - 1] = kMiss;
  }
};
const Data data;

void BM_FitModelFullDiagnostics(benchmark::State& state) {
  const char* other = std::getenv("KORVANA_QUENLIB");
  static const platform::LibraryLoader library(
      other != nullptr && *other != '\0' ? std::filesystem::path(other)
                       : std::filesystem::path(KORVANA_BIN_DIR) / quenlib::kLibraryFileName);
  const auto fitmodel = library.Bind<quenlib::TFitModelProc>("FITMODEL");
  const std::int32_t q = static_cast<std::int32_t>(state.range(0));
  const std::int32_t n = kObs, ld = kObs, numInd = kInd, trend = kTrend, orth = 0;
  const std::int32_t p = 1 + kTrend + q, ldCoef = 33, ldVarCov = 33;
  const double rms = kMiss, offset = 1980, miss = kMiss;
  std::int32_t included[kInd];
  for (int j = 0; j < kInd; ++j) included[j] = j + 1;
  static double stats[30], coef[33 * 5], varcov[33 * 33], cases[45 * 10], limits[10];
  std::int32_t err = 0;
  for (auto _ : state) {
    fitmodel(&n, data.yields, data.years, data.x, &ld, &numInd, &trend, &rms, &orth, &offset,
             &miss, &q, included, &p, &ldCoef, &ldVarCov, stats, coef, varcov, cases, limits, &err);
    benchmark::DoNotOptimize(stats);
    benchmark::ClobberMemory();
  }
  if (err != 0 && err != -3) state.SkipWithError("FITMODEL failed");
}
BENCHMARK(BM_FitModelFullDiagnostics)->Arg(0)->Arg(4)->Arg(10)->Arg(20)->Arg(30);

void BM_EigenQrSolveWithCovariance(benchmark::State& state) {
  constexpr int m = kObs - 1;
  const int q = static_cast<int>(state.range(0)), coefs = 1 + kTrend + q;
  Eigen::MatrixXd X(m, coefs);
  Eigen::VectorXd y(m);
  for (int i = 0; i < m; ++i) {
    const double t = data.years[i] - 1980;
    X(i, 0) = 1;
    X(i, 1) = t;
    X(i, 2) = t * t;
    for (int j = 0; j < q; ++j) X(i, 3 + j) = data.x[i + j * kObs];
    y(i) = data.yields[i];
  }
  Eigen::MatrixXd cov(coefs, coefs);
  for (auto _ : state) {
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(X);
    const Eigen::VectorXd beta = qr.solve(y);
    const double s2 = (y - X * beta).squaredNorm() / (m - qr.rank());
    // (XᵀX)⁻¹ = P R⁻¹ R⁻ᵀ Pᵀ
    const Eigen::MatrixXd r = qr.matrixR().topLeftCorner(coefs, coefs).triangularView<Eigen::Upper>();
    const Eigen::MatrixXd rinv =
        r.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(coefs, coefs));
    cov.noalias() = qr.colsPermutation() * (s2 * rinv * rinv.transpose()) *
                    qr.colsPermutation().transpose();
    benchmark::DoNotOptimize(beta.data());
    benchmark::DoNotOptimize(cov.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EigenQrSolveWithCovariance)->Arg(0)->Arg(4)->Arg(10)->Arg(20)->Arg(30);

}  // namespace

BENCHMARK_MAIN();
