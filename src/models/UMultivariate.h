#pragma once
// Principal components and agglomerative hierarchical clustering behind the scenario analysis:
// the years are described by the principal components of their indicator values, and the
// scenario report draws the dendrogram of the years. Matrices are addressed (column, row) from 1;
// rows are the objects (years), columns the variables.

#include "platform/UMatrix.h"

// Largest number of variables the eigen decomposition takes.
inline constexpr int kMaxEigenVariables = 10000;

// Linkage rules of ClusterAnalysis, by code.
enum TLinkRule : int {
  lrSingle = 0,           // min(d(k,a), d(k,b))
  lrComplete = 1,         // max(d(k,a), d(k,b))
  lrWard = 2,             // Lance-Williams update of Ward's rule
  lrWeightedAverage = 3,  // (d(k,a) + d(k,b)) / 2
  lrFlexible = 4,         // alpha (d(k,a) + d(k,b)) + (1 - 2 alpha) d(a,b)
  lrGroupAverage = 5      // size-weighted mean of d(k,a) and d(k,b)
};

// Fills elements (1..q, 1..q) of OutMat, q = HiC - LoC + 1, with the matrix selected by Mode over
// columns LoC..HiC and rows LoR..HiR of InMat (both bounds 0: all columns, or all rows):
// 0 cross products, 1 covariances, 2 correlations, 3 squared correlations, 4 mean squared
// differences of two columns, each over n - 1; any other mode gives zeros. A column of zero
// variance has correlation 0 with the others and 1 with itself.
// False, with nothing computed, when OutMat is smaller than q x q, a bound lies outside InMat or
// fewer than two rows are chosen.
bool CalcCovarMatrix(const TMatrix& InMat, TMatrix& OutMat, int LoC, int HiC, int LoR, int HiR,
                     int Mode);

// Principal component analysis of columns LoC..HiC over rows LoR..HiR (0, 0: all): the
// correlation matrix, its eigen decomposition by cyclic Jacobi rotations, the eigenvalues as
// fractions of their absolute total in descending order with their eigenvectors. The results
// replace those stored before and stay for GetEigenResult until FreeEigenResults.
// False when the bounds are invalid, there are more than kMaxEigenVariables variables, the data
// hold a value that is not finite, or 100 sweeps do not converge (then the unsorted raw
// eigenvalues and vectors reached are stored).
// Raises "CalcEigVec: not enough memory" when the storage cannot be had.
bool PrincipalComponents(const TMatrix& InMat, int LoC, int HiC, int LoR, int HiR);

// j = 0: eigenvalue k; j = 1..p: element j of eigenvector k (unit length). 0 when nothing is
// stored, k is outside 1..p or j outside 0..p.
double GetEigenResult(int k, int j);

// Releases the stored eigen results.
void FreeEigenResults();

// Clusters the rows of DataMat by distance mode DistMode and linkage rule LinkRule (Alpha, used
// by the flexible rule, is limited to [0.5, 1]). Outputs, resized here:
// Merges (3 columns x N - 1 rows): row s = (member, member, N + s), a member being a row number
// 1..N or N + s' for the cluster formed at step s'; Heights (N - 1): the distance at each merge;
// Positions (2N - 1): the dendrogram position of each row (1..N) and of each merged cluster
// (midway between its members). Id identifies the analysis to the caller only.
// Returns 0, or -1 when the matrix abort flag is raised (every output is then emptied).
// An unknown LinkRule raises std::invalid_argument, as does an unsupported DistMode.
int ClusterAnalysis(int Id, const TMatrix& DataMat, TDistMode DistMode, int LinkRule,
                    double Alpha, TIntMatrix& Merges, TVector& Heights, TVector& Positions);
