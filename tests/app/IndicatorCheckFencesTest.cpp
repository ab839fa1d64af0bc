// Quartiles by the chart kit's rule and the fences beyond them, against a hand table with ties and
// with an even and an odd number of values; the sample taken from the matrix; the label figures.
#include <gtest/gtest.h>

#include "app/UIndicatorCheckFences.h"

TEST(IndicatorCheckFences, QuartilesAndFencesFollowTheRule) {
  struct Case {
    std::vector<double> values;
    double q1, median, q3;
    const char* why;
  };
  const Case cases[] = {
      {{8, 1, 7, 2, 6, 3, 5, 4}, 2.25, 4.5, 6.75, "1..8 unsorted: h = 2.25, 4.5, 6.75"},
      {{1, 2, 3}, 1, 2, 2, "j = 3 = N takes x_(N-1) for Q3"},
      {{7}, 7, 7, 7, "one value: all quartiles on it"},
      {{1, 2, 3, 4, 5}, 1.5, 3, 4.5, "odd count"},
      {{2, 2, 2, 5, 5, 9}, 2, 3.5, 6, "ties, even count: h = 1.75 between equal values"},
      {{3, 3, 3, 3}, 3, 3, 3, "all tied"},
      {{-4, -1, 0, 10}, -3.25, -0.5, 7.5, "negative values"},
  };
  for (const auto& c : cases) {
    const TQuartileFences q = TIndicatorCheckFences::Of(c.values);
    ASSERT_TRUE(q.Computed) << c.why;
    EXPECT_DOUBLE_EQ(q.Q1, c.q1) << c.why;
    EXPECT_DOUBLE_EQ(q.Median, c.median) << c.why;
    EXPECT_DOUBLE_EQ(q.Q3, c.q3) << c.why;
    const double iqr = c.q3 - c.q1;
    EXPECT_DOUBLE_EQ(q.IQR, iqr) << c.why;
    EXPECT_DOUBLE_EQ(q.InnerLow, c.q1 - 1.5 * iqr) << c.why;
    EXPECT_DOUBLE_EQ(q.InnerHigh, c.q3 + 1.5 * iqr) << c.why;
    EXPECT_DOUBLE_EQ(q.OuterLow, c.q1 - 3 * iqr) << c.why;
    EXPECT_DOUBLE_EQ(q.OuterHigh, c.q3 + 3 * iqr) << c.why;
  }
  const TQuartileFences eight = TIndicatorCheckFences::Of({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_DOUBLE_EQ(eight.InnerLow, -4.5);
  EXPECT_DOUBLE_EQ(eight.InnerHigh, 13.5);
  EXPECT_DOUBLE_EQ(eight.OuterLow, -11.25);
  EXPECT_DOUBLE_EQ(eight.OuterHigh, 20.25);
  const TQuartileFences none = TIndicatorCheckFences::Of({});
  EXPECT_FALSE(none.Computed);
  EXPECT_EQ(none.OuterHigh, 0);
}

TEST(IndicatorCheckFences, SampleStopsAtTheFirstMissingRowFromRowN) {
  TIndicatorMatrix m;
  m.Fill(MissingValue);
  // Column 2: rows 1..6 with a gap in row 3, a value in row 8 after the missing row 7.
  const double column[] = {10, 20, MissingValue, 40, 50, 60, MissingValue, 80};
  for (int r = 1; r <= 8; ++r) m(r, 2) = column[r - 1];
  EXPECT_EQ(TIndicatorCheckFences::Sample(m, 2, 5), (std::vector<double>{10, 20, 40, 50, 60}));
  EXPECT_EQ(TIndicatorCheckFences::Sample(m, 2, 8), (std::vector<double>{10, 20, 40, 50, 60, 80}));
  // Row n itself missing: the rows before it; values within 1 of the missing value count missing.
  m(5, 2) = MissingValue + 0.5;
  EXPECT_EQ(TIndicatorCheckFences::Sample(m, 2, 5), (std::vector<double>{10, 20, 40}));
  // No missing row up to row 45: every row.
  for (int r = 1; r <= 45; ++r) m(r, 3) = r;
  EXPECT_EQ(TIndicatorCheckFences::Sample(m, 3, 10).size(), 45u);

  // The range starts at the outer fences (Q1 40, Q3 50: 10 and 80) and widens by rows 1 to n.
  double lo = 0, hi = 0;
  const TQuartileFences fences = TIndicatorCheckFences::Of({40, 50, 60});
  TIndicatorCheckFences::DataRange(fences, m, 2, 2, lo, hi);
  EXPECT_DOUBLE_EQ(lo, 10);
  EXPECT_DOUBLE_EQ(hi, 80);
  m(1, 2) = -5;
  m(2, 2) = 95;
  TIndicatorCheckFences::DataRange(fences, m, 2, 2, lo, hi);
  EXPECT_DOUBLE_EQ(lo, -5);
  EXPECT_DOUBLE_EQ(hi, 95);
  // Without fences it starts from 500 and 0.
  TIndicatorCheckFences::DataRange(TQuartileFences{}, m, 3, 2, lo, hi);
  EXPECT_DOUBLE_EQ(lo, 1);
  EXPECT_DOUBLE_EQ(hi, 2);
}

TEST(IndicatorCheckFences, LabelFiguresAreWholeFrom100AndElseTwoDecimals) {
  EXPECT_EQ(TIndicatorCheckFences::LabelValue(150.456), "150");
  EXPECT_EQ(TIndicatorCheckFences::LabelValue(12.3456), "12.35");
  EXPECT_EQ(TIndicatorCheckFences::LabelValue(100), "100");
  EXPECT_EQ(TIndicatorCheckFences::LabelValue(99.999), "100");
  EXPECT_EQ(TIndicatorCheckFences::LabelValue(2.5), "2.5");
  EXPECT_EQ(TIndicatorCheckFences::LabelValue(-150.456), "-150.46");
}
