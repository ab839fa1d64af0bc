// The subset search engine (see SubsetSearch.h).
//
// Models are held as swept cross-products matrices: after sweeping the variables of a model, the
// block of the model is minus the inverse of its cross products, the column of the dependent
// variable holds the coefficients and its diagonal the residual sum of squares. Deleting variable
// d from a model raises that sum by b_d^2 / c_d (b_d its coefficient, c_d its diagonal element of
// the inverse), so one swept matrix gives the sums of every model one variable smaller.
//
// The search is a tree of nodes (fixed variables, candidates): every model holding the fixed
// variables and some of the candidates. A forward pass enters the candidates one by one, and the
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
// Open frames at most: two per node of the forward tree (one per candidate at most) plus two per
// level of the deletion tree below one of them (one level per candidate at most).
constexpr int kMaxFrames = 4 * L + 8;

// A swept cross-products matrix over local variables 0..n-1 and the dependent variable at n.
struct Frame {
  int n = 0;
  int numIn = 0;
  int var[L];           // internal index (position in the variable list, 0-based)
  bool in[L];           // swept into the model
  std::uint64_t id = 0; // identifier of the swept variables
  double a[L * L];      // leading dimension L
  double& at(int i, int j) { return a[i + j * L]; }
  double at(int i, int j) const { return a[i + j * L]; }
};

struct Search {
  int p = 0, f = 0, B = 0;
  double tol = 0.0, pivotFloor = 0.0, residualFloor = 0.0;
  double* scale = nullptr;  // per internal index, the power of 16 of the variable
  double* sdiag = nullptr;  // per internal index, its scaled sum of squares
  double* crit = nullptr;   // best lists: criterion per slot (0-based slot (s-1)*B + k)
  double* ident = nullptr;  // identifier per slot (0: empty)
  std::uint64_t bit[L];     // per internal index
  int engineVar[L + 1];     // engine variable number (1-based) per internal index
  double worst[L + 1];      // criterion of the worst model kept, per size
  int status = 0;
  long long visits = 0;
  int top = 0;
  Frame frames[kMaxFrames];
};
thread_local Search g;
thread_local long long gLastVisits = 0;

Frame* Push() {
  if (g.top >= kMaxFrames) {
    g.status = kSearchInternal;
    return nullptr;
  }
  return &g.frames[g.top++];
}
void Pop() { --g.top; }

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

