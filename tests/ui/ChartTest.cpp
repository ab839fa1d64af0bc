// The chart class: symbols by their chart codes, pens, keyed points drawn again, labels placed by
// fractions of the plot area, tick texts, and "Save to file" writing a bitmap of the chart's size
// only when the dialog is confirmed.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "FakeDialogs.h"
#include "UiTestApplication.h"
#include "ui/UChart.h"

namespace {

// Width and height from the header of a BMP file.
std::pair<int, int> BmpSize(const QString& aFile) {
  QFile file(aFile);
  // A missing, short or foreign file reads as 0 by 0, so the comparison of sizes fails instead of
  // reading past the header.
  if (!file.open(QIODevice::ReadOnly)) return {0, 0};
  // A BMP file starts with a 14-byte file header, followed by the info header's own size, the
  // width at 18 and the height at 22. 26 bytes therefore reach just to the end of the height.
  const QByteArray header = file.read(26);
  if (header.size() < 26 || !header.startsWith("BM")) return {0, 0};
  auto le32 = [&](int at) {
    std::int32_t v = 0;
    // The bytes are stored lowest first, so they are taken in from the highest: B1 01 00 00 gives
    // 0x1B1, which is 433. The cast keeps a byte such as B1 from being widened as a negative
    // number and setting all the upper bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(header[at + i]);
    return v;
  };
  // A negative height marks a bitmap stored from its top row down; its size is the same.
  return {le32(18), std::abs(le32(22))};
}

}  // namespace

TEST(Chart, SymbolsFollowTheChartCodes) {
  struct Case {
    int code;
    QCPScatterStyle::ScatterShape shape;
  };
  const Case cases[] = {{5, QCPScatterStyle::ssCross}, {17, QCPScatterStyle::ssCircle}, {6, QCPScatterStyle::ssDisc},
                        {3, QCPScatterStyle::ssPlus},  {11, QCPScatterStyle::ssDiamond}, {26, QCPScatterStyle::ssSquare},
                        {99, QCPScatterStyle::ssDisc}};
  for (const auto& c : cases) EXPECT_EQ(ChartSymbolShape(c.code), c.shape) << c.code;
}

TEST(Chart, DrawsPointsLinesAndLabelsAndClearsThem) {
  // Qt needs its application object before the first widget is made, and the chart is a widget.
  uitest::Application();
  TChart chart;
  chart.SetAxisCaptions("Year", "Yield");
  // The last argument is the key. Three calls with two different keys leave two points, and the
  // later call decides the colour.
  chart.AddPoint(25, 6.1, 6, Qt::blue, 1990);
  chart.AddPoint(26, 6.3, 6, Qt::blue, 1991);
  chart.AddPoint(25, 6.1, 6, Qt::red, 1990);  // the year drawn again replaces its point
  ASSERT_EQ(chart.Points().size(), 2u);
  EXPECT_EQ(chart.Point(1990)->scatterStyle().pen().color(), QColor(Qt::red));
  EXPECT_EQ(chart.Point(1990)->data()->at(0)->key, 25);

  QCPCurve* solid = chart.AddSegment(25, 5, 40, 7, QColor(128, 0, 128));
  QCPCurve* dotted = chart.AddLine({25, 30, 40}, {4, 5, 6}, Qt::red, TChartPen::Dotted);
  EXPECT_EQ(solid->pen().style(), Qt::SolidLine);
  EXPECT_EQ(dotted->pen().style(), Qt::DotLine);
  EXPECT_EQ(dotted->data()->size(), 3);
  // The two-point segment and the longer line are both curves and share one list.
  EXPECT_EQ(chart.Lines().size(), 2u);

  QCPItemText* label = chart.AddLabel("Q1: 150", 0.9, 0.95);
  EXPECT_EQ(label->position->type(), QCPItemPosition::ptAxisRectRatio);
  EXPECT_DOUBLE_EQ(label->position->coords().x(), 0.9);
  // The label is given as a fraction from the bottom, while the axis rectangle's ratio runs down
  // from the top, so 0.95 is held as 1 - 0.95 = 0.05. That difference is not exact in binary,
  // hence the tolerance.
  EXPECT_NEAR(label->position->coords().y(), 0.05, 1e-12);  // 95 % of the height from the bottom

  chart.SetCaption("Observed and fitted values vs Year (o and x resp.)");
  chart.ClearChart();
  EXPECT_TRUE(chart.Points().empty());
  EXPECT_TRUE(chart.Lines().empty());
  EXPECT_TRUE(chart.Labels().empty());
  EXPECT_EQ(chart.Caption(), "");
  EXPECT_EQ(chart.xAxis->label(), "Year");  // the axis captions stay
  EXPECT_EQ(chart.Point(1990), nullptr);
}

TEST(Chart, TickTextsAndGridStep) {
  uitest::Application();
  TChart chart;
  chart.SetXTickTexts({{10, "75"}, {15, "80"}});
  EXPECT_EQ(chart.XTickTexts().value(15), "80");
  chart.SetYGridStep(0.5);
  // The axis hands out its ticker as the base type. The cast gives null unless a fixed-step ticker
  // was installed, so it is checked before use.
  auto fixed = chart.yAxis->ticker().dynamicCast<QCPAxisTickerFixed>();
  ASSERT_TRUE(fixed);
  EXPECT_DOUBLE_EQ(fixed->tickStep(), 0.5);
}

TEST(Chart, SaveToFileWritesABitmapOfTheChartsSizeOnlyWhenConfirmed) {
  uitest::Application();
  QTemporaryDir folder;
  TFakeDialogs dialogs;
  TChart chart;
  // Two different sides, so that a swapped width and height would show.
  chart.resize(433, 317);
  chart.EnableSaveToFile("YieldCheckFrame", "yieldchk.bmp");
  chart.AddPoint(1, 1, 6, Qt::blue);
  ASSERT_NE(chart.SaveToFileAction(), nullptr);
  EXPECT_EQ(chart.SaveToFileAction()->text(), "Save to file");

  // The answer is queued first because trigger() runs the whole save before it returns.
  dialogs.AnswerFile("");  // cancelled
  chart.SaveToFileAction()->trigger();
  ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
  EXPECT_EQ(dialogs.FileDialogs[0].FileName, "yieldchk.bmp");
  EXPECT_EQ(dialogs.FileDialogs[0].Filter, "Bitmaps (*.bmp)");
  // The name proposed in the request must not lead to a file by itself.
  EXPECT_TRUE(QDir(folder.path()).isEmpty());

  const QString file = folder.filePath("yieldchk.bmp");
  dialogs.AnswerFile(file);
  chart.SaveToFileAction()->trigger();
  EXPECT_EQ(BmpSize(file), std::make_pair(433, 317));
}
