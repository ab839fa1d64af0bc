// The routines called from several threads at once give every thread the answers a single thread
// gets: no call shares work memory with a call of another thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SearchCalls.h"

namespace {

using search_test::Call;
using search_test::MakeCall;

// Everything one round of calls writes, compared byte by byte.
struct Answers {
  std::vector<double> doubles;
  std::vector<std::int32_t> ints;
  bool operator==(const Answers& o) const {
    return doubles.size() == o.doubles.size() && ints == o.ints &&
           std::memcmp(doubles.data(), o.doubles.data(), doubles.size() * sizeof(double)) == 0;
  }
};

void Append(Answers& a, const double* d, std::size_t n) { a.doubles.insert(a.doubles.end(), d, d + n); }
void Append(Answers& a, const std::int32_t* v, std::size_t n) { a.ints.insert(a.ints.end(), v, v + n); }

// One case per thread: its own data (seed, years, trend, forced and free indicators), so that
// work memory shared between threads would mix the results of different problems.
Call CaseFor(int aCase) {
  Call c = MakeCall(101u + static_cast<unsigned>(aCase), 20 + aCase % 12);
  c.trend = aCase % 3;
  c.orth = aCase % 2;
  c.offset = c.orth == 1 ? 0.0 : 1990.0;
  c.options[0] = (aCase % 2 == 0) ? 3 : -8;  // ordering criterion
  c.options[1] = c.options[2] = 1;           // highlight wrong signs and non-significant terms
  c.options[6] = 3 + aCase % 3;              // cut sizes above this
  c.Forced({static_cast<std::int32_t>(4 + aCase % 5)});
  c.FreeRange(10 + aCase % 4, 8 + aCase % 6);
  return c;
}

Answers RunCase(int aCase) {
  Answers a;
  Call c = CaseFor(aCase);
  const search_test::Fit fit = search_test::FitModel(c, {1, 2, 3, c.forced[0]}, c.miss);
  Append(a, &fit.err, 1);
  Append(a, fit.stats, std::size(fit.stats));
  Append(a, fit.coef, std::size(fit.coef));
  Append(a, fit.varcov, std::size(fit.varcov));
  Append(a, fit.cases, std::size(fit.cases));
  Append(a, fit.limits, std::size(fit.limits));

  numlib_test::TrendCall trend;
  trend.n = c.n;
  std::copy(std::begin(c.y), std::end(c.y), trend.y);
  std::copy(std::begin(c.years), std::end(c.years), trend.years);
  trend.Run();
  Append(a, &trend.numWindows, 1);
  Append(a, &trend.testTrend, 1);
  Append(a, trend.errs, std::size(trend.errs));
  for (const double* d : {trend.start, trend.end, trend.pLin, trend.pQuad, trend.fitLin, trend.fitQuad})
    Append(a, d, std::size(trend.start));

  numlib_test::CorrCall corr;
  corr.n = c.n;
  std::copy(std::begin(c.y), std::end(c.y), corr.y);
  std::copy(std::begin(c.years), std::end(c.years), corr.years);
  std::copy(std::begin(c.x), std::end(c.x), corr.x);
  corr.numInd = 30;
  corr.correct = 1 + aCase % 2;
  corr.Include({1, 2, 3, 5, 8, 13});
  corr.Run();
  Append(a, &corr.err, 1);
  Append(a, corr.r, std::size(corr.r));

  for (int routine = 0; routine < 2; ++routine) {
    const std::int32_t status = routine == 0 ? c.Single() : c.BestSubset();
    Append(a, &status, 1);
    Append(a, c.stats.data(), c.stats.size());
    Append(a, c.tvalues.data(), c.tvalues.size());
    Append(a, c.tcodes.data(), c.tcodes.size());
    Append(a, c.best, 15);
  }
  Append(a, &c.numModels, 1);
  Append(a, &c.numTValues, 1);
  Append(a, c.includedInd, 33);
  Append(a, c.excludedInd, 33);
  Append(a, &c.rms, 1);
  return a;
}

TEST(ConcurrentCalls, EveryThreadGetsTheSingleThreadedAnswers) {
  constexpr int kThreads = 6, kRounds = 4;
  std::vector<Answers> expected;
  for (int k = 0; k < kThreads; ++k) expected.push_back(RunCase(k));
  // The cases differ, so a thread reading another one's work memory cannot pass unseen.
  for (int k = 1; k < kThreads; ++k) ASSERT_FALSE(expected[k] == expected[0]) << "case " << k;

  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([k, &expected, &failures] {
      for (int round = 0; round < kRounds; ++round)
        if (!(RunCase(k) == expected[k])) {
          failures[k] = "case " + std::to_string(k) + " differs in round " + std::to_string(round);
          return;
        }
    });
  for (std::thread& t : threads) t.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

}  // namespace