void Enter(Frame& F, int k) {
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
double TEST(const Frame& F, int k, double& tolK) {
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
bool TRANS(double rss, int size, double& criterion, int& worstSlot) {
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
void STORE(double criterion, std::uint64_t id, int worstSlot) {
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

void Offer(int size, double rss, std::uint64_t id) {
  double criterion;
  int slot;
  if (TRANS(rss, size, criterion, slot)) STORE(criterion, id, slot);
}

// True when a bound on every model of sizes lo..hi cannot enter any of their lists.
bool Leap(double bound, int lo, int hi) {
  for (int s = lo; s <= hi; ++s)
    if (bound < g.worst[s]) return false;
  return true;
}

// Copies W into a new frame, leaving out the unswept local variable `drop` (or none when -1).
Frame* CopyFrame(const Frame& W, int drop) {
  Frame* C = Push();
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

void Leave(Frame& F, int k) {
  PIVOT(F.a, L, F.n + 1, k, false);
  F.in[k] = false;
  --F.numIn;
  F.id -= g.bit[F.var[k]];
}

// True when every variable of the model of P (all swept) but d keeps a tolerance of at least
// tol once d leaves.
bool AdmissibleWithout(const Frame& P, int d) {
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
void LANDB(Frame& P, int* D, int nD, int fixedBase, Frame* G) {
  const int m = P.n, y = P.n;
  double r[L];
  bool admissible[L];
  for (int t = 0; t < nD; ++t) {
    const int d = D[t];
    const double b = P.at(d, y);
    r[t] = P.at(y, y) + b * b / -P.at(d, d);
    admissible[t] = G == nullptr || AdmissibleWithout(P, d);
    ++g.visits;
    if (m - 1 > fixedBase && admissible[t]) Offer(m - 1, r[t], P.id - g.bit[P.var[d]]);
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
      if (!admissible[t] && lo <= hi && !Leap(r[t], lo, hi)) need = t;
    }
    while (entered < need) {
      double tolK;
      const double smallest = TEST(*G, D[entered], tolK);
      if (!(tolK >= g.pivotFloor) || !(smallest >= g.tol)) break;
      Enter(*G, D[entered]);
      ++entered;
    }
  }
  // The small, promising branches first, so that the lists are good when the large ones are
  // bounded.
  for (int t = nD - 2; t >= 0; --t) {
    const int rest = nD - 1 - t;
    const int lo = std::max(m - 1 - rest, fixedBase + 1), hi = m - 2;
    if (!admissible[t] && t > entered) continue;  // its fixed variables break the limit
    if (lo <= hi && !Leap(r[t], lo, hi)) {
      if (!admissible[t]) {
        for (; entered > t; --entered) Leave(*G, D[entered - 1]);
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
            const double smallest = TEST(*G, D[u], tolK);
            if (!(tolK >= g.pivotFloor) || !(smallest >= g.tol)) ++clash;
          }
          if (clash >= needed) continue;
        }
      }
      Frame* C = Push();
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
      Frame* childG = admissible[t] ? nullptr : CopyFrame(*G, d);
      if (!admissible[t] && childG == nullptr) return;
      int D2[L];
      for (int u = 0; u < rest; ++u) D2[u] = D[t + 1 + u] > d ? D[t + 1 + u] - 1 : D[t + 1 + u];
      LANDB(*C, D2, rest, fixedBase, childG);
      if (childG != nullptr) Pop();
      Pop();
      if (g.status != 0) return;
    }
  }
}

// The node of W: its swept variables are fixed, its unswept ones are the candidates. W's own
// model has been offered (or is the forced model).
void ForwardPass(const Frame& W) {
  const int numCand = W.n - W.numIn;
  if (numCand == 0) return;
  Frame* T = CopyFrame(W, -1);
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
    const double smallest = TEST(*T, best, tolK);
    if (!(tolK >= g.pivotFloor)) {
      skipped = true;
      if (broken < 0) broken = best;
      continue;
    }
    if (!(smallest >= g.tol) && broken < 0) broken = best;
    Enter(*T, best);
    ++g.visits;
    if (T->at(y, y) < g.residualFloor) {
      g.status = kSearchPerfectFit;
      Pop();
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
      Offer(T->n, T->at(y, y), T->id);
    } else {
      G = CopyFrame(W, -1);
      if (G == nullptr) return;
    }
    if (g.status == 0) LANDB(*T, D, numCand, W.numIn, G);
    if (G != nullptr) Pop();
    Pop();
    return;
  }
  const double bound = T->at(y, y);
  Pop();
  if (!skipped && Leap(bound, lo, hi)) return;

  // Models with the breaking candidate, when the fixed variables and it are admissible.
  double tolK;
  const double smallest = TEST(W, broken, tolK);
  if (tolK >= g.pivotFloor && smallest >= g.tol) {
    Frame* W2 = CopyFrame(W, -1);
    if (W2 == nullptr) return;
    Enter(*W2, broken);
    ++g.visits;
    Offer(W2->numIn, W2->at(W2->n, W2->n), W2->id);
    if (g.status == 0) ForwardPass(*W2);
    Pop();
    if (g.status != 0) return;
  }
  // Models without it.
  Frame* W3 = CopyFrame(W, broken);
  if (W3 == nullptr) return;
  ForwardPass(*W3);
  Pop();
}

// Writes the t-values of every kept model to TVALUES, rows NMODELS + 1 onwards.
void Output(double* store, int LD, int dfObs, std::int32_t& NMODELS, double* TVALUES, int LDT) {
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

// The whole search: preparation, forced variables, the tree, the output.
void FORWD(int NV, double* store, int intercept, int NOBS, const std::int32_t* list, int LD,
           double* work, double TOL, std::int32_t& NMODELS, double* TVALUES, int LDT) {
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
  Frame* R = Push();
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
    if (!(TEST(*R, k, tolK) >= g.tol)) {
      g.status = kSearchForcedVif;
      return;
    }
    Enter(*R, k);
  }
  ForwardPass(*R);
  Pop();
  if (g.status != 0) return;
  const int dfObs = NOBS - std::min(intercept, 1);
  Output(store, LD, dfObs, NMODELS, TVALUES, LDT);
}

}  // namespace

void SCREEN(const int& NV, double* STORE, const int& INTERCEPT, const int& NP, const int& NF,
            const int& NOBS, const int& CRIT, const int& NBEST, std::int32_t* IWORK,
            const int& LD, const int& NIWORK, double* DWORK, const int& NDWORK,
            const double& TOL, std::int32_t& NMODELS, double* TVALUES, const int& LDT,
            std::int32_t& STATUS) {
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
  FORWD(NV, STORE, INTERCEPT, NOBS, IWORK, LD, DWORK, TOL, NMODELS, TVALUES, LDT);
  gLastVisits = g.visits;
  STATUS = g.status;
}

long long LastSearchVisits() { return gLastVisits; }

}  // namespace quenlib
