// The scree plot, score plots and dendrogram of the scenario report, drawn on a recording chart:
// where the lines, symbols, labels and circles stand, their colours, the ranges and the saving.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "framework/UUserMessage.h"
#include "models/UScenarioModel.h"

namespace {

// Records what the scenario model draws, so that a test can compare coordinates, colours and texts
// instead of a bitmap. The fixture lends a recording chart and a curve fit to the singleton model;
// a test then calls one graph method and reads the chart's lists. ClearGraf empties the drawing
// while the saved file names and the reset count add up, so a test that plots twice sees the last
// drawing but the total of resets. Matrices are filled by column, then row, both counted from 1,
// with one row per year in the score and dendrogram tests.
struct TLine { double X1, Y1, X2, Y2; };
struct TMark { double X, Y; int Symbol; };
struct TText { double X, Y; std::string Text; TChartColour Colour; int Size; TChartTextAlign Align; };
struct TEllipse { double X, Y, Rx, Ry; };

// Setters keep the last value and drawing calls append in call order, so an index in a list is the
// order of drawing. The colours of lines and ellipses are dropped; only texts keep theirs.
class TRecordingChart : public IRChart {
 public:
  void ClearGraf() override { Lines.clear(); Marks.clear(); Texts.clear(); Ellipses.clear(); Caption.clear(); }
  void SetCaption(const std::string& aCaption) override { Caption = aCaption; }
  void SetAxesVisible(bool aH, bool aV) override { HAxis = aH; VAxis = aV; }
  void SetRange(double aXL, double aYL, double aXH, double aYH) override { Range = {aXL, aYL, aXH, aYH}; }
  void SetDottedGrid(double aX, double aY) override { Grid = {aX, aY}; }
  void DrawLine(double aX1, double aY1, double aX2, double aY2, TChartColour) override { Lines.push_back({aX1, aY1, aX2, aY2}); }
  void MarkAt(double aX, double aY, int aSymbol) override { Marks.push_back({aX, aY, aSymbol}); }
  bool AddText(double aX, double aY, const std::string& aText, TChartColour aColour, int aSize,
               TChartTextAlign aAlign) override {
    // Refusing before the push leaves no trace in Texts, so the refusal reaches the model only
    // through the return value.
    if (RefuseTexts) return false;
    Texts.push_back({aX, aY, aText, aColour, aSize, aAlign});
    return true;
  }
  void DrawEllipse(double aX, double aY, double aRx, double aRy, TChartColour) override { Ellipses.push_back({aX, aY, aRx, aRy}); }
  void ResetTextsAndGrid() override { ++Resets; Grid = {0, 0}; }
  void CopyToBitmap(const std::string& aFileName) override {
    // Throws before the name is stored, so Files lists successful copies only.
    if (FailCopy) throw std::runtime_error("cannot write " + aFileName);
    Files.push_back(aFileName);
  }

  std::vector<TLine> Lines;
  std::vector<TMark> Marks;
  std::vector<TText> Texts;
  std::vector<TEllipse> Ellipses;
  std::string Caption;
  bool HAxis = false, VAxis = false, RefuseTexts = false, FailCopy = false;
  // Range holds left, bottom, right, top, in the order of SetRange's arguments.
  std::vector<double> Range, Grid;
  std::vector<std::string> Files;
  int Resets = 0;
};

class ScenarioGraphs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The model outlives a single test, so any earlier instance goes first; otherwise its similar
    // years could colour the labels here.
    TScenarioModel::FreeInstance();
    Model().SetRChart(&Chart);
    Model().SetCurveFit(&CurveFit);
  }
  void TearDown() override {
    // The model holds pointers to members of this fixture and must let go of them before they are
    // destroyed.
    Model().SetRChart(nullptr);
    Model().SetCurveFit(nullptr);
    TScenarioModel::FreeInstance();
  }
  static TScenarioModel& Model() { return TScenarioModel::Instance(); }
  TRecordingChart Chart;
  TCurveFit CurveFit;
};

// Scores of three past years and the target year (last row) on two components.
TMatrix Scores() {
  const double s[4][2] = {{-1.0, 0.5}, {0.0, -2.0}, {2.0, 1.0}, {0.5, 0.25}};
  TMatrix m(2, 4);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 2; ++c) m.SetVal(c, r, s[r - 1][c - 1]);
  return m;
}

// Cut-offs are squared distances: 4.0 gives a circle of radius 2. Entries other than 1 and 2 stay
// zero.
TParamMatrix Cutoffs(double aC1, double aC2) {
  TParamMatrix c{};
  c[1] = aC1;
  c[2] = aC2;
  return c;
}

