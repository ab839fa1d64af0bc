// The web-archive writer, checked in headless Chromium: the saved archive shows its text and its
// picture. The archive and Chromium's screenshot are kept in build/test-artifacts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QColor>
#include <QFile>
#include <QImage>

#include "ChromiumTestSupport.h"
#include "ExpectError.h"
#include "TestFolders.h"
#include "ui/UWebArchive.h"

namespace fs = std::filesystem;

namespace {

fs::path Artifacts() {
  // The folder lies beside the program folder, outside FRoot, so TearDown leaves its files in
  // place for viewing after the run.
  const fs::path folder = fs::path(KORVANA_BIN_DIR).parent_path() / "test-artifacts";
  fs::create_directories(folder);
  return folder;
}

// Binary mode keeps the CR LF pairs as given. The temporary stream closes at the end of the
// statement, so the file is complete before anything reads it.
void WriteText(const fs::path& aFile, const std::string& aText) { std::ofstream(aFile, std::ios::binary) << aText; }

int RedPixels(const QImage& aImage) {
  int count = 0;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x) {
      const QColor c = aImage.pixelColor(x, y);
      // The comparison adds 0 or 1. The margins accept the picture's fill (220, 0, 0) but neither
      // white nor black.
      count += c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
  return count;
}

class WebArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an interrupted run may have left. The page goes into "report", so that FRoot
    // itself can serve as the place outside the page's folder.
    fs::remove_all(FRoot);
    fs::create_directories(FRoot / "report");
  }
  void TearDown() override { fs::remove_all(FRoot); }
  fs::path FRoot = testfolders::ProcessRoot("web-archive");
};

TEST_F(WebArchive, ChromiumShowsTheTextAndThePictureOfASavedArchive) {
  const fs::path page = FRoot / "report" / "modeldetailsregr.htm";
  // A single strong red can be counted in the screenshot, and BMP stores it without loss, which
  // the exact comparison in ShowsPicture needs.
  QImage graph(325, 250, QImage::Format_RGB32);
  graph.fill(QColor(220, 0, 0));
  ASSERT_TRUE(graph.save(QString::fromStdString((FRoot / "report" / "graph1.bmp").string()), "BMP"));
  // The title holds an ampersand entity and UTF-8 letters. The picture is named twice, once with a
  // query and single quotes, followed by a relative and an absolute path that leave the folder.
  WriteText(page,
            "<HTML><HEAD><TITLE>Model details &amp; r\xc3\xa9sum\xc3\xa9</TITLE></HEAD>\r\n"
            "<BODY BGCOLOR=\"#FFFFFF\"><H1>Regression model details</H1>\r\n"
            "<TABLE><TR><TD>CONST_COEF</TD><TD ALIGN=\"right\">4.000E-4</TD></TR></TABLE>\r\n"
            "<IMG SRC=\"graph1.bmp\" WIDTH=325 HEIGHT=250><img src='graph1.bmp?1'>\r\n"
            "<IMG SRC=\"../outside.bmp\"><IMG SRC=\"/etc/hostname\"></BODY></HTML>\r\n");

  const fs::path archive = Artifacts() / "web-archive.mht";
  // The artifacts folder outlives a run, so an archive from an earlier run could otherwise satisfy
  // the checks below.
  fs::remove(archive);
  SaveWebArchive(page, archive);

  QFile file(QString::fromStdString(archive.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Each CR LF also counts as an LF, so the two counts agree only when no LF stands alone.
  EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "every line ends with CR LF";
  EXPECT_TRUE(bytes.contains("Content-ID: <picture1@korvana.report>"));
  EXPECT_TRUE(bytes.contains("Content-ID: <picture2@korvana.report>"));  // the same file, another SRC
  EXPECT_FALSE(bytes.contains("picture3"));  // nothing from outside the page's folder
  EXPECT_FALSE(bytes.contains("file:"));
  // The accented letters of the title are not ASCII, so the header carries them as a Base64
  // encoded word.
  EXPECT_TRUE(bytes.contains("Subject: =?utf-8?B?"));

  // Each Chromium run gets a profile folder of its own under FRoot, which TearDown removes.
  const std::string dom = chromiumtest::DumpDom(archive, FRoot / "profile-dom");
  EXPECT_NE(dom.find("Regression model details"), std::string::npos) << dom;
  EXPECT_NE(dom.find("4.000E-4"), std::string::npos);
  EXPECT_NE(dom.find("cid:picture1@korvana.report"), std::string::npos);

  const fs::path shot = Artifacts() / "web-archive-chromium.png";
  const QImage image = chromiumtest::Screenshot(archive, shot, 800, 700, FRoot / "profile-shot");
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  EXPECT_TRUE(chromiumtest::ShowsPicture(image, graph));
  // Two copies hold 162500 pixels and the limit is 130000. One copy has just 81250, so it cannot
  // pass alone.
  EXPECT_GT(RedPixels(image), 2 * 325 * 250 * 8 / 10) << "both copies of the picture";
}

TEST_F(WebArchive, FailuresAreReportedAndKeepAnExistingArchive) {
  const fs::path archive = FRoot / "kept.mht";
  WriteText(archive, "old");
  // The source page is missing here, so the call must fail without having emptied or replaced the
  // archive; the end of the test reads it back.
  EXPECT_EQ(ErrorOf([&] { SaveWebArchive(FRoot / "report" / "missing.htm", archive); }),
            "Cannot read " + (FRoot / "report" / "missing.htm").string());
  const fs::path page = FRoot / "report" / "page.htm";
  WriteText(page, "<HTML><BODY>x</BODY></HTML>");
  EXPECT_EQ(ErrorOf([&] { SaveWebArchive(page, FRoot / "no-such-folder" / "a.mht"); }),
            "Cannot write " + (FRoot / "no-such-folder" / "a.mht").string());
  // Reading one word is enough, since the old content has no spaces; an emptied file would leave
  // the text empty.
  std::ifstream in(archive);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
}

}  // namespace
