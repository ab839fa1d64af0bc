// FITMODEL on the NIST StRD linear-regression data sets Norris and Pontius: at least 12 correct
// digits on the certified estimates, standard errors, residual SD and R-squared; on Wampler 3 to
// 5 (a fifth-degree polynomial, the hardest of them with noise) 14 on the standard errors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuenlibCalls.h"

namespace numlib_test {
namespace {

struct Observation { double y, x; };

std::vector<Observation> ReadData(const std::string& name) {
  std::ifstream in(std::string(KORVANA_TEST_DIR) + "/nist/" + name);
  std::vector<Observation> data;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    Observation o{};
    fields >> o.y >> o.x;
    data.push_back(o);
  }
  return data;
}

// Log relative error: the number of agreeing significant digits.
double Lre(double actual, double certified) {
  if (actual == certified) return 16;
  return -std::log10(std::fabs(actual - certified) / std::fabs(certified));
}

// The data as fitting years 1..N with x (and x²) as indicators; a target year follows.
FitCall NistFit(const std::vector<Observation>& data, bool quadratic) {
  FitCall c;
  c.n = static_cast<int32_t>(data.size()) + 1;
  c.numInd = quadratic ? 2 : 1;
  for (int i = 0; i < c.n; ++i) {
    c.years[i] = i + 1;
    const double x = i < c.n - 1 ? data[i].x : 0.0;
    c.y[i] = i < c.n - 1 ? data[i].y : kMiss;
    c.X(i + 1, 1) = x;
    if (quadratic) c.X(i + 1, 2) = x * x;
  }
  if (quadratic) c.Include({1, 2}); else c.Include({1});
  return c;
}

struct Certified { std::vector<double> estimate, se; double residualSd, rSquared; };

void ExpectCertified(const FitCall& c, const Certified& k) {
  for (size_t j = 0; j < k.estimate.size(); ++j) {
    const int row = static_cast<int>(j) + 1;
    EXPECT_GE(Lre(c.Coef(row, 1), k.estimate[j]), 12) << "estimate " << row << ": " << c.Coef(row, 1);
    EXPECT_GE(Lre(c.Coef(row, 2), k.se[j]), 12) << "standard error " << row << ": " << c.Coef(row, 2);
  }
  EXPECT_GE(Lre(c.Stat(14), k.residualSd), 12) << c.Stat(14);
  EXPECT_GE(Lre(c.Stat(11) / 100, k.rSquared), 12) << c.Stat(11);
}

TEST(NistReference, Norris) {
  const auto data = ReadData("norris.txt");
  ASSERT_EQ(data.size(), 36u);
  FitCall c = NistFit(data, false);
  ASSERT_EQ(c.Run(), 0);
  ExpectCertified(c, {{-0.262323073774029, 1.00211681802045},
                      {0.232818234301152, 0.429796848199937E-03},
                      0.884796396144373, 0.999993745883712});
}

TEST(NistReference, Pontius) {
  const auto data = ReadData("pontius.txt");
  ASSERT_EQ(data.size(), 40u);
  FitCall c = NistFit(data, true);
  const int status = c.Run();
  ASSERT_TRUE(status == 0 || status == -3) << status;  // x and x² are nearly collinear
  ExpectCertified(c, {{0.673565789473684E-03, 0.732059160401003E-06, -0.316081871345029E-14},
                      {0.107938612033077E-03, 0.157817399981659E-09, 0.486652849992036E-16},
                      0.205177424076185E-03, 0.999999900178537});
}

// Wampler 3, 4 and 5: y = 1 + x + ... + x⁵ plus the same noise scaled by 1, 100 and 10000, for
// x = 0..20; every certified estimate is 1. The certified values were checked in exact rational
// arithmetic.
TEST(NistReference, WamplerStandardErrorsToFourteenDigits) {
  constexpr int kNoise[21] = {759,   -2048, 2048, -2048, 2523, -2048, 2048,  -2048, 1838, -2048, 2048,
                              -2048, 1838,  -2048, 2048, -2048, 2523, -2048, 2048, -2048, 759};
  struct Case {
    const char* name;
    double scale;
    std::vector<double> se;
    double residualSd;
  };
  const Case cases[] = {
      {"Wampler3", 1.0,
       {2152.32624678170, 2363.55173469681, 779.343524331583, 101.475507550350, 5.64566512170752,
        0.112324854679312},
       2360.14502379268},
      {"Wampler4", 100.0,
       {215232.624678170, 236355.173469681, 77934.3524331583, 10147.5507550350, 564.566512170752,
        11.2324854679312},
       236014.502379268},
      {"Wampler5", 10000.0,
       {21523262.4678170, 23635517.3469681, 7793435.24331583, 1014755.07550350, 56456.6512170752,
        1123.24854679312},
       23601450.2379268},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FitCall c;
    c.n = 22;
    c.numInd = 5;
    for (int i = 0; i < c.n; ++i) {
      const double x = i < 21 ? i : 0.0;
      c.years[i] = i + 1;
      double power = 1.0, y = 0.0;
      for (int d = 0; d <= 5; ++d, power *= x) {
        y += power;
        if (d >= 1) c.X(i + 1, d) = power;
      }
      c.y[i] = i < 21 ? y + k.scale * kNoise[i] : kMiss;
    }
    c.Include({1, 2, 3, 4, 5});
    const int status = c.Run();
    ASSERT_TRUE(status == 0 || status == -3) << status;  // the powers are collinear
    for (int row = 1; row <= 6; ++row) {
      // An estimate of 1 beside a standard error of up to 2e7: its error is judged against that.
      EXPECT_LE(std::fabs(c.Coef(row, 1) - 1.0), 1e-12 * k.se[row - 1])
          << "estimate " << row << ": " << c.Coef(row, 1);
      EXPECT_GE(Lre(c.Coef(row, 2), k.se[row - 1]), 14)
          << "standard error " << row << ": " << c.Coef(row, 2);
    }
    EXPECT_GE(Lre(c.Stat(14), k.residualSd), 14) << c.Stat(14);
  }
}

}  // namespace
}  // namespace numlib_test
