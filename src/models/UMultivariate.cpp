#include "models/UMultivariate.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- Column and row ranges ----

struct TRange {
  int lo = 0, hi = 0;
  int Count() const { return hi - lo + 1; }
};

// 0, 0 stands for 1..count; otherwise the range must lie within 1..count.
bool ResolveRange(int aLo, int aHi, int aCount, TRange& aRange) {
  if (aLo == 0 && aHi == 0) {
    aRange = {1, aCount};
    return aCount >= 1;
  }
  aRange = {aLo, aHi};
  return aLo >= 1 && aLo <= aHi && aHi <= aCount;
}

// ---- Eigen decomposition ----

constexpr int kMaxSweeps = 100;

// A symmetric p x p matrix, row-major; the decomposition works on its upper triangle.
struct TSquare {
  int p = 0;
  std::vector<double> data;
  explicit TSquare(int aP) : p(aP), data(static_cast<size_t>(aP) * aP, 0.0) {}
  double& operator()(int aRow, int aColumn) { return data[static_cast<size_t>(aRow) * p + aColumn]; }
};

struct TEigenResults {
  bool stored = false;
  int p = 0;
  std::vector<double> values;   // d_1 .. d_p
  std::vector<double> vectors;  // p x p, row-major: element (j, k) is element j of vector k
};

TEigenResults& Stored() {
  static TEigenResults results;
  return results;
}

// (g, h) becomes (g - s (h + g r), h + s (g - h r)).
inline void Rotate(double& g, double& h, double s, double r) {
  const double g0 = g, h0 = h;
  g = g0 - s * (h0 + g0 * r);
  h = h0 + s * (g0 - h0 * r);
}

// Cyclic Jacobi rotations on the symmetric matrix a (destroyed above the diagonal). Fills d with
// the eigenvalues and v with the eigenvectors as its columns; false after kMaxSweeps sweeps
// without convergence (d and v then hold the values reached).
bool Jacobi(TSquare& a, std::vector<double>& d, TSquare& v) {
  const int n = a.p;
  std::vector<double> b(n), z(n, 0.0);
  for (int i = 0; i < n; ++i) {
    v(i, i) = 1.0;
    b[i] = d[i] = a(i, i);
  }
  for (int sweep = 1; sweep <= kMaxSweeps; ++sweep) {
    double offDiagonal = 0.0;
    for (int p = 0; p < n - 1; ++p)
      for (int q = p + 1; q < n; ++q) offDiagonal += std::fabs(a(p, q));
    if (offDiagonal == 0.0) return true;
    const double threshold = sweep < 4 ? 0.2 * offDiagonal / (static_cast<double>(n) * n) : 0.0;
    for (int p = 0; p < n - 1; ++p) {
      for (int q = p + 1; q < n; ++q) {
        const double apq = a(p, q);
        const double g = 200.0 * std::fabs(apq);
        // Late in the decomposition an element too small to change either diagonal is dropped.
        if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
            std::fabs(d[q]) + g == std::fabs(d[q])) {
          a(p, q) = 0.0;
          continue;
        }
        if (std::fabs(apq) <= threshold) continue;
        double h = d[q] - d[p];
        double t;
        if (std::fabs(h) + g == std::fabs(h)) {
          t = apq / h;
        } else {
          const double theta = 0.5 * h / apq;
          t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
          if (theta < 0.0) t = -t;
        }
        const double c = 1.0 / std::sqrt(1.0 + t * t);
        const double s = t * c;
        const double r = s / (1.0 + c);
        h = t * apq;
        z[p] -= h;
        z[q] += h;
        d[p] -= h;
        d[q] += h;
        a(p, q) = 0.0;
        for (int j = 0; j < p; ++j) Rotate(a(j, p), a(j, q), s, r);
        for (int j = p + 1; j < q; ++j) Rotate(a(p, j), a(j, q), s, r);
        for (int j = q + 1; j < n; ++j) Rotate(a(p, j), a(q, j), s, r);
        for (int j = 0; j < n; ++j) Rotate(v(j, p), v(j, q), s, r);
      }
    }
    for (int i = 0; i < n; ++i) {
      b[i] += z[i];
      d[i] = b[i];
      z[i] = 0.0;
    }
  }
  return false;
}

// Eigenvalues as fractions of their absolute total.
void ToFractions(std::vector<double>& d) {
  double total = 0.0;
  for (double x : d) total += std::fabs(x);
  if (total != 0.0)
    for (double& x : d) x /= total;
}

// Descending selection sort; only positive values are moved forward, the first of equals wins.
void SortDescending(std::vector<double>& d, TSquare& v) {
  const int n = static_cast<int>(d.size());
  for (int c = 0; c < n; ++c) {
    int best = -1;
    for (int k = c; k < n; ++k)
      if (d[k] > 0.0 && (best < 0 || d[k] > d[best])) best = k;
    if (best < 0 || best == c) continue;
    std::swap(d[c], d[best]);
    for (int j = 0; j < n; ++j) std::swap(v(j, c), v(j, best));
  }
}

