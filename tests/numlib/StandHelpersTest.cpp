// Standardisation and permutation helpers.
#include <gtest/gtest.h>

#include <vector>

#include "StandHelpers.h"

namespace quenlib {
namespace {

// Input column with its expected mean, standard deviation and scores.
struct StandCase {
  const char* why;
  std::vector<double> x;
  double mean, sd;
  std::vector<double> z;
};

TEST(StandHelpers, StandcolGivesMeanSampleSdAndScores) {
  const StandCase cases[] = {
      {"sample SD with divisor N - 1", {1, 2, 3}, 2, 1, {-1, 0, 1}},
      {"a single value has SD 0 and score 0", {5}, 5, 0, {0}},
      {"a constant column becomes zeros", {4, 4, 4}, 4, 0, {0, 0, 0}},
      // 4.2 · 3 / 3 is not 4.2 in doubles; the mean must still be exact.
      {"a constant non-representable value is still exactly constant", {4.2, 4.2, 4.2}, 4.2, 0,
       {0, 0, 0}},
  };
  for (const StandCase& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<double> z(c.x.size(), -1.0);
    // No case expects a mean of 0 or an SD of -1, so an output left unwritten is noticed.
    double mean = 0, sd = -1;
    STANDCOL(static_cast<int>(c.x.size()), c.x.data(), mean, sd, z.data());
    EXPECT_DOUBLE_EQ(mean, c.mean);
    // Compared exactly: for a constant column even a tiny rounding residue in the SD would fail.
    EXPECT_EQ(sd, c.sd);
    for (size_t i = 0; i < z.size(); ++i) EXPECT_DOUBLE_EQ(z[i], c.z[i]);
  }
}

TEST(StandHelpers, StandcolInPlaceAndStandobsWithZeroSd) {
  double x[] = {10, 20, 30, 40};
  double mean = 0, sd = 0;
  // Input and output are the same array, so the scores replace the data.
  STANDCOL(4, x, mean, sd, x);
  EXPECT_DOUBLE_EQ(mean, 25);
  EXPECT_NEAR(x[3], 15 / sd, 1e-15);
  double z = 4;
  // An SD of 0 only centres the value: 4 - 2 = 2, with no division.
  STANDOBS(z, 2.0, 0.0, z);
  EXPECT_EQ(z, 2);
  STANDOBS(7.0, 1.0, 2.0, z);
  EXPECT_EQ(z, 3);
}

TEST(StandHelpers, IpermuGathersAndScattersInverseToEachOther) {
  // The permutation is 1-based. Mode 1 gathers: slot 1 takes element 3, giving 30, 10, 20. Mode 2
  // scatters: element 1 goes to slot 3, giving 20, 30, 10.
  const std::int32_t perm[] = {3, 1, 2};
  std::int32_t work[3];
  std::int32_t gathered[] = {10, 20, 30};
  IPERMU(3, gathered, perm, 1, work);
  EXPECT_EQ(std::vector<std::int32_t>(gathered, gathered + 3), (std::vector<std::int32_t>{30, 10, 20}));
  std::int32_t scattered[] = {10, 20, 30};
  IPERMU(3, scattered, perm, 2, work);
  EXPECT_EQ(std::vector<std::int32_t>(scattered, scattered + 3), (std::vector<std::int32_t>{20, 30, 10}));
  // Scattering the gathered array with the same permutation restores the original order.
  IPERMU(3, gathered, perm, 2, work);
  EXPECT_EQ(std::vector<std::int32_t>(gathered, gathered + 3), (std::vector<std::int32_t>{10, 20, 30}));
}

}  // namespace
}  // namespace quenlib
