// FITMODEL on ill-conditioned designs: the powers x, x², ..., x⁵ of x = 0..20 as indicators.
// The references are computed here in quad precision (__float128) from the same data: centred and
// scaled columns and the inverse of their cross products, which in 113 bits leaves far more digits
// than the comparison needs. Standard errors, variances and the residual standard deviation must
// agree to 13 digits; the estimates, whose own condition is worse, to 12.5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "QuenlibCalls.h"

namespace numlib_test {
namespace {

using quad = __float128;

quad Sqrt(quad v) {
  if (v <= 0) return 0;
  quad r = std::sqrt(static_cast<double>(v));
  for (int i = 0; i < 3; ++i) r = (r + v / r) / 2;  // Newton's steps from the double root
  return r;
}

quad Abs(quad v) { return v < 0 ? -v : v; }

// Agreeing significant digits of a against the reference r (16 when equal).
double Digits(double a, quad r) {
  const quad diff = Abs(static_cast<quad>(a) - r);
  if (diff == 0) return 16;
  return -std::log10(static_cast<double>(diff / Abs(r)));
}

struct Reference {
  std::vector<quad> estimate, se;
  std::vector<std::vector<quad>> cov;  // constant first
  quad residualSd;
};

// Least squares of y on a constant and the columns of x (m rows), in quad precision.
Reference QuadFit(const std::vector<std::vector<double>>& x, const std::vector<double>& y) {
  const int k = static_cast<int>(x.size()), m = static_cast<int>(y.size());
  std::vector<quad> mean(k + 1, 0), scale(k + 1, 0);
  auto column = [&](int j, int i) -> quad { return j < k ? x[j][i] : y[i]; };
  for (int j = 0; j <= k; ++j) {
    for (int i = 0; i < m; ++i) mean[j] += column(j, i);
    mean[j] /= m;
    for (int i = 0; i < m; ++i) scale[j] += (column(j, i) - mean[j]) * (column(j, i) - mean[j]);
    scale[j] = Sqrt(scale[j]);
  }
  // Cross products of the centred, scaled columns; the last one is the response.
  std::vector<quad> a((k + 1) * (k + 1), 0);
  auto A = [&](int i, int j) -> quad& { return a[i + j * (k + 1)]; };
  for (int p = 0; p <= k; ++p)
    for (int q = 0; q <= k; ++q)
      for (int i = 0; i < m; ++i)
        A(p, q) += (column(p, i) - mean[p]) / scale[p] * ((column(q, i) - mean[q]) / scale[q]);
  // Inverse of the regressors' block by Gauss-Jordan (positive definite: no pivoting needed).
  std::vector<quad> inv(k * k, 0), work(k * k);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) work[i + j * k] = A(i, j);
  for (int i = 0; i < k; ++i) inv[i + i * k] = 1;
  for (int c = 0; c < k; ++c) {
    const quad pivot = work[c + c * k];
    for (int j = 0; j < k; ++j) work[c + j * k] /= pivot, inv[c + j * k] /= pivot;
    for (int r = 0; r < k; ++r) {
      if (r == c) continue;
      const quad f = work[r + c * k];
      for (int j = 0; j < k; ++j) work[r + j * k] -= f * work[c + j * k], inv[r + j * k] -= f * inv[c + j * k];
    }
  }
  std::vector<quad> beta(k, 0);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) beta[i] += inv[i + j * k] * A(j, k);
  quad sse = 0;
  for (int i = 0; i < m; ++i) {
    quad e = (column(k, i) - mean[k]) / scale[k];
    for (int j = 0; j < k; ++j) e -= beta[j] * (column(j, i) - mean[j]) / scale[j];
    sse += e * e;
  }
  const quad s2 = sse / (m - k - 1);  // standardised units
  Reference out;
  out.residualSd = Sqrt(s2) * scale[k];
  // Back to the units of the data: b_j = beta_j · s_y / s_j, the constant ȳ - Σ b_j x̄_j.
  quad constant = mean[k], constantVar = 1.0 / m;
  std::vector<quad> u(k);
  for (int j = 0; j < k; ++j) u[j] = mean[j] / scale[j];
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) constantVar += u[i] * inv[i + j * k] * u[j];
  out.estimate.push_back(0);
  out.se.push_back(Sqrt(s2 * constantVar) * scale[k]);
  for (int j = 0; j < k; ++j) {
    const quad b = beta[j] * scale[k] / scale[j];
    constant -= b * mean[j];
    out.estimate.push_back(b);
    out.se.push_back(Sqrt(s2 * inv[j + j * k]) * scale[k] / scale[j]);
  }
  out.estimate[0] = constant;
  // Covariances: slopes from the inverse, the constant's through ȳ - Σ b_j x̄_j.
  out.cov.assign(k + 1, std::vector<quad>(k + 1, 0));
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      out.cov[i + 1][j + 1] = s2 * inv[i + j * k] * scale[k] * scale[k] / (scale[i] * scale[j]);
  for (int j = 1; j <= k; ++j) {
    for (int i = 1; i <= k; ++i) out.cov[0][j] -= mean[i - 1] * out.cov[i][j];
    out.cov[j][0] = out.cov[0][j];
  }
  out.cov[0][0] = out.se[0] * out.se[0];
  return out;
}