class TInfoCapture : public TUserMessageReceiver {
 public:
  void UMLogMessage(TUserMessage& aSink) override {
    if (aSink.MessageType() == umtInfo) Infos.push_back(aSink.text());
  }
  std::vector<std::string> Infos;
};

const std::vector<int> kYears{2001, 2002, 2003, 2004};

}  // namespace

TEST(ScenarioGraphsYears, TwoDigitYearRoundsFirst) {
  // Cutting 1999.6 down to 1999 would give 99; rounding gives 2000 and so 00.
  const struct { double Year; const char* Text; } cases[] = {
      {2007.0, "07"}, {1999.6, "00"}, {1985.4, "85"}, {2010, "10"}};
  for (const auto& c : cases) EXPECT_EQ(TScenarioModel::GetTwoDigitYear(c.Year), c.Text) << c.Year;
}

TEST_F(ScenarioGraphs, ScreePlotJoinsTheDiagonalAndMarksAllButTheLast) {
  TMatrix e(3, 3);
  e.SetVal(1, 1, 2.0);
  e.SetVal(2, 2, 1.0);
  e.SetVal(3, 3, 0.5);
  Model().ScenarioScreePlotGraphs("graph10.bmp", e);
  EXPECT_EQ(Chart.Caption, "Screeplot");
  EXPECT_TRUE(Chart.VAxis);
  ASSERT_EQ(Chart.Lines.size(), 2u);
  // Line i joins (i, value i) to (i + 1, value i + 1), so three diagonal values give two lines,
  // the second from (2, 1) to (3, 0.5).
  EXPECT_DOUBLE_EQ(Chart.Lines[1].X1, 2);
  EXPECT_DOUBLE_EQ(Chart.Lines[1].Y1, 1.0);
  EXPECT_DOUBLE_EQ(Chart.Lines[1].X2, 3);
  EXPECT_DOUBLE_EQ(Chart.Lines[1].Y2, 0.5);
  ASSERT_EQ(Chart.Marks.size(), 2u);
  EXPECT_EQ(Chart.Marks[0].Symbol, 26);
  EXPECT_DOUBLE_EQ(Chart.Marks[0].Y, 2.0);
  // Vectors are compared exactly, without the tolerance of EXPECT_DOUBLE_EQ.
  EXPECT_EQ(Chart.Range, (std::vector<double>{0.5, -0.25, 3.5, 2.2}));
  EXPECT_EQ(Chart.Files, std::vector<std::string>{"graph10.bmp"});
}

TEST_F(ScenarioGraphs, ScorePlotLabelsColoursAndCutoffCircles) {
  // Row: similar years of the target year, expected colour of each year's label.
  const struct {
    std::vector<int> Similar;
    std::vector<TChartColour> Colours;
  } cases[] = {
      {{2001, 2003}, {ccGreen, ccRed, ccGreen, ccRed}},
      {{}, {ccRed, ccRed, ccRed, ccRed}},  // no similar year: every label red
  };
  for (const auto& c : cases) {
    // Without this the second case would still hold 2001 and 2003 and draw them green.
    Model().ClearSimilarYears();
    for (std::size_t i = 0; i < c.Similar.size(); ++i) Model().AddSimilarYear(static_cast<int>(i) + 1, c.Similar[i]);
    Model().ScenarioScoresPlotGraphs("graph11.bmp", 1, 2, Scores(), Cutoffs(4.0, 2.25), kYears);
    ASSERT_EQ(Chart.Texts.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Chart.Texts[i].Colour, c.Colours[i]) << kYears[i];
  }
  EXPECT_EQ(Chart.Caption, "Plot of scores: factor2 vs. factor1");
  // The label sits 0.125 off the point away from the vertical axis and 0.1 below it.
  EXPECT_EQ(Chart.Texts[0].Text, "01");
  EXPECT_DOUBLE_EQ(Chart.Texts[0].X, -1.125);
  EXPECT_EQ(Chart.Texts[0].Align, taRight);
  // A point at 0 lies on the vertical axis and has no side to move to, so its label is not
  // shifted.
  EXPECT_DOUBLE_EQ(Chart.Texts[1].X, 0.0);
  EXPECT_DOUBLE_EQ(Chart.Texts[2].X, 2.125);
  EXPECT_DOUBLE_EQ(Chart.Texts[2].Y, 0.9);
  EXPECT_EQ(Chart.Marks.size(), 4u);
  EXPECT_EQ(Chart.Marks[0].Symbol, 11);
  // Circles of radius sqrt(cut-off) around the target year.
  ASSERT_EQ(Chart.Ellipses.size(), 2u);
  EXPECT_DOUBLE_EQ(Chart.Ellipses[0].X, 0.5);
  EXPECT_DOUBLE_EQ(Chart.Ellipses[0].Y, 0.25);
  EXPECT_DOUBLE_EQ(Chart.Ellipses[0].Rx, 2.0);
  EXPECT_DOUBLE_EQ(Chart.Ellipses[1].Ry, 1.5);
  // The scores span -1 to 2 and -2 to 1, widened by 0.2 each way. The circles do not count: the
  // larger reaches 0.5 + 2 = 2.5, beyond the right edge.
  EXPECT_EQ(Chart.Range, (std::vector<double>{-1.2, -2.2, 2.2, 1.2}));
  EXPECT_EQ(Chart.Resets, 2);
}

