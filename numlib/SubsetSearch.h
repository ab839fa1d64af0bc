// The subset search engine: the best regressions of one dependent variable on subsets of a set
// of candidate variables, by size, from a cross-products matrix (leaps and bounds: a model's
// residual sum of squares bounds that of every one of its subsets). Some candidates are forced
// and belong to every subset. Internal to the library; BESTSUBSET is its caller.
#pragma once

#include <cstdint>

namespace quenlib {

inline constexpr int kSearchLd = 33;                                   // L
inline constexpr int kSearchIntWork = 3 * kSearchLd;                   // integer work elements
inline constexpr int kSearchMaxSlots = 1320;                           // p x B at most
inline constexpr int kSearchDoubleWork = 2 * (4 * kSearchLd + kSearchMaxSlots);  // 2904

// Search statuses (0 success).
inline constexpr int kSearchBadVariable = 2;    // variable outside 1..NV or listed twice
inline constexpr int kSearchZeroSquares = 3;    // a listed variable's sum of squares <= 0 (or not finite)
inline constexpr int kSearchBadArgument = 4;    // an argument or work size out of range
inline constexpr int kSearchForcedVif = 5;      // the forced model breaks the tolerance limit
inline constexpr int kSearchPerfectFit = 7;     // a model fits perfectly
inline constexpr int kSearchInternal = 8;       // an internal position or slot out of range

// SCREEN: checks the arguments and searches the best NBEST subsets of every size.
//   NV         number of variables of the matrix (at most LD)
//   STORE      LD x 3*LD doubles: columns 1..LD hold the cross products of the NV variables on
//              entry (read on and above the diagonal); the other two blocks are overwritten
//   INTERCEPT  0..2; 1 or 2: the matrix is about the means and the mean costs a degree of freedom
//   NP, NF     number of predictors, and how many of them (the first NF of the list) are forced
//   NOBS       number of observations behind the matrix
//   CRIT       criterion selector 1..3; every selector ranks by the residual sum of squares
//   NBEST      B, the number of models kept per size
//   IWORK      integer work of NIWORK elements; its first NP + 1 entries hold the variable list:
//              forced predictors, free predictors, then the dependent variable
//   DWORK      double work of NDWORK elements
//   TOL        tolerance limit: a model is admissible when every variable's tolerance (1 - R^2 on
//              the model's other variables) is at least TOL; values outside [floor, 1) mean the
//              floor NP^2 * 2^-26
//   NMODELS    in: rows already used in TVALUES; out: incremented once per model written
//   TVALUES    LDT rows: per model, one row holding the t-value of each of its variables in the
//              column numbered like the variable; other columns are left as they were. Rows are
//              written by size, ascending, and within a size by residual sum of squares.
//   STATUS     0, or one of the statuses above; a failed search writes no row
void SCREEN(const int& NV, double* STORE, const int& INTERCEPT, const int& NP, const int& NF,
            const int& NOBS, const int& CRIT, const int& NBEST, std::int32_t* IWORK,
            const int& LD, const int& NIWORK, double* DWORK, const int& NDWORK,
            const double& TOL, std::int32_t& NMODELS, double* TVALUES, const int& LDT,
            std::int32_t& STATUS);

// Number of subsets whose residual sum of squares the last search evaluated (for benchmarks).
long long LastSearchVisits();

}  // namespace quenlib
