// Test support: BESTSUBSET cases whose answers are frozen in frozen_bestsubsets.txt (written by
// make_frozen_bestsubsets from a library that predates the capped search), and the digest of
// one call's answers: status, counts, lists, and per row its size, its free indicators and a
// hash of the bits of its statistics, t-values and t-codes.
#pragma once

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LeapsCalls.h"

namespace frozen_test {

using search_test::Call;
using search_test::FromLeaps;
using search_test::kMiss;

struct Case {
  std::string name;
  Call call;
};

// Options: ordering, wrong sign, non-significance, level, VIF limit, maximum VIF, cap, B.
inline void SetOptions(Call& c, std::vector<double> o) {
  for (int k = 0; k < 8; ++k) c.options[k] = o[k];
}

inline std::vector<Case> Cases() {
  std::vector<Case> cases;
  const leaps_fixture::Case* fixtures[] = {&leaps_fixture::kPlain, &leaps_fixture::kForced,
                                           &leaps_fixture::kTrend, &leaps_fixture::kAllOfThem};
  for (const leaps_fixture::Case* f : fixtures) {
    cases.push_back({std::string(f->name), FromLeaps(*f)});
    Call capped = FromLeaps(*f);
    SetOptions(capped, {3, 1, 1, 0.05, 0, 10, 2, static_cast<double>(f->nbest)});
    cases.push_back({std::string(f->name) + "Cap2ByRSquared", capped});
    SetOptions(capped, {-11, 0, 1, 0.1, 0, 10, 3, static_cast<double>(f->nbest)});
    cases.push_back({std::string(f->name) + "Cap3ByTruncatedPress", capped});
  }
  {  // the benchmark's case: 40 years, 20 candidates, linear trend, at most 6, 40 per size
    Call c = search_test::MakeCall(11, 41);
    c.trend = 1;
    c.FreeRange(1, 20);
    SetOptions(c, {3, 1, 1, 0.05, 0, 10, 6, 40});
    cases.push_back({"Twenty Cap6", c});
    SetOptions(c, {0, 1, 1, 0.05, 0, 10, 6, 40});
    cases.push_back({"Twenty Cap6 Unordered", c});
    SetOptions(c, {5, 1, 1, 0.05, 0, 10, 0, 40});
    cases.push_back({"Twenty Cap0 ByCp", c});
  }
  {  // quadratic trend, forced indicators, fewer kept per size, ranks
    Call c = search_test::MakeCall(12, 45);
    c.trend = 2;
    c.orth = 0;
    c.offset = 1990.0;
    c.Forced({21, 22});
    c.FreeRange(1, 14);
    for (int j = 0; j < 30; ++j) c.order[j] = 30 - j;
    c.signs[0] = 1;
    c.signs[1] = -1;
    SetOptions(c, {-8, 1, 1, 0.05, 0, 10, 3, 10});
    cases.push_back({"Forced Quadratic Cap3 B10", c});
    c.rms = 0.8;
    SetOptions(c, {11, 0, 1, 0.01, 0, 10, 5, 7});
    cases.push_back({"Forced Given Rms Cap5 B7", c});
  }
  {  // the variance-inflation limit on indicators that share a factor
    Call c = search_test::MakeCall(13, 35);
    c.trend = 1;
    c.FreeRange(1, 18);
    SetOptions(c, {4, 1, 1, 0.05, 1, 1.6, 4, 8});
    cases.push_back({"MaxVif1.6 Cap4", c});
    SetOptions(c, {4, 1, 1, 0.05, 1, 1.6, 30, 8});
    cases.push_back({"MaxVif1.6 Uncapped", c});
    c.Forced({3});
    c.FreeRange(4, 15);
    SetOptions(c, {8, 0, 0, 0.05, 1, 1.25, 3, 12});
    cases.push_back({"MaxVif1.25 Forced Cap3", c});
  }
  {  // 30 candidates, no trend, at most 2
    Call c = search_test::MakeCall(14, 45);
    c.FreeRange(1, 30);
    SetOptions(c, {3, 0, 0, 0.05, 0, 10, 2, 40});
    cases.push_back({"Thirty Cap2", c});
  }
  {  // a candidate nearly a copy of another: too collinear to be swept beside it
    Call c = search_test::MakeCall(15, 30);
    c.trend = 1;
    for (int i = 1; i <= c.n; ++i) c.X(i, 12) = c.X(i, 1) + 1e-6 * c.X(i, 7);
    c.FreeRange(1, 12);
    SetOptions(c, {3, 1, 1, 0.05, 0, 10, 4, 15});
    cases.push_back({"NearCopy Cap4", c});
    SetOptions(c, {0, 1, 1, 0.05, 0, 10, 30, 15});
    cases.push_back({"NearCopy Uncapped", c});
  }
  {  // yields that a few indicators fit all but exactly: the search reports the perfect fit
    Call c = search_test::MakeCall(16, 20);
    for (int i = 1; i <= c.n - 1; ++i)
      c.y[i - 1] = 2.0 * c.X(i, 2) - c.X(i, 5) + 0.5 * c.X(i, 8) + 0.25 * c.X(i, 9) +
                   3e-5 * c.X(i, 20);
    c.FreeRange(1, 10);
    SetOptions(c, {3, 1, 1, 0.05, 0, 10, 2, 20});
    cases.push_back({"PerfectFit Cap2", c});
  }
  return cases;
}

inline std::uint64_t Hash(std::uint64_t h, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  return h;
}

inline void List(std::string& out, const char* label, const std::int32_t* v, int count) {
  out += label;
  for (int k = 0; k < count; ++k) out += " " + std::to_string(v[k]);
  out += "\n";
}

// The digest of BESTSUBSET's answers for c (called through `proc`).
inline std::string Digest(quenlib::TBestSubsetProc proc, const Case& k) {
  Call c = k.call;
  c.Reset();
  proc(&c.n, c.y, c.years, c.x, &c.ldObs, &c.numInd, &c.trend, &c.rms, &c.orth, &c.offset, &c.miss,
       c.options, c.order, c.signs, &c.numForced, &c.numFree, c.forced, c.free, &c.ldStats,
       &c.numCols, c.stats.data(), c.tvalues.data(), c.tcodes.data(), &c.err, &c.numModels,
       &c.numTValues, c.includedInd, c.excludedInd, c.best);
  char line[160], rms[40];
  // Hexadecimal digits through to_chars: the same text under every locale.
  *std::to_chars(rms, rms + sizeof rms - 1, c.rms, std::chars_format::hex).ptr = '\0';
  std::snprintf(line, sizeof line, "case %s\nstatus %d rows %d columns %d rms %s\n",
                k.name.c_str(), c.err, c.numModels, c.numTValues, rms);
  std::string out = line;
  List(out, "included", c.includedInd, 33);
  List(out, "excluded", c.excludedInd, 33);
  List(out, "best", c.best, 15);
  int numFree = 0;
  while (numFree < c.numTValues && c.includedInd[numFree] > 0) ++numFree;
  for (int r = 1; r <= c.numModels && r <= search_test::kRows; ++r) {
    std::snprintf(line, sizeof line, "row %d size %d members", r, static_cast<int>(c.S(r, 2)));
    out += line;
    for (int j = 1; j <= numFree; ++j)
      if (c.T(r, j) != kMiss) out += " " + std::to_string(c.includedInd[j - 1]);
    std::uint64_t h = 14695981039346656037ULL;
    for (int col = 1; col <= 15; ++col) {
      const double v = c.S(r, col);
      h = Hash(h, &v, sizeof v);
    }
    for (int col = 1; col <= search_test::kCols; ++col) {
      const double t = c.T(r, col);
      const std::int32_t code = c.C(r, col);
      h = Hash(h, &t, sizeof t);
      h = Hash(h, &code, sizeof code);
    }
    std::snprintf(line, sizeof line, " hash %016" PRIx64 "\n", h);
    out += line;
  }
  return out;
}

}  // namespace frozen_test
