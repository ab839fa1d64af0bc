// Components and distances between years, against R's prcomp(scale. = TRUE) (see
// make_scenario_reference.R), and the invariants that hold whatever the signs of the eigenvectors.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "ExpectError.h"
#include "ScenarioReference.h"
#include "models/UScenarioModel.h"

namespace ref = scenario_reference;

namespace {

// The reference data in indicator columns 3, 7, 12 and 20, so that the model must follow the
// indicator numbers rather than the column positions.
struct TReferenceSelection {
  TIndicatorMatrix data{};
  TIndicatorArray indicators{};
  TReferenceSelection() {
    const int columns[] = {3, 7, 12, 20};
    for (int c = 0; c < ref::kColumns; ++c) {
      indicators[c + 1] = columns[c];
      for (int r = 0; r < ref::kRows; ++r) data(r + 1, columns[c]) = ref::kData[r * ref::kColumns + c];
    }
  }
};

class ScenarioComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model().Reset();
    model().SetDebugLevel(0);
  }
  void TearDown() override { TScenarioModel::FreeInstance(); }
  static TScenarioModel& model() { return TScenarioModel::Instance(); }
};

void ExpectMatrixNear(const TMatrix& aActual, const double* aRowByRow, int aSize, double aTolerance) {
  ASSERT_EQ(aActual.NrOfRows(), aSize);
  ASSERT_EQ(aActual.NrOfColumns(), aSize);
  for (int r = 1; r <= aSize; ++r)
    for (int c = 1; c <= aSize; ++c)
      EXPECT_NEAR(aActual.GetVal(c, r), aRowByRow[(r - 1) * aSize + (c - 1)], aTolerance)
          << "row " << r << ", column " << c;
}

}  // namespace

// The number of components kept: the first whose cumulative share reaches the minimum, raised to
// the caller's minimum; the rows of the example are those a reader can check by eye.
TEST_F(ScenarioComponentsTest, ComponentsToKeepFollowTheShareAndTheCallersMinimum) {
  TVector share(3);
  share.SetVal(1, 0.55);
  share.SetVal(2, 0.79);
  share.SetVal(3, 0.86);
  struct Case { double minShare; int minComponents; int expected; const char* why; };
  const Case cases[] = {
      {0.8, 0, 3, "0.79 falls short, 0.86 reaches"},
      {0.8, 4, 4, "the caller's minimum wins, even above the number of indicators"},
      {0.79, 0, 2, "reaching counts (>=)"},
      {0.9, 0, 1, "none reaches: one component"},
      {0.5, 2, 2, "the caller's minimum above the share's choice"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TScenarioModel::ComponentsToKeep(share, c.minShare, c.minComponents), c.expected) << c.why;
}

// Distances over the components that explain 95 %, and over all of them when the caller asks for
// four; the component deviations, the cumulative shares and the standardisation match R.
TEST_F(ScenarioComponentsTest, DistancesAndComponentsMatchR) {
  TReferenceSelection s;
  struct Case { int minComponents; int expectedComponents; const double* distances; };
  const Case cases[] = {{0, ref::kComponents95, ref::kDistances95}, {4, 4, ref::kDistancesAll}};
  for (const Case& c : cases) {
    int components = c.minComponents;
    const TMatrix D = model().GetDistanceMatrix(s.data, s.indicators, ref::kRows, 0.95, components);
    EXPECT_EQ(components, c.expectedComponents);
    ExpectMatrixNear(D, c.distances, ref::kRows, 1e-9);
  }
  ASSERT_TRUE(model().EigenValuesAvailable());
  const TMatrix& ev = model().EigenValues();
  ASSERT_EQ(ev.NrOfColumns(), 4);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_NEAR(ev.GetVal(k, k), ref::kSdev[k - 1], 1e-10) << k;
    EXPECT_NEAR(model().Means().GetVal(k), ref::kMeans[k - 1], 1e-10) << k;
    EXPECT_NEAR(model().StdDevs().GetVal(k), ref::kStdDevs[k - 1], 1e-10) << k;
    // R rounds the cumulative shares to five digits.
    EXPECT_NEAR(TScenarioModel::CalcTotalExplVariance(4, k, ev), ref::kCumulative[k - 1], 6e-6) << k;
  }
  EXPECT_EQ(ev.GetVal(1, 2), 0.0);
}

