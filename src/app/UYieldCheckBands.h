#pragma once
// The yield check's trend and confidence bands, free of widgets: TIMETREND of the numerical
// library (loaded from the program folder and bound by its plain name) chooses no trend, a linear
// or a quadratic one by significance; the bands lie at t(n - 2) quantiles times the residual
// spread around it. Observation n is the target year and carries no yield.

#include <memory>
#include <string>
#include <vector>

#include "framework/UModelHelpers.h"
#include "platform/QuenlibApi.h"

namespace platform { class LibraryLoader; }

// What the chart of the yield check draws, for observations 1 .. n - 1 (index 0 .. n - 2).
struct TYieldBands {
  int Trend = 0;                 // 0 the mean, 1 linear, 2 quadratic
  std::vector<double> Fitted;    // the band centre per observation
  double Spread = 0;             // root mean square of the residuals (divisor: their number)
  double HalfWidth1 = 0;         // t(n - 2, 0.995) x spread: the 1 % band
  double HalfWidth5 = 0;         // t(n - 2, 0.975) x spread: the 5 % band
  double Min = 500, Max = 0;     // the data range: yields and the 1 % band, from 500 and 0
  std::string Notice;            // why the trend was not used, for an information message
};

class TYieldCheckBands {
 public:
  // Loads the library from the program folder; without it the trend stays unbound.
  TYieldCheckBands();
  // Uses aProc (nullptr: unbound).
  explicit TYieldCheckBands(quenlib::TTimeTrendProc aProc);
  ~TYieldCheckBands();
  TYieldCheckBands(const TYieldCheckBands&) = delete;
  TYieldCheckBands& operator=(const TYieldCheckBands&) = delete;

  bool IsBound() const { return FTimeTrend != nullptr; }

  // aX holds the x values (year - 1965; observation n the target year), aYields the yields
  // (observation n missing). With aUseTrend and n >= 3 TIMETREND chooses the trend (automatic up
  // to quadratic at 0.025, minimum window 4); otherwise, and when TIMETREND reports invalid input
  // or no usable fit, the centre is the mean of the yields, and Notice says why.
  TYieldBands Compute(const TYearArray& aX, const TYieldArray& aYields, int n, bool aUseTrend) const;

  // The text of a TIMETREND status.
  static std::string StatusText(int aStatus);

 private:
  std::unique_ptr<platform::LibraryLoader> FLibrary;
  quenlib::TTimeTrendProc FTimeTrend = nullptr;
};
