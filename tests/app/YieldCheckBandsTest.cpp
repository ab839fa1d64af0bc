// The yield check's trend and bands against R (make_yield_bands_reference.R), the fallbacks to
// the mean, and the statuses of TIMETREND that must not become bands.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <span>

#include "YieldBandsReference.h"
#include "app/UYieldCheckBands.h"
#include "platform/PlatformFolders.h"

namespace ref = yield_bands_reference;

namespace {

struct TSeries {
  TYearArray X;
  TYieldArray Yields;
  int n = 0;
};

// Observations as the page hands them over: x = year - 1965, the target year (last year + 5)
// as observation n with the missing yield.
TSeries Series(std::span<const double> aYears, std::span<const double> aYields) {
  TSeries s;
  s.X.Fill(MissingValue);
  s.Yields.Fill(MissingValue);
  s.n = static_cast<int>(aYears.size()) + 1;
  for (int k = 1; k < s.n; ++k) {
    s.X[k] = aYears[k - 1] - 1965;
    s.Yields[k] = aYields[k - 1];
  }
  s.X[s.n] = aYears.back() + 5 - 1965;
  return s;
}

struct TLibraryFolder {
  TLibraryFolder() { platform::SetProgramFolderForTesting(KORVANA_BIN_DIR); }
  ~TLibraryFolder() { platform::SetProgramFolderForTesting({}); }
};

}  // namespace

