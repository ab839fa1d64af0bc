// The time-trend fit: the arrays handed to TIMETREND, its window table and automatic choice
// against R and against the routine called directly, the fitted trend of each order, and the
// refusals that keep a year array within its 45 entries.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "TimetrendReference.h"
#include "app/UTimetrendFit.h"
#include "platform/LibraryLoader.h"

namespace {

namespace ref = timetrend_reference;

// Feeds yield rows and options to BuildTimetrendObservations, which leaves out uncounted and
// excluded years and appends the target year, and passes the result to TTimetrendFit::Fit. Fit
// runs the routine it was constructed with and returns windows, p-values, fitted values and the
// chosen order. These are compared with reference tables, with a direct call of the routine or
// with exact error texts. The library object is static: it is loaded on first use and outlives the
// tests that call through the returned pointer.
quenlib::TTimeTrendProc Timetrend() {
  static const platform::QuenlibLibrary library{std::filesystem::path(KORVANA_BIN_DIR)};
  return library.Routines().TIMETREND;
}

// Gives the yields consecutive years from aFirst and sets Included to 1: Rows(1990, {5, 6}) holds
// 1990 with 5 and 1991 with 6. A test that needs an uncounted year changes its row afterwards.
std::vector<TTrendYieldRow> Rows(int aFirst, const std::vector<double>& aYields) {
  std::vector<TTrendYieldRow> rows;
  for (std::size_t i = 0; i < aYields.size(); ++i) rows.push_back({aFirst + static_cast<int>(i), 1, aYields[i]});
  return rows;
}

TTimetrendOptions Options(int aFirst, int aLast, int aTarget, int aOffset = 1965, TTransformType aTransform = tfNone,
                          TTrendModelType aModel = tmAutoUpToQuadratic) {
  // MinWindowSize is not set here and keeps the default of the type; tests that depend on a
  // certain size set it themselves.
  TTimetrendOptions o;
  o.FirstYear = aFirst;
  o.LastYear = aLast;
  o.TargetYear = aTarget;
  // 1900 lies before the spans used here and so removes no year from them. Tests add their real
  // exclusions behind it, so the list also holds an entry without effect.
  o.ExcludedYears = {1900};
  o.YearOffset = aOffset;
  o.Transform = aTransform;
  o.TrendModel = aModel;
  o.Significance = 0.05;
  return o;
}

::testing::AssertionResult Near(double aActual, double aExpected, double aRelative) {
  // The tolerance is relative for expected values above 1 and absolute below: with 1e-8, an
  // expected 200 allows 2e-6 and an expected 0.0003 allows 1e-8. Without the floor of 1, p-values
  // near zero would have to agree far more closely. A NaN fails the comparison and is reported as
  // a difference.
  if (std::fabs(aActual - aExpected) <= aRelative * std::max(1.0, std::fabs(aExpected)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << aActual << " differs from " << aExpected;
}

// Holds only a reference and pointers to the constant reference tables, apart from the list of
// excluded years, so the tables must outlive it. A bare pointer has lost the array length, which
// is why the counts travel beside them.
struct TReferenceCase {
  const char* Name;
  const ref::TCase& Case;
  const double* Yields;
  std::size_t NumYields;
  std::vector<int> Excluded;
  // Calendar years that take part in the fit, with the target year last; the last observed year is
  // therefore at NumYears - 2.
  const double* Years;
  std::size_t NumYears;
  const double* PLinear;
  const double* PQuadratic;
  // Taken from the length of the linear p-values; the quadratic ones are read with the same count
  // and need as many entries.
  std::size_t NumWindows;
  const double* FittedLinear;
  const double* FittedQuadratic;
};

// Pastes the case name into the names of its tables: Wheat30 gives ref::kWheat30,
// ref::kWheat30Yields and so on. The excluded years come last as variable arguments, because
// braces do not protect commas in a macro call: {2003, 2011} would otherwise split into two
// arguments. std::size needs the real arrays, so the lengths are taken here, before they decay to
// pointers.
#define REFERENCE_CASE(name, ...)                                                                            \
  TReferenceCase {                                                                                           \
    #name, ref::k##name, ref::k##name##Yields, std::size(ref::k##name##Yields), __VA_ARGS__,                 \
        ref::k##name##Years, std::size(ref::k##name##Years), ref::k##name##PLinear, ref::k##name##PQuadratic, \
        std::size(ref::k##name##PLinear), ref::k##name##FittedLinear, ref::k##name##FittedQuadratic         \
  }

// Demo yields of 30 and 14 years; gap years (an excluded first and last year among them), the
// logarithmic transform and offsets from 1965 to 2000, and a smallest window of 6 in one case.
std::vector<TReferenceCase> ReferenceCases() {
  return {REFERENCE_CASE(Wheat30, std::vector<int>{}),
          REFERENCE_CASE(Wheat30Gaps, std::vector<int>{2003, 2011}),
          REFERENCE_CASE(Wheat30GapsLinear, std::vector<int>{1990, 2003, 2019}),
          REFERENCE_CASE(Maize14, std::vector<int>{}),
          REFERENCE_CASE(Maize14GapLog, std::vector<int>{2010})};
}

// Turns a reference case into options for the fit; the model stays automatic up to quadratic and
// the level 0.05 unless the caller changes them.
TTimetrendOptions OptionsOf(const TReferenceCase& aCase) {
  TTimetrendOptions o = Options(aCase.Case.First, aCase.Case.Last, aCase.Case.Target, aCase.Case.Offset,
                                aCase.Case.Logarithmic ? tfLogarithmic : tfNone);
  o.ExcludedYears.insert(o.ExcludedYears.end(), aCase.Excluded.begin(), aCase.Excluded.end());
  o.MinWindowSize = aCase.Case.MinWindow;
  return o;
}

TEST(TimetrendFit, WindowTableAndFittedTrendsAgreeWithR) {
  for (const TReferenceCase& c : ReferenceCases()) {
    SCOPED_TRACE(c.Name);
    const TTimetrendOptions options = OptionsOf(c);
    const TTimetrendObservations obs =
        BuildTimetrendObservations(Rows(c.Case.First, {c.Yields, c.Yields + c.NumYields}), options);
    // Both counts include the target year, which has no observed yield.
    ASSERT_EQ(obs.NumObs, static_cast<int>(c.NumYears));
    const TTimetrendResult result = TTimetrendFit(Timetrend()).Fit(obs, options);
    ASSERT_EQ(result.Windows.size(), c.NumWindows);
    // The last entry is the target year, so the last observed year is the one before it.
    const int lastObserved = static_cast<int>(c.Years[c.NumYears - 2]);
    for (std::size_t w = 0; w < c.NumWindows; ++w) {
      SCOPED_TRACE(w + 1);
      // The window column shows calendar years also under the logarithmic transform.
      EXPECT_EQ(result.Windows[w].FirstYear, static_cast<int>(c.Years[w]));
      // Windows shrink from the front: each starts one observed year later than the one before,
      // and all end in the same year. Since the start is looked up by position, a gap year is
      // jumped over instead of opening a window of its own.
      EXPECT_EQ(result.Windows[w].LastYear, lastObserved);
      EXPECT_TRUE(Near(result.Windows[w].PLinear, c.PLinear[w], 1e-8));
      EXPECT_TRUE(Near(result.Windows[w].PQuadratic, c.PQuadratic[w], 1e-8));
    }
    // The result arrays count from 1, the reference tables from 0. The last entry is the value
    // predicted for the target year.
    for (int i = 1; i <= obs.NumObs; ++i) {
      EXPECT_TRUE(Near(result.FittedLinear[i], c.FittedLinear[i - 1], 1e-10)) << i;
      EXPECT_TRUE(Near(result.FittedQuadratic[i], c.FittedQuadratic[i - 1], 1e-10)) << i;
    }
    EXPECT_TRUE(result.Warnings.empty());
  }
}

// The automatic choice is made on window 1 by R's p-values; a fixed model is answered as it is.
TEST(TimetrendFit, AutomaticChoiceFollowsTheFirstWindowsPValues) {
  for (const TReferenceCase& c : ReferenceCases()) {
    for (double level : {0.001, 0.01, 0.05, 0.1}) {
      SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(level));
      TTimetrendOptions options = OptionsOf(c);
      options.Significance = level;
      const TTimetrendObservations obs =
          BuildTimetrendObservations(Rows(c.Case.First, {c.Yields, c.Yields + c.NumYields}), options);
      // A p-value equal to the level is not significant, since the comparison is strict.
      const bool linear = c.PLinear[0] < level, quadratic = c.PQuadratic[0] < level;
      // The quadratic term is looked at first and wins even if the linear one is not significant.
      // With p-values 0.2 (linear) and 0.03 (quadratic) at level 0.05, "up to quadratic" gives 2
      // but "up to linear" gives 0.
      const struct { TTrendModelType model; int expected; } choices[] = {
          {tmNone, 0}, {tmLinear, 1}, {tmQuadratic, 2},
          {tmAutoUpToLinear, linear ? 1 : 0}, {tmAutoUpToQuadratic, quadratic ? 2 : linear ? 1 : 0}};
      for (const auto& choice : choices) {
        options.TrendModel = choice.model;
        EXPECT_EQ(TTimetrendFit(Timetrend()).Fit(obs, options).TestTrend, choice.expected) << choice.model;
      }
    }
  }
}

// The class hands TIMETREND what a caller that builds the arrays by hand would: the same windows,
// p-values, fitted values and choice.
TEST(TimetrendFit, AgreesWithTimetrendCalledDirectly) {
  for (const TReferenceCase& c : ReferenceCases()) {
    SCOPED_TRACE(c.Name);
    const TTimetrendOptions options = OptionsOf(c);
    const TTimetrendResult result = TTimetrendFit(Timetrend()).Fit(
        BuildTimetrendObservations(Rows(c.Case.First, {c.Yields, c.Yields + c.NumYields}), options), options);

    std::int32_t n = 0;
    double y[45] = {}, t[45] = {};
    // n moves on only for years that are kept, so y and t stay dense and in step when a gap year
    // is skipped.
    for (std::size_t i = 0; i < c.NumYields; ++i) {
      const int year = c.Case.First + static_cast<int>(i);
      if (std::find(c.Excluded.begin(), c.Excluded.end(), year) != c.Excluded.end()) continue;
      y[n] = c.Yields[i];
      t[n++] = c.Case.Logarithmic ? std::log(year - c.Case.Offset) : year - c.Case.Offset;
    }
    // The target year gets a time value but no yield; its y entry keeps the 0 from the
    // initialization. It is counted in n all the same, so that the routine returns a fitted value
    // for it.
    t[n] = c.Case.Logarithmic ? std::log(c.Case.Target - c.Case.Offset) : c.Case.Target - c.Case.Offset;
    ++n;
    // The window size, trend choice and level must be the same as those in OptionsOf; otherwise
    // the two calls would answer different questions and testTrend could differ for no fault of
    // the class.
    const std::int32_t minWindow = c.Case.MinWindow, userTrend = 4;
    const double level = 0.05, miss = MissingValue;
    // testTrend starts at -1, which is no trend order, so an output the routine never wrote cannot
    // pass for "no trend".
    std::int32_t windows = 0, testTrend = -1, errs[45] = {};
    // These arrays start without values, so only the first "windows" entries of the window columns
    // and the first n fitted values may be read below.
    double start[45], end[45], pLin[45], pQuad[45], fitLin[45], fitQuad[45];
    Timetrend()(&n, y, t, &minWindow, &windows, start, end, pLin, pQuad, fitLin, fitQuad, &userTrend, &level,
                &testTrend, &miss, errs);
    ASSERT_EQ(static_cast<int>(result.Windows.size()), windows);
    EXPECT_EQ(result.TestTrend, testTrend);
    for (int w = 0; w < windows; ++w) {
      // Exact equality is intended: both sides come from the same routine, so even a rounding
      // difference would mean that the class had passed other inputs.
      EXPECT_EQ(result.Windows[w].PLinear, pLin[w]);
      EXPECT_EQ(result.Windows[w].PQuadratic, pQuad[w]);
    }
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(result.FittedLinear[i + 1], fitLin[i]);
      EXPECT_EQ(result.FittedQuadratic[i + 1], fitQuad[i]);
    }
  }
}

// A stand-in for TIMETREND that only counts its calls.
int gCalls = 0;
// The parameter list has to match TTimeTrendProc exactly, because the function is handed over as a
// plain pointer in place of the library routine.
void CountingTimetrend(const std::int32_t*, const double*, const double*, const std::int32_t*, std::int32_t*,
                       double*, double*, double*, double*, double*, double*, const std::int32_t*, const double*,
                       std::int32_t*, const double*, std::int32_t* aErrNums) {
  ++gCalls;
  // Status 0 for the first window lets Fit finish without raising an error; the other outputs are
  // left as the caller set them.
  aErrNums[0] = 0;
}

TEST(TimetrendFit, ObservationsAreTheCountedYearsAndTheTarget) {
  // 1993 does not count (Included 0), 1994 is excluded; the target year gets yield 0.
  std::vector<TTrendYieldRow> rows = Rows(1990, {5, 6, 7, 8, 9, 10});
  // Index 3 is the year 1993, as the rows start at 1990.
  rows[3].Included = 0;
  TTimetrendOptions options = Options(1990, 1995, 1997, 1980);
  options.ExcludedYears.push_back(1994);
  const TTimetrendObservations obs = BuildTimetrendObservations(rows, options);
  ASSERT_EQ(obs.NumObs, 5);
  EXPECT_EQ(obs.Years, (std::vector<int>{1990, 1991, 1992, 1995, 1997}));
  // Offset 1980 turns 1990, 1991, 1992, 1995 and 1997 into 10, 11, 12, 15 and 17. The yield of
  // 1995 is 10, the sixth input, which shows that years and yields stay paired across the two
  // gaps.
  const double years[] = {10, 11, 12, 15, 17}, yields[] = {5, 6, 7, 10, 0};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(obs.CropYears[i], years[i - 1]);
    EXPECT_EQ(obs.Yields[i], yields[i - 1]);
  }
  // The entry after the last observation stays zero.
  EXPECT_EQ(obs.CropYears[6], 0);

  // Under the logarithmic transform with offset 1965, 1990 .. 2018 enter as ln(25) .. ln(53).
  const TTimetrendObservations logs =
      BuildTimetrendObservations(Rows(1990, std::vector<double>(29, 4.0)), Options(1990, 2018, 2019, 1965, tfLogarithmic));
  // Entry 1 is 1990 - 1965 = 25, entry 29 is 2018 and entry 30 the target year 2019, transformed
  // like the others.
  EXPECT_DOUBLE_EQ(logs.CropYears[1], std::log(25.0));
  EXPECT_DOUBLE_EQ(logs.CropYears[29], std::log(53.0));
  EXPECT_DOUBLE_EQ(logs.CropYears[30], std::log(54.0));
}

TEST(TimetrendFit, YearArraysNeverOverflow) {
  // The counter is global and would carry its old value into a repeated run of this test.
  gCalls = 0;
  const TTimetrendFit counting(&CountingTimetrend);
  // 44 observed years and the target fill the 45 entries.
  const TTimetrendObservations full =
      BuildTimetrendObservations(Rows(1960, std::vector<double>(44, 3.0)), Options(1960, 2003, 2004, 1950));
  EXPECT_EQ(full.NumObs, 45);
  EXPECT_NO_THROW(counting.Fit(full, Options(1960, 2003, 2004, 1950)));
  // Shows that the full case does reach the routine; without this the unchanged count at the end
  // would prove nothing.
  EXPECT_EQ(gCalls, 1);
  // One more is refused before the library is called, whatever years the span holds.
  for (int years : {45, 60, 200}) {
    try {
      // 45 years and the target already make 46 entries. The builder has to refuse them itself,
      // because a later check in Fit would come after the fixed arrays had been overrun.
      BuildTimetrendObservations(Rows(1901, std::vector<double>(years, 3.0)), Options(1901, 1900 + years, 2200, 1890));
      ADD_FAILURE() << years << " years were accepted";
    } catch (const ETimetrendError& e) {
      EXPECT_NE(std::string(e.what()).find("at most 44 years"), std::string::npos) << e.what();
    }
  }
  // Excluded years make room again.
  TTimetrendOptions options = Options(1960, 2004, 2005, 1950);
  // 1960 to 2004 are 45 years; without 1970 there are 44, and the target fills entry 45. The limit
  // thus applies to the years that remain, not to the length of the span.
  options.ExcludedYears.push_back(1970);
  EXPECT_EQ(BuildTimetrendObservations(Rows(1960, std::vector<double>(45, 3.0)), options).NumObs, 45);
  // Observations handed in by hand beyond the capacity never reach the library either.
  TTimetrendObservations tooMany = full;
  // Only the count is raised; the arrays keep their 45 entries, so the routine would read past
  // their end if Fit let this through.
  tooMany.NumObs = 46;
  EXPECT_THROW(counting.Fit(tooMany, Options(1960, 2003, 2004, 1950)), ETimetrendError);
  // Still the one call made for the full case.
  EXPECT_EQ(gCalls, 1);
}

TEST(TimetrendFit, LogarithmicTransformNeedsAnOffsetBeforeEveryYear) {
  // Offset 1989 leaves 1990 - 1989 = 1, whose logarithm is 0 and valid. Offset 1995 would make
  // 1990 to 1994 negative, and 2030 every year including the target.
  const struct { int offset; bool refused; const char* why; } cases[] = {
      {1989, false, "one year before the first year"},
      {1990, true, "the first year itself: ln(0)"},
      {1995, true, "inside the span"},
      {2030, true, "after the target year"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const TTimetrendOptions options = Options(1990, 2000, 2001, c.offset, tfLogarithmic);
    // Wrapped in a lambda so that the build runs inside the assertion or the try block of each
    // branch and its exception is caught there.
    const auto build = [&] { return BuildTimetrendObservations(Rows(1990, std::vector<double>(11, 3.0)), options); };
    if (!c.refused) {
      EXPECT_NO_THROW(build());
      continue;
    }
    try {
      build();
      ADD_FAILURE() << "accepted";
    } catch (const ETimetrendError& e) {
      EXPECT_EQ(std::string(e.what()), "The year offset " + std::to_string(c.offset) +
                                           " does not lie before every year, as the logarithmic transform needs");
    }
  }
  // An excluded first year does not count: the offset must lie before the years of the fit.
  TTimetrendOptions options = Options(1990, 2000, 2001, 1990, tfLogarithmic);
  // With 1990 left out, 1991 is the first year of the fit and enters as ln(1) = 0.
  options.ExcludedYears.push_back(1990);
  EXPECT_NO_THROW(BuildTimetrendObservations(Rows(1990, std::vector<double>(11, 3.0)), options));
}

TEST(TimetrendFit, EdgeCasesOfTheWindowTable) {
  const struct {
    const char* why;
    int first;
    std::vector<double> yields;
    int minWindow;
    // As a rule this is the number of observed years minus the smallest window plus 1, and at
    // least 1: 14 - 4 + 1 = 11, while 4 years with a smallest window of 6 still give one. Constant
    // yields are the exception: five years and a size of 4 would leave room for two windows, yet
    // the table ends after the first.
    std::size_t windows;
    const char* lastWindow;       // its years
    double lastPQuadratic;        // R's value (missing: none)
    std::vector<std::string> warnings;
  } cases[] = {
      {"three observed years: one window, the parabola fits exactly", 2010, {4.1, 4.5, 4.2}, 4, 1, "2010-2012", MissingValue,
       {"Error in window 1: a perfect fit was obtained with a quadratic model: pquad is missing, fit1=linear, "
        "fit2=quadratic"}},
      {"fourteen years, smallest window 4: eleven windows, the last of four years", 2006,
       {6.79, 6.62, 8.99, 6.42, 6.47, 6.08, 7.44, 6.44, 7.68, 5.5, 7.99, 8.03, 8.29, 7.69}, 4, 11, "2016-2019",
       ref::kEdgePQuadratic[0], {}},
      {"a window of exactly the smallest size", 2000, {3, 3.4, 3.1, 3.9, 3.5}, 5, 1, "2000-2004", ref::kEdgePQuadratic[1], {}},
      {"fewer years than the smallest window still give one window", 2000, {3, 3.4, 3.1, 3.9}, 6, 1, "2000-2003",
       ref::kEdgePQuadratic[2], {}},
      {"constant yields", 2000, {5, 5, 5, 5, 5}, 4, 1, "2000-2004", MissingValue,
       {"Error in window 1: response is constant; plin and pquad are missing, fit1=constant, fit2=constant"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The span covers exactly the yields given, and the target is the year right after them.
    TTimetrendOptions options = Options(c.first, c.first + static_cast<int>(c.yields.size()) - 1,
                                        c.first + static_cast<int>(c.yields.size()));
    options.MinWindowSize = c.minWindow;
    const TTimetrendResult result =
        TTimetrendFit(Timetrend()).Fit(BuildTimetrendObservations(Rows(c.first, c.yields), options), options);
    ASSERT_EQ(result.Windows.size(), c.windows);
    EXPECT_EQ(result.Windows.back().YearsText(), c.lastWindow);
    // Comparing the displayed texts makes a missing value match as "-" and limits the comparison
    // with R to the decimals shown.
    EXPECT_EQ(TTimetrendWindow::PValueText(result.Windows.back().PQuadratic),
              TTimetrendWindow::PValueText(c.lastPQuadratic));
    // Also checked where no warning is expected, so an unexpected one fails the case.
    EXPECT_EQ(result.Warnings, c.warnings);
  }
}

// The exact parabola of three observed years is quadratic for "up to quadratic" and stays linear
// for "up to linear", the most that choice allows.
TEST(TimetrendFit, AutomaticChoiceStaysWithinItsMaximumForAnExactParabola) {
  // Three points leave the parabola no residual, so its p-value is missing and cannot be compared
  // with a level; the choice must come from the perfect fit itself. Both models see the same
  // yields and differ only in the highest order they allow.
  for (const auto& [model, expected] : {std::pair{tmAutoUpToLinear, 1}, std::pair{tmAutoUpToQuadratic, 2}}) {
    const TTimetrendOptions options = Options(2010, 2012, 2013, 1965, tfNone, model);
    const TTimetrendObservations obs = BuildTimetrendObservations(Rows(2010, {4.1, 4.5, 4.2}), options);
    EXPECT_EQ(TTimetrendFit(Timetrend()).Fit(obs, options).TestTrend, expected) << model;
  }
}

TEST(TimetrendFit, ErrorStatusesRaiseTheirTexts) {
  TTimetrendOptions options = Options(2000, 2005, 2006);
  options.MinWindowSize = 3;
  // Built outside the try block: the builder accepts a smallest window of 3, and the refusal is
  // expected from Fit.
  const TTimetrendObservations obs = BuildTimetrendObservations(Rows(2000, {1, 2, 4, 3, 5, 6}), options);
  try {
    TTimetrendFit(Timetrend()).Fit(obs, options);
    ADD_FAILURE() << "no error";
  } catch (const ETimetrendError& e) {
    // The closing "|" belongs to the status text and remains in the exception, whereas the texts
    // in Warnings come without it.
    EXPECT_STREQ(e.what(), "Error in window 1: the minwindow must be greater than 3, nothing is returned|");
  }
  // The window size is made valid again first, so that the level 1.5, outside (0,1), is the only
  // reason left for an error.
  options.MinWindowSize = 4;
  options.Significance = 1.5;
  EXPECT_THROW(TTimetrendFit(Timetrend()).Fit(obs, options), ETimetrendError);
  // A missing routine must end in the usual exception instead of a call through a null pointer.
  EXPECT_THROW(TTimetrendFit(nullptr).Fit(obs, Options(2000, 2005, 2006)), ETimetrendError);
}

TEST(TimetrendFit, StatusTexts) {
  // Statuses 1 to 6 mean that nothing is returned; -1 to -3 describe constant yields or perfect
  // fits, for which fitted models still exist. 7 and -4 lie just outside the two ranges and get
  // the fallback text.
  const struct { int status; const char* text; } cases[] = {
      {1, "array dimensions (n) not correctly specified, nothing returned|"},
      {2, "data (y,year,x) contains one or more missing values, nothing returned|"},
      {3, "year is not increasing, nothing returned|"},
      {4, "the number of observations must be greater than 1, nothing is returned|"},
      {5, "the minwindow must be greater than 3, nothing is returned|"},
      {6, "usertrend must be in [0,1] and userlevel must be in (0,1), nothing is returned|"},
      {-1, "response is constant; plin and pquad are missing, fit1=constant, fit2=constant|"},
      {-2, "a perfect fit was obtained with a linear model; plin and pquad are missing, fit1=linear, fit2=linear|"},
      {-3, "a perfect fit was obtained with a quadratic model: pquad is missing, fit1=linear, fit2=quadratic|"},
      {7, "unknown error|"},
      {-4, "unknown error|"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TTimetrendFit::GetErrorMessage(c.status, 3), std::string("Error in window 3: ") + c.text);
}

TEST(TimetrendFit, FittedTrendOfEachOrder) {
  // The target 2007 leaves out 2006, but entries follow the observations, not the calendar: six
  // yields and the target take entries 1 to 7.
  const TTimetrendOptions options = Options(2000, 2005, 2007);
  const TTimetrendResult result = TTimetrendFit(Timetrend()).Fit(
      BuildTimetrendObservations(Rows(2000, {1, 2, 4, 3, 5, 9}), options), options);
  EXPECT_EQ(TimetrendFittedTrend(result, 1), result.FittedLinear);
  EXPECT_EQ(TimetrendFittedTrend(result, 2), result.FittedQuadratic);
  // No trend: the mean of the six yields in entries 1 .. 7 (the target year's included).
  const TYieldArray mean = TimetrendFittedTrend(result, 0);
  // (1 + 2 + 4 + 3 + 5 + 9) / 6 = 4. The target's placeholder yield of 0 must stay out of the
  // mean; with it the result would be 24 / 7, about 3.43.
  for (int i = 1; i <= 7; ++i) EXPECT_DOUBLE_EQ(mean[i], 4.0) << i;
  EXPECT_EQ(mean[8], 0);
  EXPECT_EQ(TTimetrendWindow::PValueText(0.01234567), "0.0123");
  EXPECT_EQ(TTimetrendWindow::PValueText(MissingValue), "-");
}

}  // namespace