TEST_F(ScenarioGraphs, ScorePlotRangeGrowsWithTheLentCurveFitsEarlierPoints) {
  // This point stays in the curve fit: horizontally -10 joins the scores -2 to 1, vertically 7
  // joins -1 to 2, and the margin of 0.2 follows.
  CurveFit.EnterPoint(-10, 7);
  Model().ScenarioScoresPlotGraphs("graph12.bmp", 2, 1, Scores(), Cutoffs(1, 1), kYears);
  EXPECT_EQ(Chart.Caption, "Plot of scores: factor1 vs. factor2");
  EXPECT_EQ(Chart.Range, (std::vector<double>{-10.2, -1.2, 1.2, 7.2}));
}

TEST_F(ScenarioGraphs, ScorePlotTellsOfARefusedLabelAndResetsAfterAFailedCopy) {
  TInfoCapture capture;
  // Declared after the capture, so it is destroyed before the receiver it points to.
  TMessageTargetScope scope(&capture);
  Chart.RefuseTexts = true;
  Chart.FailCopy = true;
  EXPECT_THROW(Model().ScenarioScoresPlotGraphs("x.bmp", 1, 2, Scores(), Cutoffs(1, 1), kYears), std::runtime_error);
  // One message per year: a refused label does not stop the loop, and all four come before the
  // copy throws.
  ASSERT_EQ(capture.Infos.size(), 4u);
  EXPECT_EQ(capture.Infos[3], "Plot of scores: label for year 2004 could not be added!");
  EXPECT_EQ(Chart.Resets, 1);
  EXPECT_TRUE(Chart.Files.empty());
}

TEST_F(ScenarioGraphs, DendrogramOfTwoYearsIsOneMergeAtTheirDistance) {
  // Rows are the years, at (0, 0) and (3, 4), hence the distance 5.
  TMatrix m(2, 2);
  m.SetVal(1, 1, 0);
  m.SetVal(2, 1, 0);
  m.SetVal(1, 2, 3);
  m.SetVal(2, 2, 4);
  Model().ScenarioDendrogramGraphs("graph9.bmp", m, {1998, 2005});
  EXPECT_EQ(Chart.Caption, "Dendrogram");
  EXPECT_FALSE(Chart.VAxis);
  ASSERT_EQ(Chart.Texts.size(), 2u);
  EXPECT_EQ(Chart.Texts[0].Text, "98");
  EXPECT_EQ(Chart.Texts[1].Text, "05");
  EXPECT_EQ(Chart.Texts[0].Size, 8);
  EXPECT_DOUBLE_EQ(Chart.Texts[0].X, -0.1);
  // Sorted because either year may take the first position.
  std::vector<double> positions{Chart.Texts[0].Y, Chart.Texts[1].Y};
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(positions, (std::vector<double>{1, 2}));
  ASSERT_EQ(Chart.Lines.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(Chart.Lines[i].X1, 0);
    EXPECT_DOUBLE_EQ(Chart.Lines[i].X2, 5);
  }
  // The third line joins the two branches at the merge distance; its direction is left open, hence
  // the absolute value.
  EXPECT_DOUBLE_EQ(Chart.Lines[2].X1, 5);
  EXPECT_DOUBLE_EQ(std::fabs(Chart.Lines[2].Y2 - Chart.Lines[2].Y1), 1);
  EXPECT_EQ(Chart.Range, (std::vector<double>{-0.5, -1, 5.5, 3}));
  EXPECT_EQ(Chart.Files, std::vector<std::string>{"graph9.bmp"});
}

TEST_F(ScenarioGraphs, DendrogramOfAFailingClusteringDrawsAndSavesNothing) {
  TMatrix m(1, 3);
  for (int r = 1; r <= 3; ++r) m.SetVal(1, r, r * r);
  // The flag lives outside the fixture and TearDown does not clear it, so it is reset right after
  // the call, before later tests use matrices.
  SetMatrixAbortFlag(true);
  Model().ScenarioDendrogramGraphs("graph9.bmp", m, {2000, 2001, 2002});
  SetMatrixAbortFlag(false);
  EXPECT_TRUE(Chart.Files.empty());
  EXPECT_TRUE(Chart.Caption.empty());
}