// Decomposes the correlation matrix `corr` (q x q) into the stored results.
bool CalcEigVec(const TMatrix& corr, int q) {
  if (q > kMaxEigenVariables) return false;
  TEigenResults& results = Stored();
  try {
    TSquare a(q), v(q);
    std::vector<double> d(q);
    for (int i = 0; i < q; ++i)
      for (int j = 0; j < q; ++j) a(i, j) = corr.GetVal(j + 1, i + 1);
    const bool converged = Jacobi(a, d, v);
    if (converged) {
      ToFractions(d);
      SortDescending(d, v);
    }
    results.values = std::move(d);
    results.vectors = std::move(v.data);
    results.p = q;
    results.stored = true;
    return converged;
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("CalcEigVec: not enough memory");
  }
}

// ---- Cluster analysis ----

// Distance of cluster k to the union of a and b from d(k,a), d(k,b), d(a,b) and the sizes.
double Linkage(int aRule, double aAlpha, double dka, double dkb, double dab, double na, double nb,
               double nk) {
  switch (aRule) {
    case lrSingle:
      return std::min(dka, dkb);
    case lrComplete:
      return std::max(dka, dkb);
    case lrWard:
      return ((na + nk) * dka + (nb + nk) * dkb - nk * dab) / (na + nb + nk);
    case lrWeightedAverage:
      return (dka + dkb) / 2.0;
    case lrFlexible:
      return aAlpha * (dka + dkb) + (1.0 - 2.0 * aAlpha) * dab;
    case lrGroupAverage:
      return (na * dka + nb * dkb) / (na + nb);
  }
  throw std::invalid_argument("ClusterAnalysis: unknown linkage rule " + std::to_string(aRule));
}

void ClearOutputs(TIntMatrix& aMerges, TVector& aHeights, TVector& aPositions) {
  aMerges.Resize(0, 0);
  aHeights.Resize(0);
  aPositions.Resize(0);
}

// Leaves in dendrogram order: the last merge's members (first, second), every cluster then
// replaced by its second member followed by its first.
std::vector<int> LeafOrder(const TIntMatrix& aMerges, int aN) {
  std::vector<int> leaves;
  if (aN == 1) leaves.push_back(1);
  if (aN < 2) return leaves;
  std::vector<int> pending = {aMerges.GetVal(2, aN - 1), aMerges.GetVal(1, aN - 1)};
  while (!pending.empty()) {
    const int id = pending.back();
    pending.pop_back();
    if (id <= aN) {
      leaves.push_back(id);
    } else {
      pending.push_back(aMerges.GetVal(1, id - aN));
      pending.push_back(aMerges.GetVal(2, id - aN));
    }
  }
  return leaves;
}

}  // namespace

bool CalcCovarMatrix(const TMatrix& InMat, TMatrix& OutMat, int LoC, int HiC, int LoR, int HiR,
                     int Mode) {
  TRange columns, rows;
  if (!ResolveRange(LoC, HiC, InMat.NrOfColumns(), columns) ||
      !ResolveRange(LoR, HiR, InMat.NrOfRows(), rows))
    return false;
  const int q = columns.Count();
  const int n = rows.Count();
  if (OutMat.NrOfColumns() < q || OutMat.NrOfRows() < q || n < 2) return false;

  auto x = [&](int aColumn, int aRow) { return InMat.GetVal(columns.lo + aColumn, rows.lo + aRow); };
  std::vector<double> mean(q, 0.0), variance(q, 0.0);
  for (int c = 0; c < q; ++c) {
    double sum = 0.0, sumSq = 0.0;
    for (int r = 0; r < n; ++r) {
      sum += x(c, r);
      sumSq += x(c, r) * x(c, r);
    }
    mean[c] = sum / n;
    // The one-pass form can come out slightly below 0 for a constant column (a NaN stays NaN).
    variance[c] = (sumSq - sum * sum / n) / (n - 1);
    if (variance[c] < 0.0) variance[c] = 0.0;
  }
  for (int i = 0; i < q; ++i) {
    for (int j = 0; j <= i; ++j) {
      double value = 0.0;
      if (Mode >= 0 && Mode <= 4) {
        for (int r = 0; r < n; ++r) {
          const double xi = x(i, r), xj = x(j, r);
          if (Mode == 0)
            value += xi * xj;
          else if (Mode == 4)
            value += (xi - xj) * (xi - xj);
          else
            value += (xi - mean[i]) * (xj - mean[j]);
        }
        value /= n - 1;
      }
      if (Mode == 2 || Mode == 3) {
        if (i == j) {
          value = 1.0;
        } else if (variance[i] == 0.0 || variance[j] == 0.0) {
          // Rounding leaves a constant column's deviations near, not at, 0; over the 1e-38
          // stand-in for h they would blow up instead of giving the correlation 0.
          value = 0.0;
        } else {
          value /= std::sqrt(variance[i]) * std::sqrt(variance[j]);  // no underflow to 0
        }
        if (Mode == 3) value *= value;
      }
      OutMat.SetVal(i + 1, j + 1, value);
      OutMat.SetVal(j + 1, i + 1, value);
    }
  }
  return true;
}

