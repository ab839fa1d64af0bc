// The subset search engine (see SubsetSearch.h).
//
// Models are held as swept cross-products matrices: after sweeping the variables of a model, the
// block of the model is minus the inverse of its cross products, the column of the dependent
// variable holds the coefficients and its diagonal the residual sum of squares. Deleting variable
// d from a model raises that sum by b_d^2 / c_d (b_d its coefficient, c_d its diagonal element of
// the inverse), so one swept matrix gives the sums of every model one variable smaller.
//
// Two trees search the subsets. The forward tree (TreeNode, below) fixes one more candidate per
// level and so never visits a size above the cap; the bound of a branch is the residual sum of
// squares of the largest model it holds, swept out of the node's model of every candidate. It
// runs whenever every candidate can be swept beside all the others, unless a tolerance limit
// applies to a search without a cap. The deletion tree handles those: it is a tree of nodes
// (fixed variables, candidates): every model holding the fixed variables and some of the
// candidates. A forward pass enters the candidates one by one, and the
// deletion tree below the node's full model (LANDB) enumerates its subsets, skipping every branch
// whose bound, the residual sum of squares of its largest model, cannot improve the best list of
// any size the branch holds. Admissibility is monotone: a variable's tolerance can only grow when
// others leave, so below an admissible model every model is admissible, and a branch whose fixed
// variables break the limit holds no admissible model at all; the tree checks the limit on the
// way down only until it reaches admissible models. A candidate too collinear to be swept in at
// all splits the node instead: the models without it, and the models with it when that much is
// admissible.
#include "SubsetSearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quenlib {
namespace {

constexpr int L = kSearchLd;
using search_detail::Frame;
using search_detail::kMaxFrames;
using search_detail::Search;

thread_local long long gLastVisits = 0;

Frame* Push(Search& g) {
  if (g.top >= kMaxFrames) {
    g.status = kSearchInternal;
    return nullptr;
  }
  return &g.frames[g.top++];
}
void Pop(Search& g) { --g.top; }

// Sweep of an (n1 x n1) matrix with leading dimension ld on variable k: entering when the
// variable is outside the model (pivot its remaining sum of squares), leaving when inside.
void PIVOT(double* a, int ld, int n1, int k, bool entering) {
  const double d = a[k + k * ld];
  double* colK = a + k * ld;
  for (int j = 0; j < n1; ++j) {
    if (j == k) continue;
    const double factor = a[k + j * ld] / d;
    if (factor == 0.0) continue;
    double* colJ = a + j * ld;
    for (int i = 0; i < n1; ++i) colJ[i] -= colK[i] * factor;
  }
  const double sign = entering ? 1.0 : -1.0;
  for (int i = 0; i < n1; ++i) {
    if (i == k) continue;
    colK[i] = sign * colK[i] / d;
    a[k + i * ld] = colK[i];
  }
  colK[k] = -1.0 / d;
}

void Enter(Search& g, Frame& F, int k) {
  PIVOT(F.a, L, F.n + 1, k, true);
  F.in[k] = true;
  ++F.numIn;
  F.id += g.bit[F.var[k]];
}

// Copies the sub-matrix of the listed variables of src (leading dimension lds) into dst (leading
// dimension ldd), mirrored from the elements on and above the diagonal of src, each element
// divided by scale(i) * scale(j) when scale is given.
void COPY(const double* src, int lds, const int* list, int count, double* dst, int ldd,
          const double* scale) {
  for (int c = 0; c < count; ++c)
    for (int r = 0; r < count; ++r) {
      const int i = std::min(list[r], list[c]), j = std::max(list[r], list[c]);
      double v = src[i + j * lds];
      if (scale != nullptr) v /= scale[r] * scale[c];
      dst[r + c * ldd] = v;
    }
}

// Smallest tolerance of the model of F once local variable k enters (k's own tolerance in
// tolK): k's remaining sum of squares over its own, and for every variable j already in the
// model 1 / (sum of squares of j x j's diagonal element of the inverse after k's entry).
double TEST(const Search& g, const Frame& F, int k, double& tolK) {
  const double dk = F.at(k, k);
  tolK = dk / g.sdiag[F.var[k]];
  if (!(dk > 0.0)) return tolK;
  double smallest = tolK;
  for (int j = 0; j < F.n; ++j) {
    if (!F.in[j]) continue;
    const double c = F.at(j, k);
    const double inverse = -F.at(j, j) + c * c / dk;
    smallest = std::min(smallest, 1.0 / (g.sdiag[F.var[j]] * inverse));
  }
  return smallest;
}

// Criterion of a model with residual sum of squares rss and `size` variables, and the 0-based
// slot of the worst model kept for that size.
bool TRANS(Search& g, double rss, int size, double& criterion, int& worstSlot) {
  if (size <= g.f || size > g.p) {
    g.status = kSearchInternal;
    return false;
  }
  criterion = rss;
  worstSlot = g.B * size - 1;
  return true;
}

// Inserts (criterion, identifier) into the best list that ends at worstSlot when it beats the
// worst kept model; a model equal to a kept one goes after it.
void STORE(Search& g, double criterion, std::uint64_t id, int worstSlot) {
  if (!(criterion < g.crit[worstSlot])) return;
  const int first = worstSlot - (g.B - 1);
  int k = worstSlot;
  while (k > first && g.crit[k - 1] > criterion) {
    g.crit[k] = g.crit[k - 1];
    g.ident[k] = g.ident[k - 1];
    --k;
  }
  g.crit[k] = criterion;
  g.ident[k] = static_cast<double>(id);
  g.worst[(worstSlot + 1) / g.B] = g.crit[worstSlot];
}

void Offer(Search& g, int size, double rss, std::uint64_t id) {
  double criterion;
  int slot;
  if (TRANS(g, rss, size, criterion, slot)) STORE(g, criterion, id, slot);
}

// True when a bound on every model of sizes lo..hi cannot enter any of their lists.
bool Leap(const Search& g, double bound, int lo, int hi) {
  for (int s = lo; s <= hi; ++s)
    if (bound < g.worst[s]) return false;
  return true;
}

// Copies W into a new frame, leaving out the unswept local variable `drop` (or none when -1).
Frame* CopyFrame(Search& g, const Frame& W, int drop) {
  Frame* C = Push(g);
  if (C == nullptr) return nullptr;
  const int n1 = W.n + 1;
  C->n = drop >= 0 ? W.n - 1 : W.n;
  C->numIn = W.numIn;
  C->id = W.id;
  for (int j = 0, cj = 0; j < n1; ++j) {
    if (j == drop) continue;
    if (j < W.n) {
      C->var[cj] = W.var[j];
      C->in[cj] = W.in[j];
    }
    const double* from = W.a + j * L;
    double* to = C->a + cj * L;
    if (drop < 0) {
      std::memcpy(to, from, sizeof(double) * n1);
    } else {
      std::memcpy(to, from, sizeof(double) * drop);
      std::memcpy(to + drop, from + drop + 1, sizeof(double) * (n1 - drop - 1));
    }
    ++cj;
  }
  return C;
}

void Leave(Search& g, Frame& F, int k) {
  PIVOT(F.a, L, F.n + 1, k, false);
  F.in[k] = false;
  --F.numIn;
  F.id -= g.bit[F.var[k]];
}

// True when every variable of the model of P (all swept) but d keeps a tolerance of at least
// tol once d leaves.
bool AdmissibleWithout(const Search& g, const Frame& P, int d) {
  const double pivot = P.at(d, d);
  for (int j = 0; j < P.n; ++j) {
    if (j == d) continue;
    const double c = P.at(j, d);
    const double inverse = -P.at(j, j) + c * c / pivot;
    if (!(1.0 / (g.sdiag[P.var[j]] * inverse) >= g.tol)) return false;
  }
  return true;
}

// Bounded search of the subsets of the model of P (every local variable swept) that arise by
// deleting some of the deletable locals D; models of fixedBase variables or fewer are not
// offered (they are the node's fixed model, offered before). G is null when the model of P is
// admissible, and so every model below it; otherwise G holds the node's fixed variables swept,
// over the locals of P, and is the node's to change.
void LANDB(Search& g, Frame& P, int* D, int nD, int fixedBase, Frame* G) {
  const int m = P.n, y = P.n;
  double r[L];
  bool admissible[L];
  for (int t = 0; t < nD; ++t) {
    const int d = D[t];
    const double b = P.at(d, y);
    r[t] = P.at(y, y) + b * b / -P.at(d, d);
    admissible[t] = G == nullptr || AdmissibleWithout(g, P, d);
    ++g.visits;
    if (m - 1 > fixedBase && admissible[t]) Offer(g, m - 1, r[t], P.id - g.bit[P.var[d]]);
  }
  if (g.status != 0) return;
  // Deletable variables by descending rise of the residual sum of squares; the branch of the
  // most important deletion holds the most models and the highest bound.
  for (int t = 1; t < nD; ++t) {
    const int d = D[t];
    const double v = r[t];
    const bool a = admissible[t];
    int u = t;
    while (u > 0 && r[u - 1] < v) {
      r[u] = r[u - 1];
      D[u] = D[u - 1];
      admissible[u] = admissible[u - 1];
      --u;
    }
    r[u] = v;
    D[u] = d;
    admissible[u] = a;
  }
  // Branch t: the model without D[t], with D[t+1..] still deletable, so every model of it holds
  // the fixed variables and D[0..t-1]. A branch whose largest model is admissible is admissible
  // throughout; any other needs the fixed variables of the branch swept in G, to check them and
  // to hand them on. G is swept only as far as the last such branch that its bound does not
  // leap, and only while its fixed variables keep to the limit.
  int entered = 0;
  if (G != nullptr) {
    int need = -1;
    for (int t = nD - 2; t >= 0 && need < 0; --t) {
      const int rest = nD - 1 - t;
      const int lo = std::max(m - 1 - rest, fixedBase + 1), hi = m - 2;
      if (!admissible[t] && lo <= hi && !Leap(g, r[t], lo, hi)) need = t;
    }
    while (entered < need) {
      double tolK;
      const double smallest = TEST(g, *G, D[entered], tolK);
      if (!(tolK >= g.pivotFloor) || !(smallest >= g.tol)) break;
      Enter(g, *G, D[entered]);
      ++entered;
    }
  }
  // The small, promising branches first, so that the lists are good when the large ones are
  // bounded.
  for (int t = nD - 2; t >= 0; --t) {
    const int rest = nD - 1 - t;
    const int lo = std::max(m - 1 - rest, fixedBase + 1), hi = m - 2;
    if (!admissible[t] && t > entered) continue;  // its fixed variables break the limit
    if (lo <= hi && !Leap(g, r[t], lo, hi)) {
      if (!admissible[t]) {
        for (; entered > t; --entered) Leave(g, *G, D[entered - 1]);
        // A deletable variable that breaks the limit with the branch's fixed variables alone is
        // in none of its admissible models: each such one lowers the largest admissible size.
        // Worth counting only when the bound would leap the sizes below the first it cannot.
        int open = lo;
        while (open <= hi && !(r[t] < g.worst[open])) ++open;
        const int needed = m - open;  // clashes that put every admissible size below `open`
        if (open > lo && needed <= rest) {
          int clash = 0;
          for (int u = t + 1; u < nD && clash < needed; ++u) {
            double tolK;
            const double smallest = TEST(g, *G, D[u], tolK);
            if (!(tolK >= g.pivotFloor) || !(smallest >= g.tol)) ++clash;
          }
          if (clash >= needed) continue;
        }
      }
      Frame* C = Push(g);
      if (C == nullptr) return;
      const int d = D[t];
      // C := P with d swept out and dropped.
      C->n = m - 1;
      C->numIn = m - 1;
      C->id = P.id - g.bit[P.var[d]];
      for (int j = 0, cj = 0; j <= m; ++j) {
        if (j == d) continue;
        if (j < m) {
          C->var[cj] = P.var[j];
          C->in[cj] = true;
        }
        const double fj = P.at(d, j) / P.at(d, d);
        for (int i = 0, ci = 0; i <= m; ++i) {
          if (i == d) continue;
          C->at(ci, cj) = P.at(i, j) - P.at(i, d) * fj;
          ++ci;
        }
        ++cj;
      }
      Frame* childG = admissible[t] ? nullptr : CopyFrame(g, *G, d);
      if (!admissible[t] && childG == nullptr) return;
      int D2[L];
      for (int u = 0; u < rest; ++u) D2[u] = D[t + 1 + u] > d ? D[t + 1 + u] - 1 : D[t + 1 + u];
      LANDB(g, *C, D2, rest, fixedBase, childG);
      if (childG != nullptr) Pop(g);
      Pop(g);
      if (g.status != 0) return;
    }
  }
}

// The node of W: its swept variables are fixed, its unswept ones are the candidates. W's own
// model has been offered (or is the forced model).
void ForwardPass(Search& g, const Frame& W) {
  const int numCand = W.n - W.numIn;
  if (numCand == 0) return;
  Frame* T = CopyFrame(g, W, -1);
  if (T == nullptr) return;
  const int y = T->n;
  bool done[L] = {};
  int broken = -1;      // the candidate whose entry broke the tolerance limit
  bool skipped = false; // a candidate too collinear to be swept at all
  for (int step = 0; step < numCand; ++step) {
    int best = -1;
    double bestKey = std::numeric_limits<double>::infinity();
    for (int c = 0; c < T->n; ++c) {
      if (T->in[c] || done[c]) continue;
      const double rest = T->at(c, c);
      // First variable of all: the largest drop of the residual sum of squares; later ones:
      // the most collinear first, so that a broken limit shows early.
      const double key = T->numIn == 0 ? (rest > 0.0 ? -T->at(c, y) * T->at(c, y) / rest : 0.0)
                                       : rest / g.sdiag[T->var[c]];
      if (best < 0 || key < bestKey) {
        best = c;
        bestKey = key;
      }
    }
    done[best] = true;
    double tolK;
    const double smallest = TEST(g, *T, best, tolK);
    if (!(tolK >= g.pivotFloor)) {
      skipped = true;
      if (broken < 0) broken = best;
      continue;
    }
    if (!(smallest >= g.tol) && broken < 0) broken = best;
    Enter(g, *T, best);
    ++g.visits;
    if (T->at(y, y) < g.residualFloor) {
      g.status = kSearchPerfectFit;
      Pop(g);
      return;
    }
  }
  const int lo = W.numIn + 1, hi = W.numIn + numCand;
  if (!skipped) {
    // Every candidate could be swept in: the deletion tree below the full model, which checks
    // the limit on the way down when the full model breaks it.
    int D[L];
    for (int c = 0, k = 0; c < W.n; ++c)
      if (!W.in[c]) D[k++] = c;
    Frame* G = nullptr;
    if (broken < 0) {
      Offer(g, T->n, T->at(y, y), T->id);
    } else {
      G = CopyFrame(g, W, -1);
      if (G == nullptr) return;
    }
    if (g.status == 0) LANDB(g, *T, D, numCand, W.numIn, G);
    if (G != nullptr) Pop(g);
    Pop(g);
    return;
  }
  const double bound = T->at(y, y);
  Pop(g);
  if (!skipped && Leap(g, bound, lo, hi)) return;

  // Models with the breaking candidate, when the fixed variables and it are admissible.
  double tolK;
  const double smallest = TEST(g, W, broken, tolK);
  if (tolK >= g.pivotFloor && smallest >= g.tol) {
    Frame* W2 = CopyFrame(g, W, -1);
    if (W2 == nullptr) return;
    Enter(g, *W2, broken);
    ++g.visits;
    Offer(g, W2->numIn, W2->at(W2->n, W2->n), W2->id);
    if (g.status == 0) ForwardPass(g, *W2);
    Pop(g);
    if (g.status != 0) return;
  }
  // Models without it.
  Frame* W3 = CopyFrame(g, W, broken);
  if (W3 == nullptr) return;
  ForwardPass(g, *W3);
  Pop(g);
}

// Writes the t-values of every kept model to TVALUES, rows NMODELS + 1 onwards.
void Output(Search& g, double* store, int LD, int dfObs, std::int32_t& NMODELS, double* TVALUES,
            int LDT, bool markOnly) {
  const int S = g.p * g.B;
  int count = 0;
  for (int s = 0; s < S; ++s)
    if (g.ident[s] != 0.0) ++count;
  if (NMODELS < 0 || static_cast<long>(NMODELS) + count > LDT) {
    g.status = kSearchInternal;
    return;
  }
  const double* grow = store + static_cast<long>(LD) * LD;
  double* refit = store + 2L * LD * LD;
  int internalOf[L + 1];
  std::fill(internalOf, internalOf + L + 1, -1);
  for (int i = 0; i < g.p; ++i) internalOf[g.engineVar[i]] = i;
  for (int slot = 0; slot < S; ++slot) {
    if (g.ident[slot] == 0.0) continue;
    const auto id = static_cast<std::uint64_t>(g.ident[slot]);
    // The model's variables in ascending variable number.
    int vars[L + 1], list[L + 1], k = 0;
    for (int v = 1; v <= L; ++v) {
      const int i = internalOf[v];
      if (i >= 0 && (id & g.bit[i]) != 0) {
        vars[k] = v;
        list[k] = i;
        ++k;
      }
    }
    list[k] = g.p;
    if (markOnly) {
      ++NMODELS;
      for (int t = 0; t < k; ++t) TVALUES[(NMODELS - 1) + static_cast<long>(vars[t] - 1) * LDT] = 1.0;
      continue;
    }
    COPY(grow, LD, list, k + 1, refit, LD, nullptr);
    for (int t = 0; t < k; ++t) PIVOT(refit, LD, k + 1, t, true);
    const double rms = refit[k + k * LD] / (dfObs - k);
    ++NMODELS;
    for (int t = 0; t < k; ++t) {
      const double tv = refit[t + k * LD] / std::sqrt(rms * -refit[t + t * LD]);
      TVALUES[(NMODELS - 1) + static_cast<long>(vars[t] - 1) * LDT] = tv;
    }
  }
}

// ---- The bounded forward tree (every candidate sweepable beside the others) -------------------
//
// A node holds its fixed model S (swept) and its candidates c1..cm (unswept) in F, and the model
// U of S and every candidate (all swept) in J. Child i fixes ci and keeps c(i+1)..cm as its
// candidates, so that every model of its branch is a subset of U minus c1..c(i-1), whose residual
// sum of squares bounds them all; those bounds come from J by sweeping c1, c2, ... out in turn,
// one sweep per child. The candidates are taken by descending importance (the rise of the
// residual sum of squares when each leaves U), so that the first child holds the best models and
// the bounds of the later ones rise quickly; a child whose bound cannot enter any list of the
// sizes below the cap ends the node, since every later child has a higher bound and fewer sizes.
// Each model is offered once, by the node whose child it is; a model whose variables break the
// tolerance limit is neither offered nor expanded, as no model holding it can keep to the limit.

// Bounds are cut only with this margin, so that rounding in a sweep never cuts a model that
// would enter a list.
constexpr double kBoundMargin = 1.0 - 1e-10;

// dst := src without the locals flagged in `drop` (all unswept in src, or `drop` holding only
// k) and with local k swept (entering when unswept in src, leaving otherwise), or without any
// sweep when k < 0. newIndex receives the local of dst of each local of src (-1 when dropped).
void SweepCompact(const Search& g, const Frame& src, const bool* drop, int k, Frame& dst,
                  int* newIndex) {
  const int n1 = src.n + 1;
  int keep[L + 1], count = 0;  // the locals of src that stay, in order
  for (int j = 0; j < n1; ++j) {
    newIndex[j] = drop[j] ? -1 : count;
    if (!drop[j]) keep[count++] = j;
  }
  dst.n = count - 1;
  dst.numIn = src.numIn;
  dst.id = src.id;
  for (int c = 0; c < dst.n; ++c) {
    dst.var[c] = src.var[keep[c]];
    dst.in[c] = src.in[keep[c]];
  }
  if (k < 0) {
    for (int cj = 0; cj < count; ++cj) {
      const double* from = src.a + keep[cj] * L;
      double* to = dst.a + cj * L;
      for (int ci = 0; ci < count; ++ci) to[ci] = from[keep[ci]];
    }
    return;
  }
  const double d = src.at(k, k);
  const double* colK = src.a + k * L;
  for (int cj = 0; cj < count; ++cj) {
    const int j = keep[cj];
    if (j == k) continue;
    const double factor = src.at(k, j) / d;
    const double* from = src.a + j * L;
    double* to = dst.a + cj * L;
    for (int ci = 0; ci < count; ++ci) to[ci] = from[keep[ci]] - colK[keep[ci]] * factor;
  }
  if (drop[k]) return;  // leaving and dropped: its row and column are gone
  const int nk = newIndex[k];
  const bool entering = !src.in[k];
  const double sign = entering ? 1.0 : -1.0;
  double* toK = dst.a + nk * L;
  for (int ci = 0; ci < count; ++ci) {
    if (ci == nk) continue;
    toK[ci] = sign * colK[keep[ci]] / d;
    dst.a[nk + ci * L] = toK[ci];
  }
  toK[nk] = -1.0 / d;
  dst.in[nk] = entering;
  dst.numIn += entering ? 1 : -1;
  dst.id += entering ? g.bit[src.var[k]] : -g.bit[src.var[k]];
}

// F with its swept local k swept out and dropped, in place: every element moves to a lower or
// the same position, after the one it is computed from has been read.
void SweepOutInPlace(Frame& F, int k) {
  const int n1 = F.n + 1;
  double colK[L + 1], rowK[L + 1];
  for (int i = 0; i < n1; ++i) {
    colK[i] = F.at(i, k);
    rowK[i] = F.at(k, i);
  }
  const double d = colK[k];
  for (int j = 0, cj = 0; j < n1; ++j) {
    if (j == k) continue;
    const double factor = rowK[j] / d;
    const double* from = F.a + j * L;
    double* to = F.a + cj * L;
    for (int i = 0, ci = 0; i < n1; ++i) {
      if (i == k) continue;
      to[ci++] = from[i] - colK[i] * factor;
    }
    ++cj;
  }
  for (int j = k; j < F.n; ++j) {
    F.var[j] = F.var[j + 1];
    F.in[j] = F.in[j + 1];
  }
  --F.n;
  --F.numIn;
}

// The node of F (S swept, candidates cand[0..m-1] unswept) and J (the same locals, all swept);
// size: the number of variables of S. J is only read.
void TreeNode(Search& g, const Frame& F, const Frame& J, const int* candIn, int m, int size) {
  const int y = F.n;
  int cand[L];
  double rise[L];
  bool admissible[L];
  // Candidates by descending importance in U.
  for (int t = 0; t < m; ++t) {
    const int c = candIn[t];
    const double b = J.at(c, y);
    const double v = b * b / -J.at(c, c);
    int u = t;
    while (u > 0 && rise[u - 1] < v) {
      rise[u] = rise[u - 1];
      cand[u] = cand[u - 1];
      --u;
    }
    rise[u] = v;
    cand[u] = c;
  }
  // The children's own models.
  const double rssS = F.at(y, y);
  for (int t = 0; t < m; ++t) {
    const int c = cand[t];
    double tolK;
    const double smallest = TEST(g, F, c, tolK);
    admissible[t] = tolK >= g.pivotFloor && smallest >= g.tol;
    if (!admissible[t]) continue;
    const double b = F.at(c, y);
    const double rss = rssS - b * b / F.at(c, c);
    ++g.visits;
    if (rss < g.residualFloor) {
      g.status = kSearchPerfectFit;
      return;
    }
    Offer(g, size + 1, rss, F.id + g.bit[F.var[c]]);
  }
  if (size + 2 > g.maxSize) return;  // the children's children would pass the cap
  // A model of child t's branch keeps to the limit only when each of its candidates does beside
  // S, so its size is at most size + 1 + the admissible candidates after t.
  int admissibleAfter[L];
  for (int t = m - 1, count = 0; t >= 0; --t) {
    admissibleAfter[t] = count;
    count += admissible[t] ? 1 : 0;
  }

  bool drop[L + 1] = {};
  int newIndex[L + 1];
  const Frame* chain = &J;  // U minus cand[0..t-1]
  Frame* next = nullptr;
  for (int t = 0; t + 1 < m; ++t) {
    const int rest = m - 1 - t;
    const int hi = std::min(g.maxSize, size + 1 + admissibleAfter[t]);
    if (hi < size + 2 || Leap(g, chain->at(chain->n, chain->n) * kBoundMargin, size + 2, hi)) break;
    if (admissible[t]) {
      // The child: F without cand[0..t-1], cand[t] swept in; its candidates cand[t+1..].
      Frame* child = Push(g);
      if (child == nullptr) return;
      SweepCompact(g, F, drop, cand[t], *child, newIndex);
      int childCand[L];
      for (int u = 0; u < rest; ++u) childCand[u] = newIndex[cand[t + 1 + u]];
      // The child's J is the chain's current frame, whose locals are the child's.
      TreeNode(g, *child, *chain, childCand, rest, size + 1);
      Pop(g);
      if (g.status != 0) return;
    }
    if (t + 2 >= m) break;  // no later child has models of its own to bound
    // Next bound: cand[t] swept out of the chain and dropped.
    int local = 0;  // cand[t]'s local in the chain, which has dropped cand[0..t-1]
    for (int j = 0; j < cand[t]; ++j) local += drop[j] ? 0 : 1;
    if (next == nullptr) {
      next = Push(g);
      if (next == nullptr) return;
      bool dropOne[L + 1] = {};
      dropOne[local] = true;
      SweepCompact(g, J, dropOne, local, *next, newIndex);
    } else {
      SweepOutInPlace(*next, local);
    }
    chain = next;
    drop[cand[t]] = true;
  }
  if (next != nullptr) Pop(g);
}

// The whole search: preparation, forced variables, the tree, the output.
void FORWD(Search& g, int NV, double* store, int intercept, int NOBS, const std::int32_t* list,
           int LD, double* work, double TOL, std::int32_t& NMODELS, double* TVALUES, int LDT,
           bool markOnly) {
  const int p = g.p;
  g.top = 0;
  // Symmetric input, variable list and scale.
  bool listed[L + 1] = {};
  g.scale = work;
  g.sdiag = work + L;
  g.crit = work + 2 * L;
  g.ident = work + 2 * L + p * g.B;
  for (int t = 0; t <= p; ++t) {
    const int v = list[t];
    if (v < 1 || v > NV || listed[v]) {
      g.status = kSearchBadVariable;
      return;
    }
    listed[v] = true;
    const double d = store[(v - 1) + static_cast<long>(v - 1) * LD];
    if (!(d > 0.0) || !std::isfinite(d)) {
      g.status = kSearchZeroSquares;
      return;
    }
    const int e = static_cast<int>(std::log(d) / (2.0 * std::log(16.0)));
    g.scale[t] = std::ldexp(1.0, 4 * e);
    g.sdiag[t] = d / (g.scale[t] * g.scale[t]);
    g.engineVar[t] = v;
    g.bit[t] = std::uint64_t{1} << (NV - v);
  }
  int engineList[L + 1];
  for (int t = 0; t <= p; ++t) engineList[t] = list[t] - 1;
  double* grow = store + static_cast<long>(LD) * LD;
  COPY(store, LD, engineList, p + 1, grow, LD, g.scale);

  const double eps = std::ldexp(1.0, -(std::numeric_limits<double>::digits / 2));
  const double tssY = grow[p + p * LD];
  g.residualFloor = eps * tssY;
  g.pivotFloor = static_cast<double>(p) * p * eps;
  g.tol = TOL >= g.pivotFloor && TOL < 1.0 ? TOL : g.pivotFloor;
  for (int s = 0; s < p * g.B; ++s) {
    g.crit[s] = 2.0 * tssY;
    g.ident[s] = 0.0;
  }
  for (int s = 0; s <= p; ++s) g.worst[s] = 2.0 * tssY;

  g.top = 0;
  Frame* R = Push(g);
  R->n = p;
  R->numIn = 0;
  R->id = 0;
  for (int i = 0; i < p; ++i) {
    R->var[i] = i;
    R->in[i] = false;
  }
  for (int j = 0; j <= p; ++j) std::memcpy(R->a + j * L, grow + static_cast<long>(j) * LD,
                                           sizeof(double) * (p + 1));
  for (int k = 0; k < g.f; ++k) {
    double tolK;
    if (!(TEST(g, *R, k, tolK) >= g.tol)) {
      g.status = kSearchForcedVif;
      return;
    }
    Enter(g, *R, k);
  }
  // The model of every variable: the bounds of the tree, and the perfect fit of the search.
  // Without a cap, a tolerance limit leaves the lists of the large sizes short, which the
  // deletion tree reaches first: it searches those.
  Frame* J = CopyFrame(g, *R, -1);
  if (J == nullptr) return;
  bool sweepable = g.maxSize < p || !(g.tol > g.pivotFloor);
  for (int k = g.f; k < p && sweepable; ++k) {
    double tolK;
    TEST(g, *J, k, tolK);
    sweepable = tolK >= g.pivotFloor;
    if (!sweepable) break;
    Enter(g, *J, k);
    if (J->at(p, p) < g.residualFloor) {
      g.status = kSearchPerfectFit;
      return;
    }
  }
  if (sweepable) {
    int cand[L];
    for (int k = g.f; k < p; ++k) cand[k - g.f] = k;
    TreeNode(g, *R, *J, cand, p - g.f, g.f);
  } else {
    // A candidate too collinear to be swept beside the others (the deletion tree splits on it),
    // or the tolerance limit without a cap: the deletion tree, over every size.
    Pop(g);
    ForwardPass(g, *R);
  }
  g.top = 0;
  if (g.status != 0) return;
  const int dfObs = NOBS - std::min(intercept, 1);
  Output(g, store, LD, dfObs, NMODELS, TVALUES, LDT, markOnly);
}

}  // namespace

