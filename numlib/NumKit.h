// The numerical kit of the library: missing-code rules, checks shared by the routines, sorts and
// permutations, orthogonal polynomials, cross products, the sequential Cholesky sweep and the
// least-squares core built on it, polynomial fits, correlations and distribution functions.
//
// Nothing here allocates or throws: work storage is the caller's or on the stack, and
// the distribution functions return NaN for arguments outside their domain. Arrays are
// column-major with 0-based C++ indexing; leading dimensions are given explicitly.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/QuenlibApi.h"

namespace quenlib {

// Tolerances of the fits.
inline constexpr double kMachineEpsilon = 2.220446049250313e-16;
inline constexpr double kFitTolerance = 2.220446049250313e-11;        // dependence, PSD test
inline constexpr double kPerfectFitTolerance = 2.220446049250313e-14; // trend fits
inline constexpr double kCollinearityLimit = 100.0;                   // VIF warning

namespace kit {

// ---- Work memory ---------------------------------------------------------------------------
// The calling thread's work memory of a routine. Reached through a call of its own, once per
// routine call: code that saw the thread-local variable itself (lambdas that capture it, for one)
// would look its address up at every access.
template <class TWork>
__attribute__((noinline)) TWork& ThreadWork() {
  thread_local TWork work;
  return work;
}

// ---- Missing-code rules --------------------------------------------------------------------
// A value is missing when it equals the code exactly.
inline bool IsMissing(double x, double code) { return x == code; }
// Every output goes through this: a non-finite result is written as the missing code.
inline double OrMissing(double x, double code) { return std::isfinite(x) ? x : code; }
// True when any of values[0..count-1] is missing.
bool AnyMissing(int count, const double* values, double code);
// True when any of values[0..count-1] equals the missing code or is no finite number.
bool AnyUnusable(int count, const double* values, double code);
// True when years[0..n-1] increase strictly.
bool YearsIncrease(int n, const double* years);
// True when list[0..count-1] holds indicator numbers in 1..maxNumber, none twice (tested on an
// ascending sorted copy). count must not exceed kMaxCoef.
bool ValidIndicatorList(int count, const std::int32_t* list, int maxNumber);

// ---- Sorts and permutations (1-based permutations, as the routines pass them) -------------
// out := in sorted ascending (in and out may be the same).
void SortIntegers(int n, const std::int32_t* in, std::int32_t* out);
// Sorts values ascending in place; perm(i) := the 1-based original position of sorted entry i.
// Stable: equal values keep their order.
void SortIntegersWithPermutation(int n, std::int32_t* values, std::int32_t* perm);
// out := in sorted ascending (in and out may be the same).
void SortDoubles(int n, const double* in, double* out);
// As SortIntegersWithPermutation, for doubles.
void SortDoublesWithPermutation(int n, double* values, std::int32_t* perm);
// Gather: out(i) := in(perm(i)); in and out must differ.
void PermuteDoubles(int n, const double* in, const std::int32_t* perm, double* out);

// ---- Orthogonal polynomials ----------------------------------------------------------------
// The monic orthogonal polynomials of degree 1 and 2 over the first m of the n points t (unit
// weights on points 0..m-1, zero weight on the rest), evaluated at all n points:
// P1 = t - mean, P2 = (t - a)·P1 - b, a = Σ t·P1² / Σ P1², b = Σ P1² / m. p2 may be null.
void OrthogonalPolynomials(int n, int m, const double* t, double* p1, double* p2);

// ---- Cross products ------------------------------------------------------------------------
// Means and corrected sums of squares and cross products (about the means) of the columns of
// x (rows × cols, leading dimension ldx); sscp is cols × cols with leading dimension ldS.
void CrossProducts(int rows, int cols, const double* x, int ldx, double* means, double* sscp,
                   int ldS);

// ---- Sequential Cholesky sweep and least squares -------------------------------------------
enum class SweepStatus { Ok, NotPositiveSemiDefinite };

// Upper Cholesky factor of a corrected cross-products matrix, columns taken in order without
// pivoting. A column whose sum of squares left after the columns before it is at most
// tol · its own sum of squares is dependent: its row of R is 0 and it is not kept. A left-over
// below -tol · own (or a non-finite one) means the matrix is not positive semi-definite.
// R (k × k, leading dimension ldR) receives the factor; kept[j] whether column j counts.
SweepStatus CholeskySweep(int k, const double* sscp, int ldS, double tol, double* R, int ldR,
                          bool* kept);

// Least squares with a constant from the corrected cross products of k regressors followed by
// the response (a (k+1) × (k+1) matrix), regressors swept in order, the response last with the
// same dependence test (a residual sum of squares within tol of 0 is taken as 0).
struct LeastSquaresFit {
  int numRegressors = 0;
  int numKept = 0;                    // regressors kept (the rank is numKept + 1)
  bool kept[kMaxCoef] = {};
  double beta[kMaxCoef] = {};         // regressor coefficients (0 for dependent ones)
  double residualSS = 0.0;            // of the response, after the dependence test
  double R[kMaxCoef * kMaxCoef] = {}; // upper factor of the regressors, leading dimension kMaxCoef
  double Cs[kMaxCoef * kMaxCoef] = {};// (RᵀR)⁻¹ over the kept regressors, 0 rows for dependent ones
  double Rinv[kMaxCoef * kMaxCoef] = {};// R⁻¹ over the kept regressors (Cs = Rinv·Rinvᵀ), same layout
};
// k regressors (k < kMaxCoef), sscp of the k + 1 variables with leading dimension ldS.
SweepStatus FitFromCrossProducts(int k, const double* sscp, int ldS, double tol,
                                 LeastSquaresFit& fit);

// Improves a fit from cross products with the data it came from, centred on their means: rows ×
// (k + 1) values zc with leading dimension ldz (the k regressors, then the response). The
// coefficients get one step of iterative refinement from the residuals of the data, and the
// residual sum of squares is summed from the refined residuals (a perfect fit stays 0). This
// keeps the digits that forming SSE as a difference of cross products would lose.
void RefineWithCentredData(int rows, const double* zc, int ldz, LeastSquaresFit& fit);

// Improves the factor of a fit from cross products with the centred data it came from (layout as
// for RefineWithCentredData): with W = Zc·R⁻¹ over the kept regressors, which would be orthonormal
// but for the rounding of the cross products, W = Q·R1 (R1 the Cholesky factor of WᵀW), and
// R := R1·R, R⁻¹ := R⁻¹·R1⁻¹, Cs := R⁻¹R⁻ᵀ. The new factor is that of the data themselves, as a
// QR decomposition would give it: the inverse loses digits with the condition number of the data
// rather than with its square. beta and residualSS are left as they are. A Gram matrix that is not
// positive definite (data too collinear for a second pass) leaves the fit unchanged.
void RefineFactorWithCentredData(int rows, const double* zc, int ldz, LeastSquaresFit& fit);

// ---- Polynomial fit ------------------------------------------------------------------------
// Least-squares polynomial of degree 1 or 2 of y on x over n points (by orthogonalisation of
// 1, x, x²). coef[0..degree] constant first; returns the residual sum of squares, summed from
// the residuals themselves so that a perfect fit comes out near 0.
double PolynomialFit(int n, const double* x, const double* y, int degree, double* coef);

// ---- Correlations --------------------------------------------------------------------------
// Pearson correlation matrix (v × v, leading dimension ldR) of the columns of x over rows;
// an entry with a constant column is NaN; the diagonal of a non-constant column is 1.
void PearsonCorrelations(int rows, int v, const double* x, int ldx, double* r, int ldR);
// Partial correlations of variables 0..a-1 given variables a..a+c-1 (c = 1 or 2) from a
// correlation matrix r (leading dimension ldR); p is a × a with leading dimension ldP.
// Undefined entries are NaN; a defined diagonal is 1.
void PartialCorrelations(int a, int c, const double* r, int ldR, double* p, int ldP);

// ---- Distribution functions (NaN outside their domain) ----------------------------------------
double FUpperTail(double x, double d1, double d2);      // 1 - F(x; d1, d2)
double StudentTUpperTail(double x, double df);          // 1 - T(x; df)
double StudentTCdf(double x, double df);                // T(x; df)
double StudentTInverse(double p, double df);            // T⁻¹(p; df)
double NormalInverse(double p);                         // Φ⁻¹(p)

}  // namespace kit
}  // namespace quenlib
