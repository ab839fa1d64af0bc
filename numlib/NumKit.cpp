// The numerical kit: see NumKit.h.
#include "NumKit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Boost.Math 1.74 with C++14 constexpr keeps its factorial table as a local constexpr array,
// which g++ copies onto the stack on every call: the incomplete beta function, and so every t and
// F probability, spent most of its time there. Its other form keeps the same table as a static
// one. Both hold the same constants, so no result changes.
#include <boost/math/tools/config.hpp>
#undef BOOST_MATH_HAVE_CONSTEXPR_TABLES
#undef BOOST_MATH_CONSTEXPR_TABLE_FUNCTION
#define BOOST_MATH_CONSTEXPR_TABLE_FUNCTION
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/policies/policy.hpp>

namespace quenlib::kit {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Distribution functions never throw: every error condition yields NaN (or a bound).
using namespace boost::math::policies;
using NoThrow = policy<domain_error<ignore_error>, pole_error<ignore_error>,
                       overflow_error<ignore_error>, underflow_error<ignore_error>,
                       evaluation_error<ignore_error>, rounding_error<ignore_error>,
                       indeterminate_result_error<ignore_error>, promote_double<false>>;

bool Usable(double df) { return std::isfinite(df) && df > 0.0; }

// Stable insertion sort of values with a 1-based permutation carried along.
template <class T>
void InsertionSortWithPermutation(int n, T* values, std::int32_t* perm) {
  for (int i = 0; i < n; ++i) perm[i] = i + 1;
  for (int i = 1; i < n; ++i) {
    const T v = values[i];
    const std::int32_t p = perm[i];
    int j = i - 1;
    while (j >= 0 && v < values[j]) {
      values[j + 1] = values[j];
      perm[j + 1] = perm[j];
      --j;
    }
    values[j + 1] = v;
    perm[j + 1] = p;
  }
}

}  // namespace

// ---- Missing-code rules and checks ----------------------------------------------------------

bool AnyMissing(int count, const double* values, double code) {
  int i = 0;
#ifdef __SSE2__
  // Eight values a step, compared in pairs: the scalar comparison's flag handling for NaN keeps
  // the compiler from vectorising the plain loop, and this check runs over every indicator column.
  const __m128d c = _mm_set1_pd(code);
  for (; i + 8 <= count; i += 8) {
    const __m128d a = _mm_or_pd(_mm_cmpeq_pd(_mm_loadu_pd(values + i), c),
                                _mm_cmpeq_pd(_mm_loadu_pd(values + i + 2), c));
    const __m128d b = _mm_or_pd(_mm_cmpeq_pd(_mm_loadu_pd(values + i + 4), c),
                                _mm_cmpeq_pd(_mm_loadu_pd(values + i + 6), c));
    if (_mm_movemask_pd(_mm_or_pd(a, b)) != 0) return true;
  }
#endif
  for (; i < count; ++i)
    if (IsMissing(values[i], code)) return true;
  return false;
}

bool AnyUnusable(int count, const double* values, double code) {
  for (int i = 0; i < count; ++i)
    if (IsMissing(values[i], code) || !std::isfinite(values[i])) return true;
  return false;
}

bool YearsIncrease(int n, const double* years) {
  for (int i = 1; i < n; ++i)
    if (!(years[i] > years[i - 1])) return false;
  return true;
}

bool ValidIndicatorList(int count, const std::int32_t* list, int maxNumber) {
  if (count <= 0) return true;
  if (count > kMaxCoef) return false;
  std::int32_t sorted[kMaxCoef];
  SortIntegers(count, list, sorted);
  if (sorted[0] < 1 || sorted[count - 1] > maxNumber) return false;
  for (int i = 1; i < count; ++i)
    if (sorted[i] == sorted[i - 1]) return false;
  return true;
}

// ---- Sorts and permutations -----------------------------------------------------------------

void SortIntegers(int n, const std::int32_t* in, std::int32_t* out) {
  if (out != in) std::copy(in, in + n, out);
  std::sort(out, out + n);
}

void SortIntegersWithPermutation(int n, std::int32_t* values, std::int32_t* perm) {
  InsertionSortWithPermutation(n, values, perm);
}