void SCREEN(const int& NV, double* STORE, const int& INTERCEPT, const int& NP, const int& NF,
            const int& NOBS, const int& CRIT, const int& NBEST, std::int32_t* IWORK,
            const int& LD, const int& NIWORK, double* DWORK, const int& NDWORK,
            const double& TOL, std::int32_t& NMODELS, double* TVALUES, const int& LDT,
            std::int32_t& STATUS, int MAXFREE, bool MARKONLY, SearchWork& WORK) {
  Search& g = WORK;
  g.status = 0;
  g.visits = 0;
  const long slots = static_cast<long>(NP) * NBEST;
  if (NBEST <= 0 || INTERCEPT < 0 || INTERCEPT > 2 || CRIT < 1 || CRIT > 3 ||
      3L * LD > NIWORK || 2L * (4L * LD + slots) > NDWORK ||
      NP + std::min(INTERCEPT, 1) >= NOBS || NV > LD || NV > kSearchLd || NP >= NV || NF < 0 ||
      NF > NP - 1) {
    STATUS = kSearchBadArgument;
    gLastVisits = 0;
    return;
  }
  g.p = NP;
  g.f = NF;
  g.B = NBEST;
  g.maxSize = MAXFREE < 0 || MAXFREE >= NP - NF ? NP : NF + std::max(MAXFREE, 1);
  FORWD(g, NV, STORE, INTERCEPT, NOBS, IWORK, LD, DWORK, TOL, NMODELS, TVALUES, LDT, MARKONLY);
  gLastVisits = g.visits;
  STATUS = g.status;
}

void SCREEN(const int& NV, double* STORE, const int& INTERCEPT, const int& NP, const int& NF,
            const int& NOBS, const int& CRIT, const int& NBEST, std::int32_t* IWORK,
            const int& LD, const int& NIWORK, double* DWORK, const int& NDWORK,
            const double& TOL, std::int32_t& NMODELS, double* TVALUES, const int& LDT,
            std::int32_t& STATUS) {
  thread_local SearchWork work;
  SCREEN(NV, STORE, INTERCEPT, NP, NF, NOBS, CRIT, NBEST, IWORK, LD, NIWORK, DWORK, NDWORK, TOL,
         NMODELS, TVALUES, LDT, STATUS, -1, false, work);
}

long long LastSearchVisits() { return gLastVisits; }

}  // namespace quenlib
