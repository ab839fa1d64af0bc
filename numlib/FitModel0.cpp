// The mean-only model: see FitModel0.h.
#include "FitModel0.h"

#include <cmath>
#include <initializer_list>

#include "NumKit.h"
#include "StandHelpers.h"

namespace quenlib {

namespace {
constexpr double kLimitQuantile = 0.975;
}

// The model has one parameter, so m = N - 1 fitting observations leave m - 1 degrees of freedom.
// Row N is only predicted, and its Y is never read.
void FITMODEL0(const std::int32_t& N, const double* Y, const std::int32_t& NESTI,
               const double& S2FULL, double* STATS, double* COEF, const std::int32_t& LDCOEF,
               double* VCOV, const std::int32_t& /*LDVCOV*/, double* CASES,
               const std::int32_t& LDOBS, double* LIMITS, const double& MISSING) {
  using kit::OrMissing;
  double z[kMaxObs];
  double col4[kMaxObs];
  const int n = N;
  const int m = n - 1;
  auto stat = [&](int slot, double v) { STATS[slot - 1] = OrMissing(v, MISSING); };
  auto coef = [&](int col, double v) { COEF[(col - 1) * LDCOEF] = OrMissing(v, MISSING); };
  auto cs = [&](int row, int col, double v) {
    CASES[(row - 1) + (col - 1) * LDOBS] = OrMissing(v, MISSING);
  };
  auto limit = [&](int entry, double v) { LIMITS[entry - 1] = OrMissing(v, MISSING); };

  double mean = 0.0, sy = 0.0;
  STANDCOL(m, Y, mean, sy, z);
  // Recovers the corrected sum of squares from the standard deviation: sy = 2 with m = 5 gives 16.
  const double sst = (m - 1) * sy * sy;
  const double se = sy / std::sqrt(static_cast<double>(m));
  const double t = mean / se;

  coef(1, mean);
  coef(2, se);
  coef(3, t);
  coef(4, m >= 2 ? 2.0 * kit::StudentTUpperTail(std::fabs(t), m - 1) : MISSING);
  coef(5, MISSING);
  VCOV[0] = OrMissing(sy * sy / m, MISSING);

  // With a constant alone, each observation has leverage 1/m, the target year included.
  const double h = 1.0 / m;
  double press = 0.0;
  for (int i = 1; i <= n; ++i) {
    cs(i, 1, mean);
    cs(i, 3, h);
    if (i == n) {
      for (int c : {2, 4, 5, 6, 7, 8}) cs(i, c, MISSING);
      continue;
    }
    const double e = Y[i - 1] - mean;
    cs(i, 2, e);
    cs(i, 4, e / (sy * std::sqrt(1.0 - h)));
    bool deleted = false;
    if (m >= 3) {
      // Deletes observation i without refitting. For yields 1, 2, 6 the mean is 3 and sst 14;
      // dropping the 6 gives (14 - 9 / (2/3)) / 1 = 0.5, the variance of 1 and 2. One degree of
      // freedom goes with the observation, hence m >= 3.
      const double s2i = (sst - e * e / (1.0 - h)) / (m - 2);
      cs(i, 8, s2i);
      cs(i, 5, e / std::sqrt(s2i * (1.0 - h)));
      deleted = std::isfinite(s2i);
    } else {
      cs(i, 5, MISSING);
      cs(i, 8, MISSING);
    }
    // The change of the prediction is reported only beside the deleted mean square.
    cs(i, 6, deleted ? h * e / (1.0 - h) : MISSING);
    // The expected normal quantile for rank i, not for year i; it pairs with the sorted residuals
    // in column 9.
    cs(i, 7, kit::NormalInverse((i - 0.375) / (m + 0.25)));
    press += (e / (1.0 - h)) * (e / (1.0 - h));
    col4[i - 1] = CASES[(i - 1) + 3 * LDOBS];
  }
  kit::SortDoubles(m, col4, col4);
  for (int i = 1; i <= m; ++i) cs(i, 9, col4[i - 1]);

  const bool s2fullGiven = !(S2FULL == 0.0 || kit::IsMissing(S2FULL, MISSING));
  stat(1, 0.0);
  stat(2, m - 1);
  stat(3, m - 1);
  stat(15, m - 1);
  stat(4, 0.0);
  stat(5, sst);
  stat(6, sst);
  stat(7, MISSING);
  stat(8, sy * sy);
  stat(9, MISSING);
  stat(10, MISSING);
  stat(11, 0.0);
  stat(12, 0.0);
  // Mallows Cp with one parameter: sst = 40, S2FULL = 4 and m = 12 give 10 - 10 = 0.
  stat(13, s2fullGiven ? sst / S2FULL - (m - 2) : MISSING);
  stat(14, sy);
  stat(16, std::sqrt(press / m));
  stat(17, mean);
  const bool haveSe = std::isfinite(sy) && !kit::IsMissing(CASES[(n - 1) + 2 * LDOBS], MISSING);
  stat(18, haveSe ? std::sqrt(1.0 / m) * sy : MISSING);
  // The added 1 is the new observation's own error, on top of the mean's 1/m.
  stat(19, haveSe ? std::sqrt(1.0 + 1.0 / m) * sy : MISSING);
  stat(20, MISSING);

  const double slot8 = STATS[7];
  for (int e : {1, 7, 8, 9, 10}) limit(e, MISSING);
  limit(3, 2.0 / m);
  limit(6, 2.0 * std::sqrt(static_cast<double>(NESTI) / m) * std::sqrt(slot8 / m));
  if (m >= 2) {
    const double tq = kit::StudentTInverse(kLimitQuantile, m - 1);
    limit(4, tq);
    limit(2, std::sqrt(slot8) * tq);
  }
  // Uses m - 2 degrees of freedom to match the deleted residuals of column 5; with m of 2 or less
  // the caller's value stays.
  if (m > 2) limit(5, kit::StudentTInverse(kLimitQuantile, m - 2));
}

}  // namespace quenlib
