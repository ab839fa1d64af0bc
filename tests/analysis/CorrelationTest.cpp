// The correlation window on a copy of the demo database: its matrix against R (the numbers in
// CorrelationReference.h, made by make_correlation_reference.R) with every header label checked
// against the row and column it heads, the observations that the scenario and calibration modes
// hand to the library, the modes on the demo selection, and the window's filter from the INI file
// with its spin buttons, OK and the trend choice.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QLineEdit>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "CorrelationReference.h"
#include "ExpectError.h"
#include "UiTestApplication.h"
#include "analysis/UCorrelationMatrix.h"
#include "analysis/UFormCorrelation.h"
#include "analysis/UIndicatorsFrameScen.h"
#include "framework/UArrayManager.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "platform/LibraryLoader.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

namespace {

using analysistest::TMessages;

// Loaded on first use and then shared by the tests of this program.
const platform::QuenlibLibrary& Library() {
  static const platform::QuenlibLibrary library(KORVANA_BIN_DIR);
  return library;
}

// The demo indicators by number (01 RAIN .. 08 SMI), as the reference orders them.
const std::vector<std::string> kCodes = {"RAIN", "TAVG", "RAD", "CWB", "NDVI", "PBIOM", "WBIOM", "SMI"};
// The same, in an order that is not the order of their numbers.
const char* const kScrambled = "SMI,NDVI,RAIN,CWB,TAVG,WBIOM,RAD,PBIOM,";

// Region 8, soft wheat, dekad 15, 1990-2019 without 2003, target year 2020.
void DemoSelection(TCorrelationMatrix& aMatrix) {
  // The 30 years less the excluded 2003 leave the 29 observations that the regression cases
  // expect.
  aMatrix.NutsCode = 8;
  aMatrix.StatCropNo = 1;
  aMatrix.Decade = 15;
  aMatrix.StartYear = 1990;
  aMatrix.EndYear = 2019;
  aMatrix.TargetYear = 2020;
  aMatrix.YearOffset = 1980;
  aMatrix.SetExcludedYears("2003");
}

// The same selection in the shared settings, for the window tests. It must follow FreshDemo, which
// frees the settings manager and would discard these values.
void DemoSettings() {
  TSettings& current = TSettingsManager::Instance().Settings();
  current.SetNUTS_CODE(8);
  current.SetSTAT_CROP_NO(1);
  current.SetDECADE(15);
  current.SetTARGET_YEAR(2020);
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"StartYear", "1990"}, {"EndYear", "2019"}, {"ExcludedYears", "2003"}, {"TransformType", "None"},
           {"YearOffset", "1980"}})
    SetPropValue(current, name, TFieldValue(value));
}

// The reference index of a header label: yield 0, an indicator by its code, year last.
int ReferenceIndex(const std::string& aLabel, int aYearIndex) {
  // Takes the label back to a code through the array manager instead of trusting its number: "03"
  // gives 3, then RAD, which is kCodes[2], so index 3. An unnamed label must not come here, since
  // std::stoi throws on it.
  if (aLabel == "yield") return 0;
  if (aLabel == "year") return aYearIndex;
  const std::string code = TArrayManager::Instance().GetIndicatorCode(std::stoi(aLabel));
  for (std::size_t k = 0; k < kCodes.size(); ++k)
    if (kCodes[k] == code) return static_cast<int>(k) + 1;
  // ADD_FAILURE records the failure but goes on, so the -1 lets the caller stop before it indexes
  // a table.
  ADD_FAILURE() << "label " << aLabel << " names no demo indicator";
  return -1;
}

class Correlation : public ::testing::Test {
 protected:
  // Each test starts from a fresh copy, so rows deleted or inserted by one test do not reach the
  // next.
  void SetUp() override { analysistest::FreshDemo("CorrelationFilterValue=0.4"); }
  void TearDown() override { analysistest::FreeSingletons(); }
};