void SortDoubles(int n, const double* in, double* out) {
  if (out != in) std::copy(in, in + n, out);
  std::sort(out, out + n, [](double a, double b) { return a < b; });
}

void SortDoublesWithPermutation(int n, double* values, std::int32_t* perm) {
  InsertionSortWithPermutation(n, values, perm);
}

void PermuteDoubles(int n, const double* in, const std::int32_t* perm, double* out) {
  for (int i = 0; i < n; ++i) out[i] = in[perm[i] - 1];
}

// ---- Orthogonal polynomials -------------------------------------------------------------------

void OrthogonalPolynomials(int n, int m, const double* t, double* p1, double* p2) {
  // Work with u = t - mean: the same polynomials, without the cancellation of large years.
  double mean = 0.0;
  for (int i = 0; i < m; ++i) mean += t[i] - t[0];
  mean = t[0] + mean / m;
  double s2 = 0.0, s3 = 0.0;
  for (int i = 0; i < m; ++i) {
    const double u = t[i] - mean;
    s2 += u * u;
    s3 += u * u * u;
  }
  const double shift = s2 > 0.0 ? s3 / s2 : 0.0;  // a - mean
  const double b = s2 / m;
  for (int i = 0; i < n; ++i) {
    const double u = t[i] - mean;
    p1[i] = u;
    if (p2 != nullptr) p2[i] = (u - shift) * u - b;
  }
}

// ---- Cross products ---------------------------------------------------------------------------

void CrossProducts(int rows, int cols, const double* x, int ldx, double* means, double* sscp,
                   int ldS) {
  for (int j = 0; j < cols; ++j) {
    const double* c = x + static_cast<long>(j) * ldx;
    double s = 0.0;
    for (int i = 0; i < rows; ++i) s += c[i] - c[0];
    means[j] = rows > 0 ? c[0] + s / rows : 0.0;
  }
  // Row by row over the centred values: every entry is still summed over the rows in order,
  // while the entries of one row of the triangle are independent and vectorise.
  constexpr int la = kMaxCoef + 1;
  double centred[la];
  double acc[la * la];
  if (cols > la) return;
  for (int j = 0; j < cols; ++j) std::fill(acc + j * la, acc + j * la + j + 1, 0.0);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) centred[j] = x[i + static_cast<long>(j) * ldx] - means[j];
    for (int j = 0; j < cols; ++j) {
      const double cj = centred[j];
      double* row = acc + j * la;
      for (int l = 0; l <= j; ++l) row[l] += cj * centred[l];
    }
  }
  for (int j = 0; j < cols; ++j)
    for (int l = 0; l <= j; ++l) {
      sscp[j + static_cast<long>(l) * ldS] = acc[j * la + l];
      sscp[l + static_cast<long>(j) * ldS] = acc[j * la + l];
    }
}

// ---- Sequential Cholesky sweep ----------------------------------------------------------------

namespace {

SweepStatus Sweep(int k, const double* S, int ldS, double tol, double* R, int ldR, bool* kept,
                  double* leftover) {
  auto s = [&](int i, int j) { return S[i + static_cast<long>(j) * ldS]; };
  auto r = [&](int i, int j) -> double& { return R[i + static_cast<long>(j) * ldR]; };
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i) r(i, j) = 0.0;
  for (int j = 0; j < k; ++j) {
    double d = s(j, j);
    for (int i = 0; i < j; ++i) {
      if (!kept[i]) continue;
      double v = s(i, j);
      for (int l = 0; l < i; ++l)
        if (kept[l]) v -= r(l, i) * r(l, j);
      r(i, j) = v / r(i, i);
      d -= r(i, j) * r(i, j);
    }
    const double own = s(j, j);
    if (!std::isfinite(d) || !std::isfinite(own) || own < 0.0 || d < -tol * own)
      return SweepStatus::NotPositiveSemiDefinite;
    leftover[j] = d;
    kept[j] = d > tol * own;
    if (kept[j]) r(j, j) = std::sqrt(d);
    else
      for (int i = 0; i < j; ++i) r(i, j) = 0.0;
  }
  return SweepStatus::Ok;
}

}  // namespace

