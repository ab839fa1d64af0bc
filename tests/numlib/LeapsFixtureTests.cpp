// BESTSUBSET against best subsets frozen from R's leaps package (make_leaps_fixtures.R).
#include <gtest/gtest.h>

#include <cmath>

#include "LeapsCalls.h"

namespace {

using namespace search_test;

class AgainstLeaps : public ::testing::TestWithParam<const leaps_fixture::Case*> {};

// Row 1 of the result is not in the fixture, hence one model more and the offset r = k + 2. An
// indicator belongs to a model exactly when its t-value is not missing.
TEST_P(AgainstLeaps, SameSubsetsPerSizeInTheSameOrder) {
  const leaps_fixture::Case& f = *GetParam();
  const int rows = f.rows;
  Call c = FromLeaps(f);
  ASSERT_EQ(c.BestSubset(), 0);
  ASSERT_EQ(c.numModels, f.numModels + 1);
  double mean = 0.0, sst = 0.0;
  // The fixture gives only residual sums of squares, so the total is computed here. Column 3 is a
  // percentage: a residual sum of 20 out of 80 gives 75.
  for (int i = 0; i < rows; ++i) mean += f.y[i] / rows;
  for (int i = 0; i < rows; ++i) sst += (f.y[i] - mean) * (f.y[i] - mean);
  for (int k = 0; k < f.numModels; ++k) {
    const int r = k + 2;
    for (int j = 1; j <= f.numFree; ++j)
      ASSERT_EQ(c.T(r, j) != kMiss, f.members[k * f.numFree + j - 1] == 1)
          << "row " << r << " indicator " << j;
    EXPECT_NEAR(c.S(r, 3), 100.0 * (1.0 - f.rss[k] / sst), 1e-9) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AgainstLeaps,
                         ::testing::Values(&leaps_fixture::kPlain, &leaps_fixture::kForced,
                                           &leaps_fixture::kTrend, &leaps_fixture::kAllOfThem),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