// Each row: the trend correction and R's matrix over the variables the grid shows.
struct TReferenceCase {
  int Trend;
  const double (*Reference)[10];
  int Size;  // variables of the reference
};

// The indicators go in scrambled while the labels are expected in number order. A matrix that
// sorted its labels but not its values, or the reverse, would therefore miss the reference.
TEST_F(Correlation, MatchesRAndEachLabelNamesItsRowAndColumn) {
  // Copied into rows of 10 so that one table holds the three matrices.
  static double linear[9][10], quadratic[9][10];
  // The partial matrices are 9 by 9, but TReferenceCase points to rows of 10. The tenth column
  // stays zero and is not read, because without a year row the highest index is 8.
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) {
      linear[i][j] = correlationref::kLinearTrend[i][j];
      quadratic[i][j] = correlationref::kQuadraticTrend[i][j];
    }
  const TReferenceCase cases[] = {
      {0, correlationref::kNoTrend, 10},  // plain correlations, the year last
      {1, linear, 9},                     // partial on the linear trend: no year
      {2, quadratic, 9},                  // partial on both trend terms
  };
  for (const TReferenceCase& c : cases) {
    SCOPED_TRACE("trend " + std::to_string(c.Trend));
    TCorrelationMatrix matrix;
    DemoSelection(matrix);
    matrix.SetIncludedIndicators(kScrambled);
    matrix.Compute(Library().Routines().CORRELATION, c.Trend);
    ASSERT_EQ(matrix.Status(), 0);
    // Position 0 is the label row and column, so the grid is one larger than the number of
    // variables.
    ASSERT_EQ(matrix.GridSize(), c.Size + 1);
    std::vector<std::string> labels;
    for (int p = 1; p < matrix.GridSize(); ++p) labels.push_back(matrix.Label(p));
    std::vector<std::string> expected = {"yield", "01", "02", "03", "04", "05", "06", "07", "08"};
    if (c.Trend == 0) expected.push_back("year");
    EXPECT_EQ(labels, expected);
    // The lower triangle with its diagonal is the part the grid shows.
    for (int i = 1; i < matrix.GridSize(); ++i)
      for (int j = 1; j <= i; ++j) {
        // The reference cell is found through the labels, not through i and j, so a label over the
        // wrong row fails even if the matrix itself is right.
        const int ri = ReferenceIndex(matrix.Label(i), 9), rj = ReferenceIndex(matrix.Label(j), 9);
        ASSERT_GE(ri, 0);
        ASSERT_GE(rj, 0);
        EXPECT_NEAR(matrix.Value(i, j), c.Reference[ri][rj], 1e-9) << matrix.Label(i) << " x " << matrix.Label(j);
      }
  }
}

// The reference holds indicators alone, hence the "- 1": label "01" has index 1 and stands in row
// 0. The loops start at 2 because position 1 is the unnamed yield.
TEST_F(Correlation, ScenarioCorrelatesTheIndicatorsWithTheTargetYear) {
  TCorrelationMatrix matrix;
  DemoSelection(matrix);
  matrix.Mode = cmScenario;
  matrix.SetIncludedIndicators(kScrambled);
  matrix.Compute(Library().Routines().CORRELATION, 0);
  ASSERT_EQ(matrix.GridSize(), 10);  // the hidden yield and the eight indicators, no year
  EXPECT_EQ(matrix.Label(1), "");
  for (int i = 2; i < matrix.GridSize(); ++i)
    for (int j = 2; j <= i; ++j)
      EXPECT_NEAR(matrix.Value(i, j), correlationref::kScenario[ReferenceIndex(matrix.Label(i), 0) - 1]
                                                              [ReferenceIndex(matrix.Label(j), 0) - 1],
                  1e-9)
          << matrix.Label(i) << " x " << matrix.Label(j);
}