SweepStatus CholeskySweep(int k, const double* sscp, int ldS, double tol, double* R, int ldR,
                          bool* kept) {
  double leftover[kMaxCoef + 1];
  if (k > kMaxCoef + 1) return SweepStatus::NotPositiveSemiDefinite;
  return Sweep(k, sscp, ldS, tol, R, ldR, kept, leftover);
}

SweepStatus FitFromCrossProducts(int k, const double* sscp, int ldS, double tol,
                                 LeastSquaresFit& fit) {
  constexpr int ld = kMaxCoef;
  fit.numRegressors = k;
  fit.numKept = 0;
  fit.residualSS = 0.0;
  if (k < 0 || k >= kMaxCoef) return SweepStatus::NotPositiveSemiDefinite;

  // Sweep regressors and response together: the response column of R holds Qᵀy.
  bool kept[kMaxCoef];
  double leftover[kMaxCoef];
  const SweepStatus status = Sweep(k + 1, sscp, ldS, tol, fit.R, ld, kept, leftover);
  if (status != SweepStatus::Ok) return status;
  auto r = [&](int i, int j) { return fit.R[i + j * ld]; };

  for (int j = 0; j < k; ++j) {
    fit.kept[j] = kept[j];
    if (kept[j]) ++fit.numKept;
  }
  fit.residualSS = kept[k] ? leftover[k] : 0.0;

  // Coefficients by back substitution over the kept regressors. A dependent response leaves
  // its column of R as computed, which still gives the exact-fit coefficients.
  double qty[kMaxCoef];
  for (int i = 0; i < k; ++i) {
    if (!kept[i]) { qty[i] = 0.0; continue; }
    double v = sscp[i + static_cast<long>(k) * ldS];
    for (int l = 0; l < i; ++l)
      if (kept[l]) v -= r(l, i) * qty[l];
    qty[i] = v / r(i, i);
  }
  for (int j = k - 1; j >= 0; --j) {
    if (!kept[j]) { fit.beta[j] = 0.0; continue; }
    double v = qty[j];
    for (int l = j + 1; l < k; ++l)
      if (kept[l]) v -= r(j, l) * fit.beta[l];
    fit.beta[j] = v / r(j, j);
  }

  // R⁻¹ column by column (back substitution with column updates), then Cs = R⁻¹R⁻ᵀ as a sum of
  // outer products of the columns of R⁻¹; dependent regressors keep zero rows and columns.
  double* rinv = fit.Rinv;
  for (int j = 0; j < k; ++j) {
    double* x = rinv + j * ld;
    for (int i = 0; i < k; ++i) x[i] = 0.0;
    if (!kept[j]) continue;
    x[j] = 1.0;
    for (int l = j; l >= 0; --l) {
      if (!kept[l]) {
        x[l] = 0.0;
        continue;
      }
      x[l] /= r(l, l);
      const double xl = x[l];
      const double* rl = fit.R + l * ld;
      for (int i = 0; i < l; ++i) x[i] -= xl * rl[i];
    }
  }
  double* cs = fit.Cs;
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i) cs[i + j * ld] = 0.0;
  for (int l = 0; l < k; ++l) {
    const double* col = rinv + l * ld;
    for (int j = 0; j <= l; ++j) {
      const double cj = col[j];
      double* out = cs + j * ld;
      for (int i = 0; i <= j; ++i) out[i] += col[i] * cj;
    }
  }
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < j; ++i) cs[j + i * ld] = cs[i + j * ld];
  return SweepStatus::Ok;
}