bool PrincipalComponents(const TMatrix& InMat, int LoC, int HiC, int LoR, int HiR) {
  FreeEigenResults();
  TRange columns;
  if (!ResolveRange(LoC, HiC, InMat.NrOfColumns(), columns)) return false;
  const int q = columns.Count();
  if (q > kMaxEigenVariables) return false;
  TMatrix corr(q, q);
  if (!CalcCovarMatrix(InMat, corr, LoC, HiC, LoR, HiR, 2)) return false;
  // A value that is not a number would be rotated away to "converged" NaN eigenvalues.
  for (int i = 1; i <= q; ++i)
    for (int j = 1; j <= q; ++j)
      if (!std::isfinite(corr.GetVal(j, i))) return false;
  return CalcEigVec(corr, q);
}

double GetEigenResult(int k, int j) {
  const TEigenResults& results = Stored();
  const int p = results.p;
  if (!results.stored || k < 1 || k > p || j < 0 || j > p) return 0.0;
  if (j == 0) return results.values[k - 1];
  return results.vectors[static_cast<size_t>(j - 1) * p + (k - 1)];
}

void FreeEigenResults() {
  TEigenResults& results = Stored();
  results = TEigenResults();
}

int ClusterAnalysis(int /*Id*/, const TMatrix& DataMat, TDistMode DistMode, int LinkRule,
                    double Alpha, TIntMatrix& Merges, TVector& Heights, TVector& Positions) {
  if (LinkRule < lrSingle || LinkRule > lrGroupAverage)
    throw std::invalid_argument("ClusterAnalysis: unknown linkage rule " + std::to_string(LinkRule));
  const double alpha = std::clamp(Alpha, 0.5, 1.0);
  const int n = DataMat.NrOfRows();
  if (MatrixAbortFlag()) {
    ClearOutputs(Merges, Heights, Positions);
    return -1;
  }
  const TMatrix dist = DataMat.CalcDistMat(DistMode);
  std::vector<double> d(static_cast<size_t>(n) * n);
  auto at = [&](int aI, int aJ) -> double& { return d[static_cast<size_t>(aI - 1) * n + (aJ - 1)]; };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) at(i, j) = dist.GetVal(j, i);
  std::vector<int> id(n + 1), size(n + 1);
  for (int i = 1; i <= n; ++i) {
    id[i] = i;
    size[i] = 1;
  }
  const int merges = std::max(n - 1, 0);
  Merges.Resize(0, 0);
  Merges.Resize(3, merges);
  Heights.Resize(0);
  Heights.Resize(merges);
  Positions.Resize(0);
  Positions.Resize(n > 0 ? 2 * n - 1 : 0);

  for (int s = 1; s <= merges; ++s) {
    if (MatrixAbortFlag()) {
      ClearOutputs(Merges, Heights, Positions);
      return -1;
    }
    int t = 0, u = 0;
    for (int i = 1; i <= n; ++i) {
      if (id[i] <= 0) continue;
      for (int j = i + 1; j <= n; ++j)
        if (id[j] > 0 && (t == 0 || at(i, j) < at(t, u))) {
          t = i;
          u = j;
        }
    }
    const double height = at(t, u);
    for (int k = 1; k <= n; ++k) {
      if (id[k] <= 0 || k == t || k == u) continue;
      const double value =
          Linkage(LinkRule, alpha, at(k, t), at(k, u), height, size[t], size[u], size[k]);
      at(k, u) = value;
      at(u, k) = value;
    }
    Merges.SetVal(1, s, id[t]);
    Merges.SetVal(2, s, id[u]);
    Merges.SetVal(3, s, n + s);
    Heights.SetVal(s, height);
    id[u] = n + s;
    size[u] += size[t];
    id[t] = 0;
    size[t] = 0;
  }

  const std::vector<int> leaves = LeafOrder(Merges, n);
  for (size_t r = 0; r < leaves.size(); ++r) Positions.SetVal(leaves[r], static_cast<double>(r + 1));
  for (int s = 1; s <= merges; ++s)
    Positions.SetVal(n + s, (Positions.GetVal(Merges.GetVal(1, s)) +
                             Positions.GetVal(Merges.GetVal(2, s))) / 2.0);
  return 0;
}
