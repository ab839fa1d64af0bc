// The chart of a report picture: the scenario model's score plot and dendrogram drawn on it land
// where the model puts them, in the model's colours, and the bitmap has the chart's fixed size and
// shows the drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "UiTestApplication.h"
#include "models/UScenarioModel.h"
#include "ui/UReportChart.h"

namespace {

// Pixels of the picture in roughly this colour.
int CountPixels(const QImage& aImage, const QColor& aColour) {
  int count = 0;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x) {
      const QColor c = aImage.pixelColor(x, y);
      if (std::abs(c.red() - aColour.red()) < 60 && std::abs(c.green() - aColour.green()) < 60 &&
          std::abs(c.blue() - aColour.blue()) < 60)
        ++count;
    }
  return count;
}

struct TLentChart {
  TLentChart(int aWidth, int aHeight) : Chart(aWidth, aHeight) {
    TScenarioModel::Instance().SetRChart(&Chart);
    TScenarioModel::Instance().SetCurveFit(&CurveFit);
  }
  ~TLentChart() {
    TScenarioModel::Instance().SetRChart(nullptr);
    TScenarioModel::Instance().SetCurveFit(nullptr);
  }
  TReportChart Chart;
  TCurveFit CurveFit;
};

}  // namespace

TEST(ReportChart, ScorePlotSavesABitmapOfItsSizeWithGreenAndRedYears) {
  uitest::Application();
  QTemporaryDir folder;
  TLentChart lent(325, 250);
  TScenarioModel& model = TScenarioModel::Instance();
  model.ClearSimilarYears();
  model.AddSimilarYear(1, 2001);
  TMatrix scores(2, 3);
  const double s[3][2] = {{-1, 1}, {1, -1}, {0.2, 0.3}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 2; ++c) scores.SetVal(c, r, s[r - 1][c - 1]);
  TParamMatrix cutoffs{};
  cutoffs[1] = cutoffs[2] = 1;
  const QString file = folder.filePath("graph11.bmp");
  model.ScenarioScoresPlotGraphs(file.toStdString(), 1, 2, scores, cutoffs, {2001, 2002, 2003});

  TChart& chart = lent.Chart.Chart();
  EXPECT_EQ(chart.Caption(), "Plot of scores: factor2 vs. factor1");
  ASSERT_EQ(chart.Labels().size(), 3u);
  EXPECT_EQ(chart.Labels()[0]->text(), "01");
  EXPECT_EQ(chart.Labels()[0]->color(), TReportChart::ColourOf(ccGreen));
  EXPECT_EQ(chart.Labels()[1]->color(), TReportChart::ColourOf(ccRed));
  EXPECT_DOUBLE_EQ(chart.Labels()[1]->position->coords().x(), 1.125);
  EXPECT_EQ(chart.itemCount(), 3 + 2);  // the labels and the two circles

  const QImage image(file);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(325, 250));
  EXPECT_GT(CountPixels(image, TReportChart::ColourOf(ccGreen)), 5);
  EXPECT_GT(CountPixels(image, TReportChart::ColourOf(ccRed)), 5);
  TScenarioModel::FreeInstance();
}

TEST(ReportChart, DendrogramIsDrawnOnATallChart) {
  uitest::Application();
  QTemporaryDir folder;
  TLentChart lent(325, 500);
  TMatrix data(1, 4);
  const double v[4] = {0, 1, 5, 6};
  for (int r = 1; r <= 4; ++r) data.SetVal(1, r, v[r - 1]);
  const QString file = folder.filePath("graph9.bmp");
  TScenarioModel::Instance().ScenarioDendrogramGraphs(file.toStdString(), data, {2000, 2001, 2002, 2003});
  EXPECT_EQ(lent.Chart.Chart().Lines().size(), 3u * 3u);  // per merge two members and their join
  EXPECT_FALSE(lent.Chart.Chart().yAxis->visible());
  const QImage image(file);
  EXPECT_EQ(image.size(), QSize(325, 500));
  EXPECT_GT(CountPixels(image, Qt::black), 50);
  TScenarioModel::FreeInstance();
}