void RefineWithCentredData(int rows, const double* zc, int ldz, LeastSquaresFit& fit) {
  const int k = fit.numRegressors;
  const double* yc = zc + static_cast<long>(k) * ldz;
  double r[kMaxObs];
  // Column by column, so that the rows vectorise; each residual still takes its terms in order.
  auto residuals = [&] {
    for (int i = 0; i < rows; ++i) r[i] = yc[i];
    for (int j = 0; j < k; ++j) {
      if (!fit.kept[j]) continue;
      const double* cj = zc + static_cast<long>(j) * ldz;
      const double b = fit.beta[j];
      for (int i = 0; i < rows; ++i) r[i] -= b * cj[i];
    }
  };
  if (rows > kMaxObs) return;
  residuals();
  double g[kMaxCoef];
  for (int j = 0; j < k; ++j) {
    double v = 0.0;
    if (fit.kept[j]) {
      const double* cj = zc + static_cast<long>(j) * ldz;
      for (int i = 0; i < rows; ++i) v += cj[i] * r[i];
    }
    g[j] = v;
  }
  for (int j = 0; j < k; ++j) {
    if (!fit.kept[j]) continue;
    double d = 0.0;
    for (int l = 0; l < k; ++l) d += fit.Cs[j + l * kMaxCoef] * g[l];
    fit.beta[j] += d;
  }
  if (fit.residualSS == 0.0) return;
  residuals();
  double sse = 0.0;
  for (int i = 0; i < rows; ++i) sse += r[i] * r[i];
  fit.residualSS = sse;
}

void RefineFactorWithCentredData(int rows, const double* zc, int ldz, LeastSquaresFit& fit) {
  constexpr int ld = kMaxCoef;
  const int k = fit.numRegressors;
  if (rows > kMaxObs || k < 1 || k >= kMaxCoef) return;
  int idx[kMaxCoef];
  int q = 0;
  for (int j = 0; j < k; ++j)
    if (fit.kept[j]) idx[q++] = j;
  if (q == 0) return;
  // W = Zc·R⁻¹ over the kept columns, a column at a time (R⁻¹ is upper triangular).
  double wcol[kMaxCoef * kMaxObs];
  for (int l = 0; l < q; ++l) {
    double* w = wcol + static_cast<long>(l) * kMaxObs;
    for (int i = 0; i < rows; ++i) w[i] = 0.0;
    for (int a = 0; a <= l; ++a) {
      const double ri = fit.Rinv[idx[a] + idx[l] * ld];
      const double* z = zc + static_cast<long>(idx[a]) * ldz;
      for (int i = 0; i < rows; ++i) w[i] += z[i] * ri;
    }
  }
  // G = WᵀW and its Cholesky factor R1 (upper, q × q). G is summed a row of W at a time: each
  // entry still takes its terms over the rows in order, while the entries of a column of G are
  // independent and vectorise.
  double r1[kMaxCoef * kMaxCoef];
  auto R1 = [&](int i, int j) -> double& { return r1[i + j * kMaxCoef]; };
  double wrow[kMaxObs * kMaxCoef];  // W by rows, leading dimension kMaxCoef
  for (int l = 0; l < q; ++l)
    for (int r = 0; r < rows; ++r) wrow[l + r * kMaxCoef] = wcol[r + static_cast<long>(l) * kMaxObs];
  for (int j = 0; j < q; ++j)
    for (int i = 0; i <= j; ++i) R1(i, j) = 0.0;
  for (int r = 0; r < rows; ++r) {
    const double* w = wrow + r * kMaxCoef;
    for (int j = 0; j < q; ++j) {
      const double wj = w[j];
      double* g = r1 + j * kMaxCoef;
      for (int i = 0; i <= j; ++i) g[i] += w[i] * wj;
    }
  }
  for (int j = 0; j < q; ++j) {
    for (int i = 0; i < j; ++i) {
      double v = R1(i, j);
      for (int l = 0; l < i; ++l) v -= R1(l, i) * R1(l, j);
      R1(i, j) = v / R1(i, i);
    }
    double d = R1(j, j);
    for (int l = 0; l < j; ++l) d -= R1(l, j) * R1(l, j);
    if (!(d > 0.0) || !std::isfinite(d)) return;
    R1(j, j) = std::sqrt(d);
  }
  // R := R1·R and R⁻¹ := R⁻¹·R1⁻¹ on the kept rows and columns (both upper triangular).
  double rOld[kMaxCoef * kMaxCoef], rinvOld[kMaxCoef * kMaxCoef], r1inv[kMaxCoef * kMaxCoef];
  for (int j = 0; j < q; ++j)
    for (int i = 0; i <= j; ++i) {
      rOld[i + j * kMaxCoef] = fit.R[idx[i] + idx[j] * ld];
      rinvOld[i + j * kMaxCoef] = fit.Rinv[idx[i] + idx[j] * ld];
    }
  for (int j = 0; j < q; ++j) {
    // Column j of R1⁻¹ by back substitution.
    double* x = r1inv + j * kMaxCoef;
    for (int i = 0; i < q; ++i) x[i] = 0.0;
    x[j] = 1.0;
    for (int l = j; l >= 0; --l) {
      x[l] /= R1(l, l);
      for (int i = 0; i < l; ++i) x[i] -= x[l] * R1(i, l);
    }
  }
  for (int j = 0; j < q; ++j)
    for (int i = 0; i <= j; ++i) {
      double r = 0.0, ri = 0.0;
      for (int l = i; l <= j; ++l) {
        r += R1(i, l) * rOld[l + j * kMaxCoef];
        ri += rinvOld[i + l * kMaxCoef] * r1inv[l + j * kMaxCoef];
      }
      fit.R[idx[i] + idx[j] * ld] = r;
      fit.Rinv[idx[i] + idx[j] * ld] = ri;
    }
  // Cs = R⁻¹R⁻ᵀ, as FitFromCrossProducts forms it.
  double* cs = fit.Cs;
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i) cs[i + j * ld] = 0.0;
  for (int l = 0; l < k; ++l) {
    const double* col = fit.Rinv + l * ld;
    for (int j = 0; j <= l; ++j) {
      const double cj = col[j];
      double* out = cs + j * ld;
      for (int i = 0; i <= j; ++i) out[i] += col[i] * cj;
    }
  }
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < j; ++i) cs[j + i * ld] = cs[i + j * ld];
}