// Yields with some curvature and a deterministic disturbance; the target year has x = 21.
struct Case {
  const char* name;
  double (*yield)(int x);
};

TEST(FitModelPrecision, DegreeFivePolynomialGivesThirteenDigits) {
  const Case cases[] = {
      {"cubic with noise", [](int x) { return 40.0 + 0.8 * x - 0.05 * x * x + 0.001 * x * x * x +
                                              0.7 * std::sin(1.7 * x); }},
      {"flat with noise", [](int x) { return 3.0 + 0.2 * std::cos(2.3 * x + 0.4); }},
      {"large level", [](int x) { return 5000.0 + 3.0 * x + 40.0 * std::sin(0.9 * x * x); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FitCall c;
    c.n = 22;
    c.numInd = 5;
    std::vector<std::vector<double>> x(5, std::vector<double>(21));
    std::vector<double> y(21);
    for (int i = 0; i < c.n; ++i) {
      c.years[i] = 2000 + i;
      double power = 1;
      for (int d = 1; d <= 5; ++d) {
        power *= i;
        c.X(i + 1, d) = power;
        if (i < 21) x[d - 1][i] = power;
      }
      c.y[i] = i < 21 ? k.yield(i) : kMiss;
      if (i < 21) y[i] = c.y[i];
    }
    c.Include({1, 2, 3, 4, 5});
    const int status = c.Run();
    ASSERT_TRUE(status == 0 || status == -3) << status;  // -3: the powers are collinear
    const Reference ref = QuadFit(x, y);
    for (int row = 1; row <= 6; ++row) {
      EXPECT_GE(Digits(c.Coef(row, 1), ref.estimate[row - 1]), 12.5) << "estimate " << row;
      EXPECT_GE(Digits(c.Coef(row, 2), ref.se[row - 1]), 13) << "standard error " << row;
      EXPECT_GE(Digits(c.VarCov(row, row), ref.se[row - 1] * ref.se[row - 1]), 13)
          << "variance " << row;
    }
    // Every covariance to 1e-13 of the product of the two standard errors.
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) {
        const quad scale = ref.se[i - 1] * ref.se[j - 1];
        EXPECT_LE(static_cast<double>(Abs(c.VarCov(i, j) - ref.cov[i - 1][j - 1]) / scale), 1e-13)
            << "covariance " << i << ", " << j;
      }
    EXPECT_GE(Digits(c.Stat(14), ref.residualSd), 13) << "residual standard deviation";
  }
}

}  // namespace
}  // namespace numlib_test
