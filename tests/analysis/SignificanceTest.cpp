// The significance ladder: its values, stepping up and down, and the positions past its ends.
#include <gtest/gtest.h>

#include <stdexcept>

#include "analysis/USignificance.h"

TEST(Significance, LevelsHoldTheirValues) {
  const double values[] = {0.001, 0.005, 0.01, 0.025, 0.05, 0.1};
  for (int level = slEenDuizendste; level <= slEenTiende; ++level)
    EXPECT_DOUBLE_EQ(TSignificance::ToFloat(static_cast<TSignificanceLevel>(level)), values[level]);
}

TEST(Significance, SteppingFindsTheNeighbourOrLeavesTheLadder) {
  struct Case {
    double value;
    TSignificanceLevel next, prev;
  };
  const Case cases[] = {
      {0.05, slEenTiende, slEenVeertigste},                       // on a level: the neighbours
      {0.03, slVijfHonderdste, slEenVeertigste},                  // between two levels
      {0.1, TSignificance::PastLast, slVijfHonderdste},           // nothing above the top
      {0.001, slVijfDuizendste, TSignificance::BeforeFirst},      // nothing below the bottom
      {0.0, slEenDuizendste, TSignificance::BeforeFirst},
      {0.5, TSignificance::PastLast, slEenTiende},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TSignificance::GetNextLevel(c.value), c.next) << c.value;
    EXPECT_EQ(TSignificance::GetPrevLevel(c.value), c.prev) << c.value;
  }
}

TEST(Significance, PositionsOffTheLadderAreRefused) {
  for (auto level : {TSignificance::PastLast, TSignificance::BeforeFirst}) {
    try {
      TSignificance::ToFloat(level);
      FAIL() << "no error for " << level;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Request for unusual significance level - ignored");
    }
  }
}
