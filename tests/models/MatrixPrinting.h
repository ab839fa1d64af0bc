#pragma once
// Readable failure messages for the matrix and vector classes: rows on separate lines.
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