// All thirty indicators are analysed; with every component kept the distances are those of the
// standardised data themselves (a rotation keeps distances), symmetric with a zero diagonal.
TEST_F(ScenarioComponentsTest, ThirtyIndicatorsWithAllComponentsKeepTheStandardisedDistances) {
  constexpr int n = 40, p = 30;
  std::mt19937 random(11);
  std::normal_distribution<double> normal(0.0, 1.0);
  TIndicatorMatrix data{};
  TIndicatorArray indicators{};
  for (int j = 1; j <= p; ++j) {
    indicators[j] = p + 1 - j;  // reversed numbers, no terminating 0
    for (int i = 1; i <= n; ++i) data(i, j) = 10.0 * j + normal(random) + (j % 3 == 0 ? data(i, 1) : 0);
  }
  int components = p;
  const TMatrix D = model().GetDistanceMatrix(data, indicators, n, 0.99, components);
  EXPECT_EQ(components, p);
  EXPECT_EQ(TScenarioModel::GetNumIndicators(indicators), p);
  EXPECT_NEAR(TScenarioModel::CalcExplVariance(p, model().EigenValues()).GetVal(p), 1.0, 1e-12);

  const TMatrix input = TScenarioModel::FillInputMatrix(data, indicators, n);
  for (int a = 1; a <= n; ++a) {
    EXPECT_EQ(D.GetVal(a, a), 0.0);
    for (int b = 1; b < a; ++b) {
      double expected = 0;
      for (int j = 1; j <= p; ++j) {
        const double z = (input.GetVal(j, a) - input.GetVal(j, b)) / model().StdDevs().GetVal(j);
        expected += z * z;
      }
      EXPECT_NEAR(D.GetVal(a, b), expected, 1e-8 * expected) << a << ", " << b;
      EXPECT_EQ(D.GetVal(a, b), D.GetVal(b, a));
    }
  }
}

// A constant indicator is not standardised and adds a component of deviation 1 that lies along
// it alone, so it moves no year: over all components the distances stay R's.
TEST_F(ScenarioComponentsTest, ConstantIndicatorAddsAComponentThatMovesNoYear) {
  for (double constant : {5.0, 0.1}) {
    TReferenceSelection s;
    s.indicators[5] = 25;
    for (int r = 1; r <= ref::kRows; ++r) s.data(r, 25) = constant;
    int components = 5;
    const TMatrix D = model().GetDistanceMatrix(s.data, s.indicators, ref::kRows, 0.95, components);
    ExpectMatrixNear(D, ref::kDistancesAll, ref::kRows, 1e-9);
    EXPECT_EQ(model().StdDevs().GetVal(5), 0.0);
    EXPECT_DOUBLE_EQ(model().Means().GetVal(5), constant);
    int unit = 0;
    for (int k = 1; k <= 5; ++k) unit += std::fabs(model().EigenValues().GetVal(k, k) - 1.0) < 1e-12;
    EXPECT_EQ(unit, 1) << constant;
  }
}

// Indicators that are sums or multiples of others leave eigenvalues of 0, which the decomposition
// may give as tiny negative numbers: their deviations are 0, never the root of a negative number.
TEST_F(ScenarioComponentsTest, CollinearIndicatorsGiveFiniteDeviationsAndShares) {
  TReferenceSelection s;
  for (int r = 1; r <= ref::kRows; ++r) {
    s.data(r, 21) = 2 * s.data(r, 3);
    s.data(r, 22) = s.data(r, 3) + 2 * s.data(r, 12);  // its decomposition gives -6e-16
  }
  s.indicators[5] = 21;
  s.indicators[6] = 22;
  int components = 6;
  const TMatrix D = model().GetDistanceMatrix(s.data, s.indicators, ref::kRows, 0.95, components);
  for (int k = 1; k <= 6; ++k) {
    const double deviation = model().EigenValues().GetVal(k, k);
    EXPECT_TRUE(std::isfinite(deviation) && deviation >= 0) << k;
  }
  EXPECT_EQ(model().EigenValues().GetVal(6, 6), 0.0);
  EXPECT_NEAR(TScenarioModel::CalcTotalExplVariance(6, 6, model().EigenValues()), 1.0, 1e-12);
  for (int a = 1; a <= ref::kRows; ++a)
    for (int b = 1; b <= ref::kRows; ++b) EXPECT_TRUE(std::isfinite(D.GetVal(a, b)));
}