// ---- Polynomial fit -----------------------------------------------------------------------------

double PolynomialFit(int n, const double* x, const double* y, int degree, double* coef) {
  // Modified Gram-Schmidt on the columns 1, x, x² (n × (degree + 1)), then back substitution.
  constexpr int kCols = 3;
  double q[kCols][kMaxObs];
  double rr[kCols][kCols] = {};
  double qty[kCols] = {};
  const int cols = degree + 1;
  for (int i = 0; i < n; ++i) {
    q[0][i] = 1.0;
    if (cols > 1) q[1][i] = x[i];
    if (cols > 2) q[2][i] = x[i] * x[i];
  }
  bool used[kCols] = {};
  double res[kMaxObs];
  for (int i = 0; i < n; ++i) res[i] = y[i];
  for (int j = 0; j < cols; ++j) {
    double own = 0.0;
    for (int i = 0; i < n; ++i) own += q[j][i] * q[j][i];
    for (int l = 0; l < j; ++l) {
      if (!used[l]) continue;
      double d = 0.0;
      for (int i = 0; i < n; ++i) d += q[l][i] * q[j][i];
      rr[l][j] = d;
      for (int i = 0; i < n; ++i) q[j][i] -= d * q[l][i];
    }
    double norm = 0.0;
    for (int i = 0; i < n; ++i) norm += q[j][i] * q[j][i];
    used[j] = norm > kFitTolerance * own && norm > 0.0;
    if (!used[j]) continue;
    norm = std::sqrt(norm);
    rr[j][j] = norm;
    for (int i = 0; i < n; ++i) q[j][i] /= norm;
    double d = 0.0;
    for (int i = 0; i < n; ++i) d += q[j][i] * res[i];
    qty[j] = d;
    for (int i = 0; i < n; ++i) res[i] -= d * q[j][i];
  }
  for (int j = cols - 1; j >= 0; --j) {
    if (!used[j]) { coef[j] = 0.0; continue; }
    double v = qty[j];
    for (int l = j + 1; l < cols; ++l) v -= rr[j][l] * coef[l];
    coef[j] = v / rr[j][j];
  }
  double sse = 0.0;
  for (int i = 0; i < n; ++i) {
    double f = coef[0];
    if (cols > 1) f += coef[1] * x[i];
    if (cols > 2) f += coef[2] * x[i] * x[i];
    sse += (y[i] - f) * (y[i] - f);
  }
  return sse;
}