TEST(YieldCheckBands, TrendAndHalfWidthsMatchR) {
  TLibraryFolder folder;
  TYieldCheckBands bands;
  ASSERT_TRUE(bands.IsBound());
  struct Case {
    const char* name;
    std::span<const double> years, yields, fitted;
    bool useTrend;
    int trend;
    double w1, w5;
  };
  const Case cases[] = {
      {"demo yields: linear", ref::kDemoYears, ref::kDemoYields, ref::kDemoFitted, true, ref::kDemoTrend,
       ref::kDemoHalfWidth1, ref::kDemoHalfWidth5},
      {"first twelve demo years: no significant trend", ref::kDemoEarlyYears, ref::kDemoEarlyYields,
       ref::kDemoEarlyFitted, true, ref::kDemoEarlyTrend, ref::kDemoEarlyHalfWidth1, ref::kDemoEarlyHalfWidth5},
      {"trend box unticked: the mean", ref::kDemoNoTrendYears, ref::kDemoNoTrendYields, ref::kDemoNoTrendFitted,
       false, ref::kDemoNoTrendTrend, ref::kDemoNoTrendHalfWidth1, ref::kDemoNoTrendHalfWidth5},
      {"levelling yields with a gap: quadratic", ref::kCurvedYears, ref::kCurvedYields, ref::kCurvedFitted, true,
       ref::kCurvedTrend, ref::kCurvedHalfWidth1, ref::kCurvedHalfWidth5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TSeries s = Series(c.years, c.yields);
    const TYieldBands b = bands.Compute(s.X, s.Yields, s.n, c.useTrend);
    EXPECT_EQ(b.Trend, c.trend);
    EXPECT_TRUE(b.Notice.empty()) << b.Notice;
    ASSERT_EQ(b.Fitted.size(), c.fitted.size());
    for (std::size_t k = 0; k < c.fitted.size(); ++k) EXPECT_NEAR(b.Fitted[k], c.fitted[k], 1e-9) << k;
    // The t quantiles of the models' distributions are good to about 1e-7 of R's.
    EXPECT_NEAR(b.HalfWidth1, c.w1, 1e-6 * c.w1);
    EXPECT_NEAR(b.HalfWidth5, c.w5, 1e-6 * c.w5);
    // The data range holds every yield and the 1 % band, starting from 0 and 500.
    for (std::size_t k = 0; k < c.fitted.size(); ++k) {
      EXPECT_GE(b.Max, c.fitted[k] + c.w1 - 1e-5);
      EXPECT_LE(b.Min, c.fitted[k] - c.w1 + 1e-5);
    }
  }
}

TEST(YieldCheckBands, FewYearsAndEqualYieldsCollapseOntoTheMean) {
  TLibraryFolder folder;
  TYieldCheckBands bands;
  const double oneYear[] = {2010}, oneYield[] = {6.5};
  TSeries s = Series(oneYear, oneYield);  // n = 2: no call, no degrees of freedom
  TYieldBands b = bands.Compute(s.X, s.Yields, s.n, true);
  EXPECT_EQ(b.Trend, 0);
  EXPECT_DOUBLE_EQ(b.Fitted.at(0), 6.5);
  EXPECT_EQ(b.HalfWidth1, 0);
  EXPECT_EQ(b.HalfWidth5, 0);

  const double years[] = {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010};
  const double same[] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  s = Series(years, same);
  for (bool useTrend : {false, true}) {
    b = bands.Compute(s.X, s.Yields, s.n, useTrend);
    EXPECT_EQ(b.Trend, 0);
    EXPECT_DOUBLE_EQ(b.Spread, 0);
    EXPECT_DOUBLE_EQ(b.HalfWidth1, 0);
    for (double f : b.Fitted) EXPECT_DOUBLE_EQ(f, 5);
    EXPECT_TRUE(b.Notice.empty()) << b.Notice;  // a constant response is a warning with results
  }
}

namespace {

// Stand-ins for the library that answer a status, with fitted values the page must not use.
std::int32_t gStatus = 0, gChosen = 0;
void StatusTimeTrend(const std::int32_t*, const double*, const double*, const std::int32_t*, std::int32_t* aNumWindows,
                     double*, double*, double*, double*, double* aFitLin, double* aFitQuad, const std::int32_t*,
                     const double*, std::int32_t* aTestTrend, const double*, std::int32_t* aErrNums) {
  *aNumWindows = 1;
  for (int i = 0; i < 45; ++i) aFitLin[i] = aFitQuad[i] = 1e6;
  *aTestTrend = gChosen;
  aErrNums[0] = gStatus;
}

}  // namespace

TEST(YieldCheckBands, AStatusWithoutResultsShowsTheMeanAndSaysWhy) {
  const double years[] = {2001, 2002, 2003, 2004, 2005, 2006};
  const double yields[] = {4, 5, 6, 4, 5, 6};
  const TSeries s = Series(years, yields);
  TYieldCheckBands bands(&StatusTimeTrend);
  for (std::int32_t status : {1, 2, 3, 6}) {
    gStatus = status;
    gChosen = 1;
    const TYieldBands b = bands.Compute(s.X, s.Yields, s.n, true);
    EXPECT_EQ(b.Trend, 0) << status;
    for (double f : b.Fitted) EXPECT_DOUBLE_EQ(f, 5);
    EXPECT_NE(b.Notice.find(TYieldCheckBands::StatusText(status)), std::string::npos) << b.Notice;
    EXPECT_LT(b.Max, 100);  // nothing of the values the library did not compute
  }
  // A chosen trend whose fitted values are missing is not drawn either.
  gStatus = 0;
  gChosen = 2;
  auto missingFits = [](const std::int32_t* a, const double* b, const double* c, const std::int32_t* d, std::int32_t* e,
                        double* f, double* g, double* h, double* i, double* fitLin, double* fitQuad,
                        const std::int32_t* l, const double* m, std::int32_t* testTrend, const double* o,
                        std::int32_t* errNums) {
    StatusTimeTrend(a, b, c, d, e, f, g, h, i, fitLin, fitQuad, l, m, testTrend, o, errNums);
    fitQuad[2] = MissingValue;
  };
  TYieldCheckBands partial(+missingFits);
  EXPECT_EQ(partial.Compute(s.X, s.Yields, s.n, true).Trend, 0);
  // Without the library the mean is shown with a notice, never a call through a null pointer.
  TYieldCheckBands unbound(nullptr);
  const TYieldBands b = unbound.Compute(s.X, s.Yields, s.n, true);
  EXPECT_EQ(b.Trend, 0);
  EXPECT_FALSE(b.Notice.empty());
  EXPECT_TRUE(unbound.Compute(s.X, s.Yields, s.n, false).Notice.empty());
}
