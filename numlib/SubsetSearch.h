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

namespace search_detail {

constexpr int L = kSearchLd;
// Open frames at most: two per level of the forward tree, or two per node of the deletion tree's
// forward passes plus two per level below one of them (one level per candidate at most).
constexpr int kMaxFrames = 4 * L + 8;

// A swept cross-products matrix over local variables 0..n-1 and the dependent variable at n.
struct Frame {
  int n = 0;
  int numIn = 0;
  int var[L];           // internal index (position in the variable list, 0-based)
  bool in[L];           // swept into the model
  std::uint64_t id = 0; // identifier of the swept variables
  double a[L * L];      // leading dimension L
  double& at(int i, int j) { return a[i + j * L]; }
  double at(int i, int j) const { return a[i + j * L]; }
};

struct Search {
  int p = 0, f = 0, B = 0;
  int maxSize = 0;          // largest model searched (variables, forced ones included)
  double tol = 0.0, pivotFloor = 0.0, residualFloor = 0.0;
  double* scale = nullptr;  // per internal index, the power of 16 of the variable
  double* sdiag = nullptr;  // per internal index, its scaled sum of squares
  double* crit = nullptr;   // best lists: criterion per slot (0-based slot (s-1)*B + k)
  double* ident = nullptr;  // identifier per slot (0: empty)
  std::uint64_t bit[L];     // per internal index
  int engineVar[L + 1];     // engine variable number (1-based) per internal index
  double worst[L + 1];      // criterion of the worst model kept, per size
  int status = 0;
  long long visits = 0;
  int top = 0;
  Frame frames[kMaxFrames];
};

}  // namespace search_detail

// The work memory of one search (about 1.2 MB), the caller's.
using SearchWork = search_detail::Search;

// SCREEN: checks the arguments and searches the best NBEST subsets of every size up to NF +
// MAXFREE variables (every size when MAXFREE is negative or at least NP - NF).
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
//   MAXFREE    the most free predictors a model may hold (every size above is left out)
//   MARKONLY   true: each model's variables get 1 in TVALUES in place of their t-values (for a
//              caller that refits every model)
//   WORK       the search's work memory
// Where a candidate is too collinear to be swept beside all the others, every size is searched
// whatever MAXFREE says (the caller cuts the rows it does not want).
void SCREEN(const int& NV, double* STORE, const int& INTERCEPT, const int& NP, const int& NF,
            const int& NOBS, const int& CRIT, const int& NBEST, std::int32_t* IWORK,
            const int& LD, const int& NIWORK, double* DWORK, const int& NDWORK,
            const double& TOL, std::int32_t& NMODELS, double* TVALUES, const int& LDT,
            std::int32_t& STATUS, int MAXFREE, bool MARKONLY, SearchWork& WORK);
// The same, every size, in work memory of the calling thread.
void SCREEN(const int& NV, double* STORE, const int& INTERCEPT, const int& NP, const int& NF,
            const int& NOBS, const int& CRIT, const int& NBEST, std::int32_t* IWORK,
            const int& LD, const int& NIWORK, double* DWORK, const int& NDWORK,
            const double& TOL, std::int32_t& NMODELS, double* TVALUES, const int& LDT,
            std::int32_t& STATUS);

// Number of subsets whose residual sum of squares the last search evaluated (for benchmarks).
long long LastSearchVisits();

}  // namespace quenlib
