#include "models/UDistributions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kEps = 1e-8;
constexpr int kGammaFractionSteps = 99;
constexpr int kBetaFractionSteps = 100;
// The series of P(a, x) converges for x < a + 1, but for huge a (or a = inf) it would crawl or
// never meet its stop rule.
constexpr int kGammaSeriesSteps = 1000000;
// A bracket grows by half its width per step: beyond 2000 steps it has passed the largest double.
constexpr int kWidenSteps = 2000;
// Halving a bracket of doubles reaches adjacent values long before this.
constexpr int kBisectionSteps = 3000;

bool IsProbability(double p) { return p > 0.0 && p < 1.0; }  // false for NaN too

// The largest double in place of an infinite end, the nearest answer a double can give.
double Finite(double x) { return std::isinf(x) ? std::copysign(DBL_MAX, x) : x; }

// Continued fraction of the upper incomplete gamma function (two-term recurrence, renormalised).
double GammaFraction(double a, double x) {
  double a0 = 1.0, a1 = x, b0 = 0.0, b1 = 1.0, f = 1.0;
  double estimate = 0.0, previous = 0.0;
  for (int n = 1; n <= kGammaFractionSteps; ++n) {
    const double ana = n - a;
    a0 = (a1 + a0 * ana) * f;
    b0 = (b1 + b0 * ana) * f;
    const double anf = n * f;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    if (a1 != 0.0) {
      f = 1.0 / a1;
      estimate = b1 * f;
      if (std::fabs((estimate - previous) / estimate) < kEps) break;
      previous = estimate;
    }
  }
  return estimate;
}

// Continued fraction of the incomplete beta function (even/odd recurrence, renormalised).
double BetaFraction(double a, double b, double x) {
  const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
  double am = 1.0, bm = 1.0, az = 1.0, bz = 1.0 - qab * x / qap;
  for (int m = 1; m <= kBetaFractionSteps; ++m) {
    const double em = m, tem = em + em;
    double d = em * (b - em) * x / ((qam + tem) * (a + tem));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1.0;
    if (std::fabs(az - aold) < kEps * std::fabs(az)) break;
  }
  return az;
}

// Bisects [lo, hi] until cdf at the midpoint is close to p (by `close`); stops as well when the
// bracket cannot shrink any more and answers the midpoint reached.
template <class Cdf, class Close>
double Bisect(double lo, double hi, double p, Cdf cdf, Close close) {
  double m = 0.5 * (lo + hi);
  for (int step = 0; step < kBisectionSteps; ++step) {
    m = 0.5 * (lo + hi);
    const double fm = cdf(m);
    if (close(fm) || m <= lo || m >= hi) break;
    if (fm > p)
      hi = m;
    else
      lo = m;
  }
  return Finite(m);
}

}  // namespace

double LnGamma(double x) {
  if (x <= 0.0) return 0.0;
  static constexpr double kCoefficients[6] = {76.18009173,  -86.50532033,   24.01409822,
                                              -1.231739516, 0.00120858003, -0.00000536382};
  double s = 1.0;
  for (int i = 0; i < 6; ++i) s += kCoefficients[i] / (x + i);
  return (x - 0.5) * std::log(x + 4.5) - (x + 4.5) + std::log(2.5066282746310007 * s);
}

namespace {
// exp(a ln x - x - ln Gamma(a)), the factor before the series and the fraction.
double GammaPrefactor(double a, double x) { return std::exp(a * std::log(x) - x - LnGamma(a)); }
}  // namespace

double IncompleteGamma(double a, double x) {
  if (a <= 0.0 || x <= 0.0) return 0.0;
  const double g = GammaPrefactor(a, x);
  if (x < a + 1.0) {
    double term = 1.0 / a, sum = term, ap = a;
    for (int n = 1; n < kGammaSeriesSteps; ++n) {
      ap += 1.0;
      term *= x / ap;
      sum += term;
      if (std::fabs(term) <= std::fabs(sum) * kEps) break;
    }
    return g * sum;
  }
  return 1.0 - g * GammaFraction(a, x);
}