// Grid sizes count the label row: labels, yield, two indicators and year make 5. Trend correction
// and scenario mode each drop the year and give 4.
TEST_F(Correlation, ModesOnTheDemoSelection) {
  struct TCase {
    const char* Why;
    TCorrelationMode Mode;
    bool Calibration;
    int TargetYear;
    int Trend;
    const char* Period;
    const char* NumObs;
    int GridSize;
    const char* FirstLabel;
    const char* LastLabel;
  };
  const TCase cases[] = {
      {"regression: the period of the settings, the target year left out", cmRegression, false, 2020, 0, "1990-2019",
       "29", 5, "yield", "year"},
      {"calibration: the calibration code in the target row reaches no correlation", cmRegression, true, 2025, 0,
       "1990-2019", "29", 5, "yield", "year"},
      {"trend correction: no year row", cmRegression, false, 2020, 1, "1990-2019", "29", 4, "yield", "03"},
      {"scenario: the period ends with the target year, the target counted", cmScenario, false, 2020, 0,
       "1990-2020", "30", 4, "", "03"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TCorrelationMatrix matrix;
    DemoSelection(matrix);
    matrix.Mode = c.Mode;
    matrix.CalibrationMode = c.Calibration;
    matrix.TargetYear = c.TargetYear;
    // Given against their number order; the labels must still read "01" and then "03".
    matrix.SetIncludedIndicators("RAD,RAIN");
    TSettingsManager::Instance().Settings().SetNUTS_CODE(8);
    TSettingsManager::Instance().Settings().SetSTAT_CROP_NO(1);
    matrix.Compute(Library().Routines().CORRELATION, c.Trend);
    EXPECT_EQ(matrix.Status(), 0);
    EXPECT_EQ(matrix.Info().Period, c.Period);
    EXPECT_EQ(matrix.Info().NumObs, c.NumObs);
    // The counts add up to the period: 29 and 1 are the 30 years to 2019, 30 and 1 the 31 years to
    // 2020.
    EXPECT_EQ(matrix.Info().Missing, "1");
    EXPECT_EQ(matrix.Info().NutsName, "Aalvik Coast");
    EXPECT_EQ(matrix.Info().CropName, "Soft wheat");
    EXPECT_EQ(matrix.GridSize(), c.GridSize);
    EXPECT_EQ(matrix.Label(1), c.FirstLabel);
    EXPECT_EQ(matrix.Label(c.GridSize - 1), c.LastLabel);
    EXPECT_EQ(matrix.Label(2), "01");
    // The other cases correlate different numbers. That the calibration case meets the plain
    // reference shows that its code did not enter the sums.
    if (c.Mode == cmRegression && c.Trend == 0) {
      EXPECT_NEAR(matrix.Value(3, 2), correlationref::kNoTrend[3][1], 1e-9);  // RAD x RAIN
    }
  }
}

// Works on hand-made arrays, without the library or the database. The expected vectors give the
// rows after adaptation, so their length is NumObs.
TEST(CorrelationObservations, ScenarioAndCalibrationAdaptTheTargetRows) {
  const double M = MissingValue, C = CalibrationCode;
  struct TCase {
    const char* Why;
    TCorrelationMode Mode;
    bool Calibration;
    std::vector<double> Yields;  // 2001 .. 2004 and the target year 2005
    std::vector<double> Values;  // the first indicator column
    int NumObs;
    std::vector<double> ExpectedYields;
    std::vector<double> ExpectedValues;
  };
  // In the second case the target yield becomes 7, from 7.2, and a sixth row takes 9, from 8.6.
  // The third shows that the yield comes from the row just before the target: that one is missing,
  // so the result is 0 and not the earlier 7.1. In the last case two yields remain and the target
  // moves up to row 3.
  const TCase cases[] = {
      {"regression: as given", cmRegression, false, {5.4, 6.6, 7.1, 7.2, M}, {1.4, 2.6, 3.5, 4.5, 8.6}, 5,
       {5.4, 6.6, 7.1, 7.2, M}, {1.4, 2.6, 3.5, 4.5, 8.6}},
      {"scenario: the target takes the last yield rounded, a row after it the target's values rounded", cmScenario,
       false, {5.4, 6.6, 7.1, 7.2, M}, {1.4, 2.6, 3.5, 4.5, 8.6}, 6, {5.4, 6.6, 7.1, 7.2, 7, M},
       {1.4, 2.6, 3.5, 4.5, 8.6, 9}},
      {"scenario: a missing yield or value becomes 0, which the library accepts", cmScenario, false,
       {5.4, 6.6, 7.1, M, M}, {1.4, 2.6, 3.5, 4.5, M}, 6, {5.4, 6.6, 7.1, M, 0, M}, {1.4, 2.6, 3.5, 4.5, M, 0}},
      {"calibration: the target row takes the calibration code", cmRegression, true, {5.4, 6.6, 7.1, 7.2, M},
       {1.4, 2.6, 3.5, 4.5, 8.6}, 5, {5.4, 6.6, 7.1, 7.2, M}, {1.4, 2.6, 3.5, 4.5, C}},
      {"calibration: rows after the last yield are dropped first", cmRegression, true, {5.4, 6.6, M, M, M},
       {1.4, 2.6, 3.5, 4.5, 8.6}, 3, {5.4, 6.6, M}, {1.4, 2.6, C}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TCorrelationArrays arrays;
    arrays.NumObs = 5;
    // The arrays count from 1, the vectors of the case from 0.
    for (int i = 1; i <= 5; ++i) {
      arrays.Years[i] = 2000 + i;
      arrays.Yields[i] = c.Yields[static_cast<std::size_t>(i - 1)];
      arrays.Values(i, 1) = c.Values[static_cast<std::size_t>(i - 1)];
      // A second, distant column shows that the adaptation is not limited to the first one.
      arrays.Values(i, 30) = 1.0;
    }
    TCorrelationMatrix::AdaptObservations(arrays, c.Mode, c.Calibration, 2005);
    ASSERT_EQ(arrays.NumObs, c.NumObs);
    for (int i = 1; i <= c.NumObs; ++i) {
      // Exact comparison is right here: values are either carried over, rounded to whole numbers
      // or set to a marker.
      EXPECT_EQ(arrays.Yields[i], c.ExpectedYields[static_cast<std::size_t>(i - 1)]) << "yield " << i;
      EXPECT_EQ(arrays.Values(i, 1), c.ExpectedValues[static_cast<std::size_t>(i - 1)]) << "value " << i;
    }
    if (c.Mode == cmScenario) {
      // The added row continues the years: 2005 is the target, so row 6 is 2006.
      EXPECT_EQ(arrays.Years[6], 2006);
      EXPECT_EQ(arrays.Values(6, 30), 1.0);  // every column follows the target's values
    }
    if (c.Calibration) {
      EXPECT_EQ(arrays.Values(c.NumObs, 30), C);
    }
  }
}

// A correlation shows when its size exceeds the filter, so 0.4 at filter 0.4 is still "-", while
// the sign does not matter. A missing value shows "*" even under a high filter.
TEST(CorrelationTexts, CellsAndStatuses) {
  struct TCell {
    double Value, Filter;
    const char* Text;
  };
  for (const TCell& c : {TCell{0.0, 0.0, "-"}, TCell{0.4, 0.4, "-"}, TCell{-0.75, 0.0, "-0.750"},
                         TCell{0.5, 0.4, "0.500"}, TCell{1.0, 0.9, "1.000"}, TCell{MissingValue, 0.9, "*"}})
    EXPECT_EQ(TCorrelationMatrix::CellText(c.Value, c.Filter), c.Text) << c.Value << " / " << c.Filter;
  EXPECT_EQ(TCorrelationMatrix::GetErrorMessage(2),
            "Data (y,year,x) contains one or more missing values, nothing returned");
  EXPECT_EQ(TCorrelationMatrix::GetErrorMessage(-3), "Some columns are constant, associated correlations are set to dmissing");
  // Codes without a text give an empty string instead of failing.
  for (int code : {0, 7, -5}) EXPECT_EQ(TCorrelationMatrix::GetErrorMessage(code), "") << code;
}

// Covers both kinds of status: a negative one is a warning, sent as information while Compute
// returns, and a positive one raises its text as an exception.
TEST_F(Correlation, RejectedInputRaisesItsTextAndAWarningIsInformation) {
  TMessages messages;
  TCorrelationMatrix matrix;
  DemoSelection(matrix);
  matrix.SetIncludedIndicators("RAIN");
  // Too few observations for a quadratic correction: a warning, missing values shown as "*".
  matrix.StartYear = 2017;
  // From 2017 to 2019 there are just three observations.
  matrix.Compute(Library().Routines().CORRELATION, 2);
  EXPECT_EQ(matrix.Status(), -1);
  EXPECT_TRUE(messages.Holds(TCorrelationMatrix::GetErrorMessage(-1), umtInfo));
  EXPECT_EQ(matrix.CellText(2, 1, 0.0), "*");
  // An indicator with a gap in the years: rejected, nothing shown.
  analysistest::Execute(
      "DELETE FROM CROP_INDICATOR_DATA WHERE REG_MAP_ID = 8 AND STAT_CROP_NO = 1 AND DECADE = 15 AND IND_YEAR = 2010");
  // The year is removed from both tables, so neither can supply the 2010 value.
  analysistest::Execute("DELETE FROM INDICATOR_DATA WHERE REG_MAP_ID = 8 AND DECADE = 15 AND IND_YEAR = 2010");
  // Makes the next Compute work from the changed tables rather than from arrays read before the
  // deletion.
  TArrayManager::FreeInstance();
  // Brings 2010 back into the period; from 2017 on the gap would not be seen.
  matrix.StartYear = 1990;
  EXPECT_EQ(ErrorOf([&] { matrix.Compute(Library().Routines().CORRELATION, 0); }),
            TCorrelationMatrix::GetErrorMessage(2));
  // The first Compute had filled the grid, so 0 shows that a rejected run also clears the earlier
  // result.
  EXPECT_EQ(matrix.GridSize(), 0);
}

// --- the window ---------------------------------------------------------------------------------

class CorrelationWindow : public Correlation {
 protected:
  // Replaces the base SetUp without calling it: each window test prepares the database itself
  // through Open, with the filter it needs.
  void SetUp() override { uitest::Application(); }
  // The order matters: FreshDemo frees the settings that DemoSettings then fills, and the form
  // comes last because it takes its filter from the INI file. A test that calls this again resets
  // Form first.
  void Open(const std::string& aFilter) {
    analysistest::FreshDemo("CorrelationFilterValue=" + aFilter);
    DemoSettings();
    Form = std::make_unique<TFormCorrelation>();
    Form->SetNutsCode(8);
    Form->SetStatCropNo(1);
    Form->SetDecade(15);
    Form->SetStartYear(1990);
    Form->SetEndYear(2019);
    Form->SetTargetYear(2020);
    Form->SetYearOffset(1980);
    Form->SetExcludedYears("2003");
    Form->SetIncludedIndicators("RAD,RAIN,TAVG");
  }
  void TearDown() override {
    // The form goes before the singletons are freed, as it must not outlive what it works on.
    Form.reset();
    Correlation::TearDown();
  }
  // Column first, as in the grid model, whereas the matrix's Value takes the row first; hence
  // Cell(j, i) beside Value(i, j).
  QString Cell(int aCol, int aRow) const { return Form->GridModel->Text(aCol, aRow); }
  std::unique_ptr<TFormCorrelation> Form;
};

TEST_F(CorrelationWindow, FilterFromTheIniFileHidesSmallCorrelations) {
  Open("0.4");
  EXPECT_DOUBLE_EQ(Form->FilterValue(), 0.4);
  EXPECT_EQ(Form->AdvEdtFilter->text(), "0.4");
  Form->ShowCorrelation(Form->FilterValue(), Form->Partial());
  // Labels, yield, three indicators and the year.
  ASSERT_EQ(Form->GridModel->RowCount(), 6);
  EXPECT_EQ(Cell(0, 2), "01");
  EXPECT_EQ(Cell(2, 0), "01");
  EXPECT_EQ(Form->GridModel->Cell(0, 2).Hint, "01 Cumulated rainfall");
  EXPECT_EQ(Form->GridModel->Cell(0, 1).Hint, "");
  // Checks the whole grid against the matrix: cells above the diagonal are empty, the others hold
  // the filtered text.
  for (int i = 1; i < 6; ++i)
    for (int j = 1; j < 6; ++j) {
      const QString expected =
          j > i ? QString() : QString::fromStdString(TCorrelationMatrix::CellText(Form->Matrix().Value(i, j), 0.4));
      EXPECT_EQ(Cell(j, i), expected) << i << "," << j;
    }
  EXPECT_EQ(Cell(2, 1), "") << "the upper triangle stays empty";
  EXPECT_EQ(Cell(1, 2), "0.638");  // yield x RAIN
  EXPECT_EQ(Cell(1, 3), "-");      // yield x TAVG, -0.313

  // The trend choice recomputes without the year; the spin buttons keep it.
  Form->TimetrendComboBox->setCurrentIndex(1);
  // One row fewer than before, as the year is gone.
  EXPECT_EQ(Form->GridModel->RowCount(), 5);
  Form->SpinButtonFilterUp->click();
  EXPECT_EQ(Form->AdvEdtFilter->text(), "0.5");
  // Still 5 rows: the new filter was applied without falling back to the uncorrected matrix.
  EXPECT_EQ(Form->GridModel->RowCount(), 5);

  // OK: the filter from the INI file again, no trend; the file is not written.
  Form->BitBtnOk->click();
  // Both earlier changes are undone: the filter had been 0.5 and the trend choice 1.
  EXPECT_DOUBLE_EQ(Form->FilterValue(), 0.4);
  EXPECT_EQ(Form->Partial(), 0);
}

// Steps are 0.1 between 0.0 and 0.9; a click at either end leaves the value where it is.
TEST_F(CorrelationWindow, SpinButtonsStayWithinTheirBounds) {
  struct TCase {
    const char* Ini;
    bool Up;
    const char* After;
  };
  for (const TCase& c : {TCase{"0.9", true, "0.9"}, TCase{"0.8", true, "0.9"}, TCase{"0.1", false, "0.0"},
                         TCase{"0.0", false, "0.0"}, TCase{"0.3", false, "0.2"}}) {
    SCOPED_TRACE(std::string(c.Ini) + (c.Up ? " up" : " down"));
    Open(c.Ini);
    Form->ShowCorrelation(Form->FilterValue(), 0);
    (c.Up ? Form->SpinButtonFilterUp : Form->SpinButtonFilterDown)->click();
    EXPECT_EQ(Form->AdvEdtFilter->text(), c.After);
    double after = 0;
    ASSERT_TRUE(TryStrToFloatFixed(c.After, after));  // '.' whatever the locale
    // Compared exactly on purpose: the filter must equal the number shown. Plain subtraction would
    // miss it, since 0.3 - 0.1 in double is slightly below 0.2.
    EXPECT_EQ(Form->FilterValue(), after);
    // Destroyed before the next Open frees the singletons and replaces the database.
    Form.reset();
  }
}

TEST_F(CorrelationWindow, ScenarioHidesTheTrendChoiceAndTheYield) {
  Open("0.0");
  Form->AdaptForm(cmScenario);
  // Needed for the visibility checks: in a window that is not shown, isVisible is false for its
  // widgets whatever the mode.
  Form->show();
  Form->ShowCorrelation(Form->FilterValue(), 0);
  EXPECT_FALSE(Form->TimetrendComboBox->isVisible());
  EXPECT_EQ(Form->GridModel->RowCount(), 5);
  // The yield keeps its row and column but shrinks to one pixel, so the indicators stay at the
  // same positions as in regression mode.
  EXPECT_EQ(Form->AdvStringGridCorrMatrix->columnWidth(1), 1);
  EXPECT_EQ(Form->AdvStringGridCorrMatrix->rowHeight(1), 1);
  EXPECT_EQ(Form->LblActualYears->text(), "1990-2020");
  // From here on the same form must behave as if the scenario had never been set.
  Form->ResetForm();
  Form->ShowCorrelation(Form->FilterValue(), 0);
  EXPECT_TRUE(Form->TimetrendComboBox->isVisible());
  EXPECT_EQ(Form->AdvStringGridCorrMatrix->columnWidth(1), Form->AdvStringGridCorrMatrix->columnWidth(2));
  EXPECT_EQ(Form->LblActualYears->text(), "1990-2019");
}

// Eleven indicators (the demo's eight and three more): the window grows until the whole matrix
// shows on a screen of 1600 x 1000, a smaller screen bounds it, and three indicators take the first
// size again. The grown window goes to test-artifacts/correlation-eleven-indicators.png.
TEST_F(CorrelationWindow, GrowsWithTheMatrixUpToTheScreen) {
  Open("0.0");
  std::string codes = "RAIN,TAVG,RAD,CWB,NDVI,PBIOM,WBIOM,SMI";
  // Each variant scales RAIN by a factor that changes with the year, so it is no plain multiple of
  // it. For XRAIN11 the step is 0.03, and 2019 % 5 is 4, which gives a factor of 1.12.
  for (int k = 9; k <= 11; ++k) {
    const std::string code = "XRAIN" + std::to_string(k);
    analysistest::Execute("INSERT INTO INDICATORS VALUES ('" + code + "', '" + std::to_string(k) +
                          " Rainfall variant', " + std::to_string(k) + ", 1, 'N')");
    analysistest::Execute("INSERT INTO INDICATOR_DATA SELECT REG_MAP_ID, '" + code +
                          "', DECADE, IND_YEAR, INCLUDED, INDICATOR_VALUE * (1 + 0.0" + std::to_string(k - 8) +
                          " * (IND_YEAR % 5)) FROM INDICATOR_DATA WHERE INDICATOR_CODE = 'RAIN'");
    codes += "," + code;
  }
  Form->SetIncludedIndicators(codes);
  Form->show();
  Form->ShowCorrelation(Form->FilterValue(), 0);
  ASSERT_EQ(Form->GridModel->RowCount(), 14);  // the labels, the yield, eleven indicators, the year
  // Taken before the fit, as the size the window must outgrow.
  const QSize first = Form->size();
  Form->FitToMatrix(QSize(1600, 1000));
  // Lets pending layout and resize events run, so that the scroll bars below reflect the new size.
  uitest::ProcessEvents();
  TGridView* grid = Form->AdvStringGridCorrMatrix;
  EXPECT_GT(Form->width(), first.width());
  EXPECT_LE(Form->width(), 1600);
  EXPECT_LE(Form->height(), 1000);
  // A maximum of 0 means there is nothing left to scroll in that direction.
  EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << Form->width();
  EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0) << Form->height();
  const std::filesystem::path folder = std::filesystem::path(KORVANA_BIN_DIR).parent_path() / "test-artifacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(Form->grab().save(QString::fromStdString((folder / "correlation-eleven-indicators.png").string())));

  Form->hide();
  // The same large matrix on a small screen: the window takes exactly the screen's size.
  Form->FitToMatrix(QSize(760, 400));
  EXPECT_EQ(Form->size(), QSize(760, 400));

  Form->SetIncludedIndicators("RAD,RAIN,TAVG");
  Form->ShowCorrelation(Form->FilterValue(), 0);
  Form->FitToMatrix(QSize(1600, 1000));
  // The large screen would allow more, so this shows that the size follows the matrix and does not
  // just grow.
  EXPECT_EQ(Form->size(), QSize(740, 420));
}

TEST_F(CorrelationWindow, AFilterThatIsNoNumberLeavesTheWindowWithoutTheLibrary) {
  for (const char* ini : {"abc", ""}) {
    SCOPED_TRACE(ini);
    Open(ini);
    // The filter passed here is a valid 0.0, so the exception stems from the INI value the window
    // was opened with; opening alone does not throw.
    EXPECT_THROW(Form->ShowCorrelation(0.0, 0), std::runtime_error);
    EXPECT_EQ(Form->GridModel->RowCount(), 0);
    Form.reset();
  }
}

// The page borrows the shared window: it switches it to scenario mode, runs it and must give it
// back in regression mode, also when an exception leaves the window.
TEST_F(CorrelationWindow, TheScenarioPageOpensItInItsScenarioFormAndRestoresIt) {
  Open("0.0");
  // The page reaches the window through this registration, which does not pass ownership: Form
  // still holds it.
  SetFormCorrelation(Form.get());
  TIndicatorsFrameScen page;
  page.Selection().NutsCode = 8;
  page.Selection().StatCropNo = 1;
  page.Selection().Decade = 15;
  page.Selection().StartYear = 1990;
  page.Selection().EndYear = 2019;
  page.Selection().TargetYear = 2020;
  page.SetExcludedYears("2003");
  page.ShowIndicators();
  page.SetIndicators("TAVG,RAIN");
  struct TCase {
    const char* Why;
    bool Fails;
  };
  for (const TCase& c : {TCase{"shown and closed", false}, TCase{"the window fails while shown", true}}) {
    SCOPED_TRACE(c.Why);
    bool shown = false;
    // Stands in for the modal display, so the test does not wait for a user and can look at the
    // form at the moment it would be open. It captures locals of this round by reference and is
    // replaced in the next.
    TFormCorrelation::SetModalRunner([&](TFormCorrelation& aForm) {
      shown = true;
      EXPECT_EQ(aForm.Mode(), cmScenario);
      EXPECT_TRUE(aForm.TimetrendComboBox->isHidden());
      EXPECT_EQ(aForm.LblActualYears->text(), "1990-2020");
      EXPECT_EQ(aForm.GridModel->Text(2, 0), "01");
      EXPECT_EQ(aForm.GridModel->Text(3, 0), "02");
      if (c.Fails) throw std::runtime_error("window failed");
      return 1;
    });
    // Created anew for each round, so an error collected in one does not count in the other.
    TMessages messages;
    if (c.Fails)
      EXPECT_THROW(page.BtnCorrelationClick(), std::runtime_error);
    else
      page.BtnCorrelationClick();
    EXPECT_TRUE(shown);
    // The failure is both reported as an error message and passed on to the caller.
    EXPECT_EQ(messages.Holds("window failed", umtError), c.Fails);
    EXPECT_EQ(Form->Mode(), cmRegression);
    EXPECT_FALSE(Form->TimetrendComboBox->isHidden());
  }
  // Without a region in the settings the window opens on the selection it holds.
  TSettingsManager::Instance().Settings().SetNUTS_CODE(0);
  bool shown = false;
  TFormCorrelation::SetModalRunner([&](TFormCorrelation& aForm) {
    // Set inside the runner, since the expectations there would pass unnoticed if the window never
    // opened.
    shown = true;
    EXPECT_EQ(aForm.Mode(), cmScenario);
    EXPECT_EQ(aForm.GridModel->Text(2, 0), "01");
    return 1;
  });
  page.BtnCorrelationClick();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Form->Mode(), cmRegression);
  // The runner refers to a local of this test and the registration to a form that TearDown
  // destroys, so both are cleared before the test ends.
  TFormCorrelation::SetModalRunner({});
  SetFormCorrelation(nullptr);
}

}  // namespace
