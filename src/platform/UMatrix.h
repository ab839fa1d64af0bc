#pragma once
// Dense matrices and vectors for the scenario analysis and its graphs. An element of a matrix is
// addressed (column, row), both counted from 1; in a data matrix the rows are the objects (years)
// and the columns the variables. Vector elements count from 1. Reading outside the bounds gives 0
// (callers read past the ends on purpose); writing outside raises std::out_of_range, so a wrong
// index never lands in a neighbour's memory. Copies are deep.

#include <Eigen/Core>
#include <stdexcept>
#include <string>

// Distance between two rows of a data matrix, in the platform's ordinal order. Only the
// Euclidean and squared-Euclidean distances are provided; the other modes are refused.
enum TDistMode { dmJaccard, dmManhattan, dmEuclid, dmEuclidSqr, dmDice, dmUserDef };

namespace matrix_detail {
[[noreturn]] void RaiseOutOfRange(const char* aWhat, long aColumn, long aRow);
[[noreturn]] void RaiseNegativeSize(const char* aWhat);
}  // namespace matrix_detail

// Storage and addressing shared by TMatrix and TIntMatrix.
template <class T>
class TMatrixOf {
 public:
  TMatrixOf() = default;
  TMatrixOf(int aNrColumns, int aNrRows) { Resize(aNrColumns, aNrRows); }

  int NrOfColumns() const { return static_cast<int>(FData.cols()); }
  int NrOfRows() const { return static_cast<int>(FData.rows()); }

  // New size; the values of the retained part stay, new elements are 0.
  void Resize(int aNrColumns, int aNrRows) {
    if (aNrColumns < 0 || aNrRows < 0) matrix_detail::RaiseNegativeSize("Resize");
    FData.conservativeResizeLike(TStorage::Zero(aNrRows, aNrColumns));
  }
  // 0 outside the matrix.
  T GetVal(int aColumn, int aRow) const {
    return Inside(aColumn, aRow) ? FData(aRow - 1, aColumn - 1) : T(0);
  }
  void SetVal(int aColumn, int aRow, T aValue) {
    if (!Inside(aColumn, aRow)) matrix_detail::RaiseOutOfRange("SetVal", aColumn, aRow);
    FData(aRow - 1, aColumn - 1) = aValue;
  }
  void Fill(T aValue) { FData.setConstant(aValue); }

  bool operator==(const TMatrixOf& aOther) const {
    return FData.rows() == aOther.FData.rows() && FData.cols() == aOther.FData.cols() &&
           FData == aOther.FData;
  }

 protected:
  using TStorage = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>;  // rows x columns
  bool Inside(int aColumn, int aRow) const {
    return aColumn >= 1 && aRow >= 1 && aColumn <= FData.cols() && aRow <= FData.rows();
  }
  TStorage FData;
};

// Storage and addressing shared by TVector and TIntVector.
template <class T>
class TVectorOf {
 public:
  TVectorOf() = default;
  explicit TVectorOf(int aNrElem) { Resize(aNrElem); }

  int NrOfElem() const { return static_cast<int>(FData.size()); }
  // New length; retained values stay, new elements are 0.
  void Resize(int aNrElem) {
    if (aNrElem < 0) matrix_detail::RaiseNegativeSize("Resize");
    FData.conservativeResizeLike(TStorage::Zero(aNrElem));
  }
  // 0 outside the vector.
  T GetVal(int aIndex) const {
    return aIndex >= 1 && aIndex <= FData.size() ? FData(aIndex - 1) : T(0);
  }
  void SetVal(int aIndex, T aValue) {
    if (aIndex < 1 || aIndex > FData.size()) matrix_detail::RaiseOutOfRange("SetVal", aIndex, 1);
    FData(aIndex - 1) = aValue;
  }
  void Fill(T aValue) { FData.setConstant(aValue); }

  bool operator==(const TVectorOf& aOther) const {
    return FData.size() == aOther.FData.size() && FData == aOther.FData;
  }

 protected:
  using TStorage = Eigen::Matrix<T, Eigen::Dynamic, 1>;
  TStorage FData;
};

class TMatrix : public TMatrixOf<double> {
 public:
  using TMatrixOf::TMatrixOf;

  // The product this x aRight (rows of this by columns of aRight); the columns of this must
  // match the rows of aRight, else std::invalid_argument.
  TMatrix Multiply(const TMatrix& aRight) const;
  // Multiplies by the inverse of the diagonal of the square matrix aDiagonal: column c is divided
  // by aDiagonal(c, c). False, and the matrix unchanged, when aDiagonal has not as many columns
  // and rows as this matrix has columns, or one of those diagonal elements is 0.
  bool DivideByDiagonal(const TMatrix& aDiagonal);
  // The NrOfRows x NrOfRows matrix of distances between the rows, over all columns; 0 on the
  // diagonal. Modes other than dmEuclid and dmEuclidSqr raise std::invalid_argument.
  TMatrix CalcDistMat(TDistMode aMode) const;
};

class TIntMatrix : public TMatrixOf<int> {
 public:
  using TMatrixOf::TMatrixOf;
};

class TVector : public TVectorOf<double> {
 public:
  using TVectorOf::TVectorOf;
};

class TIntVector : public TVectorOf<int> {
 public:
  using TVectorOf::TVectorOf;
};

// The platform's abort flag for long matrix computations (the cluster analysis looks at it
// between merges and gives up when it is raised). Whoever raises it lowers it again.
void SetMatrixAbortFlag(bool aRaised);
bool MatrixAbortFlag();
