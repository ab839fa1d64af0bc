// The embedded browser shows two pictures side by side within its width: smaller in a narrow
// browser (no sideways scroll), at their page's size again when there is room, never below half.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFragment>
#include <QUrl>
#include <vector>

#include "UiTestApplication.h"
#include "ui/UWebBrowser.h"

namespace {

std::vector<double> PictureWidths(const QTextDocument& aDocument) {
  std::vector<double> widths;
  for (QTextBlock block = aDocument.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) widths.push_back(it.fragment().charFormat().toImageFormat().width());
  return widths;
}

TEST(WebBrowser, PicturesSideBySideFitItsWidth) {
  uitest::Application();
  QTemporaryDir folder;
  QImage picture(325, 250, QImage::Format_RGB32);
  picture.fill(Qt::gray);
  ASSERT_TRUE(picture.save(folder.filePath("graph.png")));
  QFile page(folder.filePath("page.html"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<HTML><BODY><TABLE><TR><TD><IMG SRC=\"graph.png\" WIDTH=\"325\" HEIGHT=\"250\"></TD>"
             "<TD><IMG SRC=\"graph.png\" WIDTH=\"325\" HEIGHT=\"250\"></TD></TR></TABLE>"
             "<P>text</P><IMG SRC=\"graph.png\"></BODY></HTML>");
  page.close();

  TWebBrowser browser;
  const struct {
    int Width;
    double Lowest, Highest;  // of the two sized pictures
  } cases[] = {
      {520, 200, 250},  // narrow: smaller
      {900, 325, 325},  // room enough: the page's size
      {200, 162, 163},  // never below half: the page scrolls then
  };
  browser.resize(900, 600);
  browser.show();
  ASSERT_TRUE(browser.Navigate(QUrl::fromLocalFile(page.fileName())));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    browser.resize(c.Width, 600);
    uitest::ProcessEvents();
    const std::vector<double> widths = PictureWidths(*browser.document());
    ASSERT_EQ(widths.size(), 3u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_GE(widths[i], c.Lowest);
      EXPECT_LE(widths[i], c.Highest);
    }
    EXPECT_EQ(widths[2], 0) << "a picture without a size of its own is left as it is";
    if (c.Width >= 520) {
      EXPECT_EQ(browser.horizontalScrollBar()->maximum(), 0);
    }
  }
}

}  // namespace
