/*
 * Does the arithmetic behind the matrix classes: products, scaling by a diagonal and distances
 * between rows, plus the throwing helpers their templates call. Element access counts from 1,
 * while direct access to FData counts from 0 as (row, column), hence the index shifts.
 */
#include "platform/UMatrix.h"

#include <atomic>
#include <cmath>

namespace matrix_detail {

void RaiseOutOfRange(const char* aWhat, long aColumn, long aRow) {
  throw std::out_of_range(std::string(aWhat) + ": element (" + std::to_string(aColumn) + ", " +
                          std::to_string(aRow) + ") lies outside the matrix");
}

void RaiseNegativeSize(const char* aWhat) {
  throw std::invalid_argument(std::string(aWhat) + ": negative size");
}

}  // namespace matrix_detail

TMatrix TMatrix::Multiply(const TMatrix& aRight) const {
  if (NrOfColumns() != aRight.NrOfRows())
    throw std::invalid_argument("Multiply: " + std::to_string(NrOfColumns()) +
                                " columns do not match " + std::to_string(aRight.NrOfRows()) +
                                " rows");
  TMatrix result(aRight.NrOfColumns(), NrOfRows());
  result.FData.noalias() = FData * aRight.FData;
  return result;
}

bool TMatrix::DivideByDiagonal(const TMatrix& aDiagonal) {
  const int columns = NrOfColumns();
  if (aDiagonal.NrOfColumns() != columns || aDiagonal.NrOfRows() != columns) return false;
  // All divisors are checked before the first division; with one combined loop, a 0 further on
  // would leave the earlier columns already scaled.
  for (int c = 1; c <= columns; ++c)
    if (aDiagonal.GetVal(c, c) == 0.0) return false;
  for (int c = 1; c <= columns; ++c) FData.col(c - 1) /= aDiagonal.GetVal(c, c);
  return true;
}

TMatrix TMatrix::CalcDistMat(TDistMode aMode) const {
  if (aMode != dmEuclid && aMode != dmEuclidSqr)
    throw std::invalid_argument("CalcDistMat: distance mode " + std::to_string(aMode) +
                                " is not supported");
  const int n = NrOfRows();
  TMatrix result(n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j < i; ++j) {
      // Rows (0, 0) and (3, 4) give 25 here, and 5 once dmEuclid takes the root.
      double sum = (FData.row(i - 1) - FData.row(j - 1)).squaredNorm();
      if (aMode == dmEuclid) sum = std::sqrt(sum);
      result.FData(i - 1, j - 1) = sum;
      result.FData(j - 1, i - 1) = sum;
    }
  }
  return result;
}

namespace {
// Atomic, so one thread may raise the flag while another polls it.
std::atomic<bool> gAbortFlag{false};
}

void SetMatrixAbortFlag(bool aRaised) { gAbortFlag = aRaised; }
bool MatrixAbortFlag() { return gAbortFlag; }