// ---- Correlations ---------------------------------------------------------------------------------

void PearsonCorrelations(int rows, int v, const double* x, int ldx, double* r, int ldR) {
  double means[kMaxCoef];
  double sscp[kMaxCoef * kMaxCoef];
  CrossProducts(rows, v, x, ldx, means, sscp, kMaxCoef);
  for (int j = 0; j < v; ++j)
    for (int i = 0; i < v; ++i) {
      const double sii = sscp[i + i * kMaxCoef], sjj = sscp[j + j * kMaxCoef];
      double value = kNaN;
      if (sii > 0.0 && sjj > 0.0)
        value = i == j ? 1.0 : sscp[i + j * kMaxCoef] / std::sqrt(sii * sjj);
      r[i + static_cast<long>(j) * ldR] = value;
    }
}

void PartialCorrelations(int a, int c, const double* r, int ldR, double* p, int ldP) {
  auto rr = [&](int i, int j) { return r[i + static_cast<long>(j) * ldR]; };
  // Inverse of the control block (1 × 1 or 2 × 2).
  double inv[2][2] = {};
  if (c == 1) {
    inv[0][0] = 1.0 / rr(a, a);
  } else {
    const double det = rr(a, a) * rr(a + 1, a + 1) - rr(a, a + 1) * rr(a + 1, a);
    inv[0][0] = rr(a + 1, a + 1) / det;
    inv[1][1] = rr(a, a) / det;
    inv[0][1] = -rr(a, a + 1) / det;
    inv[1][0] = -rr(a + 1, a) / det;
  }
  double s[kMaxCoef * kMaxCoef];
  for (int j = 0; j < a; ++j)
    for (int i = 0; i < a; ++i) {
      double v = rr(i, j);
      for (int k = 0; k < c; ++k)
        for (int l = 0; l < c; ++l) v -= rr(i, a + k) * inv[k][l] * rr(a + l, j);
      s[i + j * kMaxCoef] = v;
    }
  for (int j = 0; j < a; ++j)
    for (int i = 0; i < a; ++i) {
      const double sii = s[i + i * kMaxCoef], sjj = s[j + j * kMaxCoef];
      double value = s[i + j * kMaxCoef] / std::sqrt(sii * sjj);
      if (i == j) value = (std::isfinite(value) && sii > 0.0) ? 1.0 : kNaN;
      p[i + static_cast<long>(j) * ldP] = value;
    }
}

// ---- Distribution functions -----------------------------------------------------------------------

double FUpperTail(double x, double d1, double d2) {
  if (!Usable(d1) || !Usable(d2) || std::isnan(x)) return kNaN;
  if (x <= 0.0) return 1.0;
  if (std::isinf(x)) return 0.0;
  return boost::math::cdf(boost::math::complement(boost::math::fisher_f_distribution<double, NoThrow>(d1, d2), x));
}

double StudentTUpperTail(double x, double df) {
  if (!Usable(df) || std::isnan(x)) return kNaN;
  if (std::isinf(x)) return x > 0 ? 0.0 : 1.0;
  return boost::math::cdf(boost::math::complement(boost::math::students_t_distribution<double, NoThrow>(df), x));
}

double StudentTCdf(double x, double df) {
  if (!Usable(df) || std::isnan(x)) return kNaN;
  if (std::isinf(x)) return x > 0 ? 1.0 : 0.0;
  return boost::math::cdf(boost::math::students_t_distribution<double, NoThrow>(df), x);
}

double StudentTInverse(double p, double df) {
  if (!Usable(df) || !(p > 0.0 && p < 1.0)) return kNaN;
  return boost::math::quantile(boost::math::students_t_distribution<double, NoThrow>(df), p);
}

double NormalInverse(double p) {
  if (!(p > 0.0 && p < 1.0)) return kNaN;
  return boost::math::quantile(boost::math::normal_distribution<double, NoThrow>(0.0, 1.0), p);
}

}  // namespace quenlib::kit
