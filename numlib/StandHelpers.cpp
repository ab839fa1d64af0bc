// Standardisation and permutation helpers: see StandHelpers.h.
#include "StandHelpers.h"

#include <cmath>

namespace quenlib {

void STANDCOL(const int& N, const double* X, double& MEAN, double& SD, double* Z) {
  // Mean taken about the first value: exact for a constant column, which then has SD 0.
  const double origin = X[0];
  double sum = 0.0;
  for (int i = 0; i < N; ++i) sum += X[i] - origin;
  const double mean = origin + sum / N;
  double sd = 0.0;
  if (N > 1) {
    double ss = 0.0;
    for (int i = 0; i < N; ++i) ss += (X[i] - mean) * (X[i] - mean);
    sd = std::sqrt(ss / (N - 1));
  }
  for (int i = 0; i < N; ++i) Z[i] = sd > 0.0 ? (X[i] - mean) / sd : X[i] - mean;
  MEAN = mean;
  SD = sd;
}

void STANDOBS(const double& X, const double& MEAN, const double& SD, double& Z) {
  Z = SD > 0.0 ? (X - MEAN) / SD : X - MEAN;
}

void IPERMU(const int& N, std::int32_t* IX, const std::int32_t* IPERM, const int& IPATH,
            std::int32_t* IWORK) {
  if (IPATH == 1)
    for (int i = 0; i < N; ++i) IWORK[i] = IX[IPERM[i] - 1];
  else
    for (int i = 0; i < N; ++i) IWORK[IPERM[i] - 1] = IX[i];
  for (int i = 0; i < N; ++i) IX[i] = IWORK[i];
}

}  // namespace quenlib
