// The mean-only model (yield = mean + error), as FITMODEL returns it.
#pragma once

#include <cstdint>

namespace quenlib {

// Fits y_i = mu over observations 1..N-1 and evaluates observation N. Writes the entries of STATS
// (30 slots), COEF (row 1, LDCOEF), VCOV (1,1), CASES (N rows, LDOBS) and LIMITS (10) that the
// mean-only model defines; every other entry keeps what the caller had in it. Checks nothing:
// N of at least 2. S2FULL is the full model's residual mean square for Mallows Cp, or MISSING.
void FITMODEL0(const std::int32_t& N, const double* Y, const std::int32_t& NESTI,
               const double& S2FULL, double* STATS, double* COEF, const std::int32_t& LDCOEF,
               double* VCOV, const std::int32_t& LDVCOV, double* CASES, const std::int32_t& LDOBS,
               double* LIMITS, const double& MISSING);

}  // namespace quenlib