// The eigenvalues exist only between a component analysis and FreeMemory; an analysis that cannot
// be made raises instead of leaving earlier or empty results to be used.
TEST_F(ScenarioComponentsTest, MissingOrFailedComponentAnalysisRaises) {
  TReferenceSelection s;
  EXPECT_EQ(ErrorOf([&] { model().GetEigenValues(ref::kRows, 4); }), "No eigenvector matrix in memory!");
  model().GetLoadings(s.data, s.indicators, ref::kRows);
  EXPECT_NO_THROW(model().GetEigenValues(ref::kRows, 4));
  model().FreeMemory();
  EXPECT_EQ(ErrorOf([&] { model().GetEigenValues(ref::kRows, 4); }), "No eigenvector matrix in memory!");

  int components = 0;
  const TIndicatorArray none{};
  EXPECT_EQ(ErrorOf([&] { model().GetDistanceMatrix(s.data, none, ref::kRows, 0.9, components); }),
            "Principal component analysis needs at least one indicator");
  EXPECT_EQ(ErrorOf([&] { model().GetDistanceMatrix(s.data, s.indicators, 1, 0.9, components); }),
            "Principal component analysis of the indicator values failed");
  s.data(4, 7) = std::nan("");
  EXPECT_EQ(ErrorOf([&] { model().GetDistanceMatrix(s.data, s.indicators, ref::kRows, 0.9, components); }),
            "Principal component analysis of the indicator values failed");
  EXPECT_EQ(ErrorOf([&] { model().GetEigenValues(ref::kRows, 4); }), "No eigenvector matrix in memory!");
}

// Reset clears the eigenvalues (keeping their size) and the similar years; the singleton can be
// freed and made again.
TEST_F(ScenarioComponentsTest, ResetAndRecreation) {
  TReferenceSelection s;
  int components = 0;
  model().GetDistanceMatrix(s.data, s.indicators, ref::kRows, 0.95, components);
  model().AddSimilarYear(1, 2003);
  model().Reset();
  EXPECT_FALSE(model().EigenValuesAvailable());
  EXPECT_EQ(model().EigenValues().NrOfColumns(), 4);
  EXPECT_EQ(model().EigenValues().GetVal(1, 1), 0.0);
  EXPECT_EQ(model().GetSimilarYears(), "");
  TScenarioModel::FreeInstance();
  EXPECT_FALSE(TScenarioModel::Instance().EigenValuesAvailable());
}

TEST(ScenarioModelHelperTest, ModelTypeNames) {
  EXPECT_EQ(TScenarioModelHelper::ModelTypeToStr(smNone), "None");
  EXPECT_EQ(TScenarioModelHelper::ModelTypeToStr(smPlain), "Plain residuals");
  EXPECT_EQ(TScenarioModelHelper::ModelTypeToStr(smWeighed), "Weighed residuals");
  EXPECT_EQ(TScenarioModelHelper::StrToModelType("Weighed"), smWeighed);
  EXPECT_EQ(TScenarioModelHelper::StrToModelType("Plain"), smPlain);
  EXPECT_EQ(TScenarioModelHelper::StrToModelType("None"), smNone);
  // The long caption is not a member name.
  EXPECT_EQ(ErrorOf([] { TScenarioModelHelper::StrToModelType("Plain residuals"); }),
            "StrToModelType: Plain residuals is not an element of TScenarioModelType.");
}

// With a debug level the intermediate matrices go to the temporary folder under their names,
// each holding its identifier.
TEST_F(ScenarioComponentsTest, DebugLevelWritesTheMatrices) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("scenario-debug-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const char* previous = std::getenv("TMP");
  const std::string saved = previous ? previous : "";
  ::setenv("TMP", folder.c_str(), 1);
  TReferenceSelection s;
  model().SetDebugLevel(1);
  int components = 0;
  model().GetDistanceMatrix(s.data, s.indicators, ref::kRows, 0.95, components);
  if (previous) {
    ::setenv("TMP", saved.c_str(), 1);
  } else {
    ::unsetenv("TMP");
  }
  const std::pair<const char*, const char*> files[] = {
      {"proj_matrixEigenM.dat", "matrixEigenM"}, {"proj_matrixEigenV.dat", "matrixEigenV"},
      {"proj_scoresco.xml", "scoresCO"},         {"proj_scoresfa.xml", "scoresFA"},
      {"proj_distance.xml", "distance"},         {"vector_expl_var.txt", nullptr}};
  for (const auto& [name, id] : files) {
    std::ifstream in(folder / name);
    ASSERT_TRUE(in) << name;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (id) {
      EXPECT_NE(text.find(std::string("id=\"") + id + "\""), std::string::npos) << name;
    }
  }
  std::filesystem::remove_all(folder);
}