double NormalCdf(double x) {
  const double y = 0.5 * x * x;
  // In the far lower tail 1 - P(1/2, y) would cancel to 0 (and then no quantile below about 1e-8
  // could be found): there the fraction gives the upper part 1 - P itself.
  if (x <= 0.0 && y >= 1.5) return 0.5 * GammaPrefactor(0.5, y) * GammaFraction(0.5, y);
  const double p = IncompleteGamma(0.5, y);
  return x > 0.0 ? 0.5 * (1.0 + p) : 0.5 * (1.0 - p);
}

double NormalQuantileStart(double p) {
  if (!IsProbability(p)) return 0.0;
  const double q = std::min(p, 1.0 - p);
  const double t = std::sqrt(-2.0 * std::log(q));
  const double z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                           (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
  return p >= 0.5 ? z : -z;
}

double NormalQuantile(double p) {
  if (!IsProbability(p)) return 0.0;
  const double z0 = NormalQuantileStart(p);
  const double d = std::max(std::fabs(z0), 0.1);
  // Below about 1e-8 the relative tolerance is out of reach of Phi's precision: the bisection
  // then ends where the bracket cannot shrink.
  return Bisect(z0 - 0.1 * d, z0 + 0.1 * d, p, NormalCdf,
                [p](double f) { return std::fabs(f - p) / p < kEps; });
}

double IncompleteBeta(double a, double b, double x) {
  if (x < 0.0) return 0.0;
  if (x > 1.0) return 1.0;
  const double bt = (x == 0.0 || x == 1.0)
                        ? 0.0
                        : std::exp(LnGamma(a + b) - LnGamma(a) - LnGamma(b) + a * std::log(x) +
                                   b * std::log(1.0 - x));
  if (x < (a + 1.0) / (a + b + 2.0)) return bt * BetaFraction(a, b, x) / a;
  return 1.0 - bt * BetaFraction(b, a, 1.0 - x) / b;
}

double StudentTCdf(int df, double t) {
  const double n = df;
  const double half = 0.5 * IncompleteBeta(0.5 * n, 0.5, n / (n + t * t));
  return t <= 0.0 ? half : 1.0 - half;
}

double StudentTQuantileStart(int df, double p) {
  if (!IsProbability(p) || df <= 0) return 0.0;
  const double z = NormalQuantile(std::max(p, 1.0 - p));
  const double n = df, n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  const double z2 = z * z, z4 = z2 * z2, z6 = z4 * z2, z8 = z4 * z4;
  const double t = z *
                   ((92160.0 * n4 + 23040.0 * n3 + 2880.0 * n2 - 3600.0 * n - 945.0) +
                    z2 * (23040.0 * n3 + 15360.0 * n2 + 4080.0 * n - 1920.0) +
                    z4 * (4800.0 * n2 + 4560.0 * n + 1482.0) + z6 * (720.0 * n + 776.0) +
                    79.0 * z8) /
                   (92160.0 * n4);
  return p >= 0.5 ? t : -t;
}

double StudentTQuantile(int df, double p) {
  if (!IsProbability(p) || df < 1) return 0.0;
  auto cdf = [df](double t) { return StudentTCdf(df, t); };
  const double t0 = StudentTQuantileStart(df, p);
  const double d = std::max(std::fabs(t0), 0.1);
  double lo = t0 - 0.1 * d, hi = t0 + 0.1 * d;
  double loBefore = lo, hiBefore = hi;
  bool lowered = false, raised = false;
  for (int step = 0; step < kWidenSteps; ++step) {
    const double fLo = cdf(lo), fHi = cdf(hi);
    if (fLo < p && p < fHi) break;
    if (fLo >= p) {
      loBefore = lo;
      lo -= std::fabs(hi - lo) / 2.0;
      lowered = true;
    }
    if (fHi <= p) {
      hiBefore = hi;
      hi += std::fabs(hi - lo) / 2.0;
      raised = true;
    }
  }
  // The end's last position before a move already lay on the other side of p.
  if (lowered) hi = loBefore;
  if (raised) lo = hiBefore;
  return Bisect(lo, hi, p, cdf, [p](double f) { return std::fabs(f - p) < kEps; });
}
