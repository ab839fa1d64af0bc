#pragma once
// Test helpers for the matrix and vector classes: matrices written row by row, and readable
// failure messages with rows on separate lines.
#include <initializer_list>
#include <ostream>

#include "platform/UMatrix.h"

template <class T>
void PrintTo(const TMatrixOf<T>& aMatrix, std::ostream* aOut) {
  *aOut << aMatrix.NrOfColumns() << " columns x " << aMatrix.NrOfRows() << " rows";
  for (int r = 1; r <= aMatrix.NrOfRows(); ++r) {
    *aOut << "\n ";
    for (int c = 1; c <= aMatrix.NrOfColumns(); ++c) *aOut << ' ' << aMatrix.GetVal(c, r);
  }
}

template <class T>
void PrintTo(const TVectorOf<T>& aVector, std::ostream* aOut) {
  *aOut << '(';
  for (int i = 1; i <= aVector.NrOfElem(); ++i) *aOut << (i > 1 ? ", " : "") << aVector.GetVal(i);
  *aOut << ')';
}

inline void PrintTo(const TMatrix& aMatrix, std::ostream* aOut) { PrintTo<double>(aMatrix, aOut); }
inline void PrintTo(const TIntMatrix& aMatrix, std::ostream* aOut) { PrintTo<int>(aMatrix, aOut); }
inline void PrintTo(const TVector& aVector, std::ostream* aOut) { PrintTo<double>(aVector, aOut); }
inline void PrintTo(const TIntVector& aVector, std::ostream* aOut) { PrintTo<int>(aVector, aOut); }

// Builds a matrix from rows written as they read.
inline TMatrix FromRows(std::initializer_list<std::initializer_list<double>> aRows) {
  const int rows = static_cast<int>(aRows.size());
  const int columns = rows ? static_cast<int>(aRows.begin()->size()) : 0;
  TMatrix m(columns, rows);
  int r = 1;
  for (const auto& row : aRows) {
    int c = 1;
    for (double v : row) m.SetVal(c++, r, v);
    ++r;
  }
  return m;
}
