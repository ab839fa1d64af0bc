// The matrix and vector classes: (column, row) addressing from 1, reads outside giving 0,
// resizing that keeps values, products, diagonal division and row distances.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "MatrixPrinting.h"
#include "platform/UMatrix.h"

namespace {


TEST(Matrix, AddressesColumnThenRowAndReadsZeroOutside) {
  TMatrix m(2, 3);  // 2 columns, 3 rows
  EXPECT_EQ(m.NrOfColumns(), 2);
  EXPECT_EQ(m.NrOfRows(), 3);
  m.SetVal(2, 3, 7.5);
  EXPECT_EQ(m.GetVal(2, 3), 7.5);
  EXPECT_EQ(m.GetVal(3, 2), 0.0);  // the transposed place is outside, not the value
  for (auto [c, r] : {std::pair{0, 1}, {1, 0}, {3, 1}, {1, 4}, {-1, -1}}) {
    EXPECT_EQ(m.GetVal(c, r), 0.0) << c << "," << r;
    EXPECT_THROW(m.SetVal(c, r, 1.0), std::out_of_range) << c << "," << r;
  }
  EXPECT_THROW(m.Resize(-1, 2), std::invalid_argument);
}

TEST(Matrix, ResizeKeepsTheRetainedPartAndZeroesTheRest) {
  TMatrix m = FromRows({{1, 2, 3}, {4, 5, 6}});
  m.Resize(2, 3);  // drops column 3, adds row 3
  EXPECT_EQ(m, FromRows({{1, 2}, {4, 5}, {0, 0}}));
  m.Resize(3, 3);  // the dropped column does not come back
  EXPECT_EQ(m, FromRows({{1, 2, 0}, {4, 5, 0}, {0, 0, 0}}));
  TMatrix copy = m;
  copy.SetVal(1, 1, 9.0);
  EXPECT_EQ(m.GetVal(1, 1), 1.0);  // copies are deep
  m.Fill(0.0);
  EXPECT_EQ(m, TMatrix(3, 3));

  TIntMatrix im(3, 1);
  im.SetVal(3, 1, 4);
  im.Resize(3, 2);
  EXPECT_EQ(im.GetVal(3, 1), 4);
  EXPECT_EQ(im.GetVal(3, 2), 0);
}

TEST(Vector, ResizeKeepsValuesAndReadsZeroOutside) {
  TVector v(2);
  v.SetVal(2, 3.5);
  v.Resize(4);
  EXPECT_EQ(v.NrOfElem(), 4);
  EXPECT_EQ(v.GetVal(2), 3.5);
  EXPECT_EQ(v.GetVal(4), 0.0);
  EXPECT_EQ(v.GetVal(0), 0.0);
  EXPECT_EQ(v.GetVal(5), 0.0);
  EXPECT_THROW(v.SetVal(5, 1.0), std::out_of_range);
  TIntVector iv(1);
  iv.SetVal(1, -3);
  iv.Resize(0);
  iv.Resize(1);
  EXPECT_EQ(iv.GetVal(1), 0);  // shrunk away, then back as 0
}

TEST(Matrix, MultiplyFollowsRowsTimesColumns) {
  // (3 rows x 2 columns) x (2 x 2): a wrong orientation would fail on the sizes or the values.
  const TMatrix a = FromRows({{1, 2}, {3, 4}, {5, 6}});
  const TMatrix b = FromRows({{1, 0}, {2, -1}});
  EXPECT_EQ(a.Multiply(b), FromRows({{5, -2}, {11, -4}, {17, -6}}));
  EXPECT_EQ(b.Multiply(b), FromRows({{1, 0}, {0, 1}}));
  EXPECT_THROW(b.Multiply(a), std::invalid_argument);
}

TEST(Matrix, DivideByDiagonalScalesColumns) {
  TMatrix m = FromRows({{2, 9}, {4, -3}});
  ASSERT_TRUE(m.DivideByDiagonal(FromRows({{2, 5}, {7, 3}})));
  EXPECT_EQ(m, FromRows({{1, 3}, {2, -1}}));
  // A zero on the diagonal or a wrong size leaves the matrix as it was.
  EXPECT_FALSE(m.DivideByDiagonal(FromRows({{1, 0}, {0, 0}})));
  EXPECT_FALSE(m.DivideByDiagonal(TMatrix(3, 3)));
  EXPECT_EQ(m, FromRows({{1, 3}, {2, -1}}));
}

TEST(Matrix, DistancesBetweenRows) {
  const TMatrix points = FromRows({{0, 0}, {3, 4}, {6, 8}});
  EXPECT_EQ(points.CalcDistMat(dmEuclid), FromRows({{0, 5, 10}, {5, 0, 5}, {10, 5, 0}}));
  EXPECT_EQ(points.CalcDistMat(dmEuclidSqr), FromRows({{0, 25, 100}, {25, 0, 25}, {100, 25, 0}}));
  EXPECT_EQ(TMatrix(2, 0).CalcDistMat(dmEuclid), TMatrix(0, 0));
  for (TDistMode mode : {dmJaccard, dmManhattan, dmDice, dmUserDef})
    EXPECT_THROW(points.CalcDistMat(mode), std::invalid_argument) << mode;
}

}  // namespace
