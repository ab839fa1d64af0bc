/*
 * Finds a centre line for a series of yields and lays two bands of constant width around it. The
 * trend procedure is bound once, at construction, and Compute also runs without it. Compute tries
 * a trend first, falls back to the mean yield when none was taken, and derives spread, half-widths
 * and data range from that centre. Results and notice travel in the returned TYieldBands; nothing
 * is kept between calls.
 */
#include "app/UYieldCheckBands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "models/UDistributions.h"
#include "platform/LibraryLoader.h"
#include "platform/PlatformFolders.h"

namespace {

// Status 5 demands a minimum window greater than 3, so 4 is the smallest one accepted.
constexpr std::int32_t kMinWindowSize = 4;
constexpr std::int32_t kAutoUpToQuadratic = 4;
constexpr double kTrendSignificance = 0.025;

bool IsMissing(double aValue) { return aValue == MissingValue || !std::isfinite(aValue); }

}  // namespace

TYieldCheckBands::TYieldCheckBands() : FLibrary(std::make_unique<platform::LibraryLoader>()) {
  // A failed load leaves FTimeTrend null, which Compute answers with the mean and a notice.
  if (!FLibrary->Load(platform::ProgramFolder() / quenlib::kLibraryFileName)) return;
  FTimeTrend = reinterpret_cast<quenlib::TTimeTrendProc>(FLibrary->Symbol("TIMETREND"));
}

TYieldCheckBands::TYieldCheckBands(quenlib::TTimeTrendProc aProc) : FTimeTrend(aProc) {}

TYieldCheckBands::~TYieldCheckBands() = default;

std::string TYieldCheckBands::StatusText(int aStatus) {
  switch (aStatus) {
    case 1: return "array dimensions (n) not correctly specified, nothing returned";
    case 2: return "data (y,year,x) contains one or more missing values, nothing returned";
    case 3: return "year is not increasing, nothing returned";
    case 4: return "the number of observations must be greater than 1, nothing is returned";
    case 5: return "the minwindow must be greater than 3, nothing is returned";
    case 6: return "usertrend must be in [0,1] and userlevel must be in (0,1), nothing is returned";
    case -1: return "response is constant; plin and pquad are missing, fit1=constant, fit2=constant";
    case -2: return "a perfect fit was obtained with a linear model; plin and pquad are missing, fit1=linear, fit2=linear";
    case -3: return "a perfect fit was obtained with a quadratic model: pquad is missing, fit1=linear, fit2=quadratic";
    default: return "unknown error";
  }
}

TYieldBands TYieldCheckBands::Compute(const TYearArray& aX, const TYieldArray& aYields, int n,
                                      bool aUseTrend) const {
  TYieldBands bands;
  // With n outside 1 .. kMaxYears the bands go back as constructed: Fitted empty, Min 500, Max 0.
  if (n < 1 || n > kMaxYears) return bands;
  const int m = n - 1;  // observations with a yield
  std::vector<double> trend(static_cast<std::size_t>(m), 0.0);

  if (aUseTrend && n >= 3) {
    if (!FTimeTrend) {
      bands.Notice = "The time trend is not shown: the numerical library is not available.";
    } else {
      const std::int32_t numObs = n, minWindow = kMinWindowSize, userTrend = kAutoUpToQuadratic;
      const double significance = kTrendSignificance, missing = MissingValue;
      std::int32_t numWindows = 0, testTrend = 0;
      TYieldArray startYears, endYears, pLin, pQuad, fitLin, fitQuad;
      TFixedArray<std::int32_t, kMaxYears> errNums;
      FTimeTrend(&numObs, aYields.data(), aX.data(), &minWindow, &numWindows, startYears.data(),
                 endYears.data(), pLin.data(), pQuad.data(), fitLin.data(), fitQuad.data(),
                 &userTrend, &significance, &testTrend, &missing, errNums.data());
      // testTrend picks the fit: 1 linear, 2 quadratic. 0 is a valid answer too, without a fit to
      // check and without a notice.
      const TYieldArray* fitted = testTrend == 1 ? &fitLin : testTrend == 2 ? &fitQuad : nullptr;
      bool usable = !quenlib::IsRejected(errNums[1]) && testTrend >= 0 && testTrend <= 2;
      for (int k = 1; usable && fitted && k <= m; ++k) usable = !IsMissing((*fitted)[k]);
      if (!usable) {
        const int status = errNums[1];
        bands.Notice = "The time trend is not shown: " +
                       (status > 0 ? StatusText(status) : std::string("the library returned no fitted values")) +
                       ". The bands lie around the mean yield.";
      } else if (fitted) {
        bands.Trend = testTrend;
        for (int k = 1; k <= m; ++k) trend[k - 1] = (*fitted)[k];
      }
    }
  }

  // Trend is still 0 when no trend was asked for, n is below 3, the library is unbound, the fit
  // was unusable or no trend was chosen.
  if (bands.Trend == 0) {
    double sum = 0;
    int count = 0;
    for (int k = 1; k <= m; ++k)
      if (!IsMissing(aYields[k])) {
        sum += aYields[k];
        ++count;
      }
    const double mean = count > 0 ? sum / count : 0;
    std::fill(trend.begin(), trend.end(), mean);
  }
  bands.Fitted = trend;

  double sumSq = 0;
  int count = 0;
  for (int k = 1; k <= m; ++k)
    if (!IsMissing(aYields[k])) {
      const double r = aYields[k] - trend[k - 1];
      sumSq += r * r;
      ++count;
    }
  // Yields 4, 6 and 8 with n = 4 and no trend: mean 6, squares sum to 8, spread sqrt(8 / 3) =
  // 1.63; the 5 % half-width is t(2, 0.975) = 4.30 times that, about 7.03.
  bands.Spread = count > 0 ? std::sqrt(sumSq / count) : 0;
  bands.HalfWidth1 = StudentTQuantile(n - 2, 0.995) * bands.Spread;
  bands.HalfWidth5 = StudentTQuantile(n - 2, 0.975) * bands.Spread;

  for (int k = 1; k <= m; ++k) {
    if (IsMissing(aYields[k])) continue;
    // The 5 % band lies inside the 1 % band, so it cannot widen the range.
    for (double v : {aYields[k], trend[k - 1] + bands.HalfWidth1, trend[k - 1] - bands.HalfWidth1}) {
      bands.Max = std::max(bands.Max, v);
      bands.Min = std::min(bands.Min, v);
    }
  }
  return bands;
}
