// Standardisation and permutation helpers shared by the routines (not exported).
#pragma once

#include <cstdint>

namespace quenlib {

// MEAN and sample SD of X(1..N) (SD 0 when N is 1); Z := (X - MEAN) / SD, or X - MEAN when SD is
// 0. Z may be X. N must be at least 1.
void STANDCOL(const int& N, const double* X, double& MEAN, double& SD, double* Z);

// Z := (X - MEAN) / SD, or X - MEAN when SD is 0. Z may be X.
void STANDOBS(const double& X, const double& MEAN, const double& SD, double& Z);

// Permutes IX(1..N) in place by the permutation IPERM of 1..N: IPATH 1 gathers
// (IX(i) := IX(IPERM(i))), any other value scatters (IX(IPERM(i)) := IX(i)). IWORK: N integers.
void IPERMU(const int& N, std::int32_t* IX, const std::int32_t* IPERM, const int& IPATH,
            std::int32_t* IWORK);

}  // namespace quenlib
