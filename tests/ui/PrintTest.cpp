// Printing of a grid and of a widget to PDF files, read back with the system's PDF tools: the
// grid's pages (orientation, the band above the grid, rows and columns that go on to further
// pages with the fixed rows repeated, merged headers), a radio cell printed by its text only, and
// a widget larger than the page printed whole on one page. The printer of a print without dialog
// comes from the dialogs service.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QLabel>
#include <QPrinter>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "ExpectError.h"
#include "FakeDialogs.h"
#include "PdfTestSupport.h"
#include "UiTestApplication.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UPrinting.h"

namespace fs = std::filesystem;

namespace {

class Print : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::Application();
    Folder = fs::temp_directory_path() / ("korvana-print-" + std::to_string(getpid()));
    fs::create_directories(Folder);
  }
  void TearDown() override { fs::remove_all(Folder); }

  QPrinter& PdfPrinter(const std::string& aName) {
    File = Folder / aName;
    Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Printer->setOutputFormat(QPrinter::PdfFormat);
    Printer->setOutputFileName(QString::fromStdString(File.string()));
    return *Printer;
  }

  // The text of each page (pdftotext ends every page with a form feed).
  std::vector<std::string> PageTexts() const {
    std::vector<std::string> pages;
    std::stringstream text(pdftest::Text(File));
    std::string page;
    while (std::getline(text, page, '\f')) pages.push_back(page);
    return pages;
  }

  fs::path Folder;
  fs::path File;
  std::unique_ptr<QPrinter> Printer;
};

// A grid of two header rows (the first merged over the value columns) and one radio column:
// aRows model rows of 30 pixels, aCols value columns of 90 pixels.
struct TGrid {
  TGridModel Model;
  TGridView View;
  TGrid(int aRows, int aCols) {
    Model.SetSize(aCols + 2, aRows + 2);
    Model.SetFixed(0, 2);
    View.SetGridModel(&Model);
    View.SetDefaultSizes(90, 30);
    View.SetColWidth(0, 28);
    Model.SetText(1, 0, "Model");
    Model.SetText(2, 0, "Statistics");
    View.setSpan(0, 2, 1, aCols);
    for (int c = 0; c < aCols; ++c) Model.SetText(c + 2, 1, QString("S%1").arg(c + 1));
    for (int r = 0; r < aRows; ++r) {
      Model.AddRadioButton(0, r + 2, false);
      Model.SetText(1, r + 2, QString("row%1").arg(r + 1));
      Model.SetAnchor(1, r + 2, "target");
      for (int c = 0; c < aCols; ++c) Model.SetNumber(c + 2, r + 2, r + c / 100.0, 2);
    }
  }
};

TEST_F(Print, AGridGoesOnAsManyPagesAsItNeedsWithItsHeadersOnEach) {
  // 60 rows of 30 pixels do not fit one landscape page; 30 value columns of 90 pixels neither, even
  // made smaller.
  TGrid grid(60, 30);
  grid.Model.SetText(0, 3, "x");  // the mark of the selected row
  TGridPrintOptions options;
  options.JobName = "Korvana output";
  options.HeaderSize = 200;
  options.Orientation = QPageLayout::Landscape;
  const int printed = PrintGrid(grid.View, PdfPrinter("grid.pdf"), options);

  const std::vector<pdftest::TPdfPage> pages = pdftest::Pages(File);
  ASSERT_EQ(static_cast<int>(pages.size()), printed);
  EXPECT_GE(printed, 4) << "at least two bands of rows, each on at least two pages";
  for (const pdftest::TPdfPage& page : pages) EXPECT_TRUE(page.Landscape());

  const std::vector<std::string> texts = PageTexts();
  ASSERT_EQ(static_cast<int>(texts.size()), printed);
  for (const std::string& text : texts) EXPECT_NE(text.find("Statistics"), std::string::npos) << "merged header on every page";
  EXPECT_NE(texts[0].find("S1"), std::string::npos);
  EXPECT_EQ(texts[0].find("S30"), std::string::npos) << "the last column is on a page to the right";
  EXPECT_NE(texts.back().find("S30"), std::string::npos);
  EXPECT_NE(texts.back().find("59.29"), std::string::npos) << "with the values of its rows";
  EXPECT_NE(texts[0].find("row1"), std::string::npos);
  EXPECT_EQ(texts[0].find("row60"), std::string::npos);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("row60") != t.npos; }), 1)
      << "the last row once, on the first page of the last band of rows";
  // The mark prints in its radio cell, the other radio cells print nothing.
  EXPECT_TRUE(std::regex_search(texts[0], std::regex(R"((^|\n) *x +row2 )")));
  EXPECT_FALSE(std::regex_search(texts[0], std::regex(R"((^|\n) *x +row(1|[3-9]|[1-9][0-9]) )")));

  // The band above the grid is left free: 20 mm below the 10 mm margin nothing is drawn.
  const QImage first = pdftest::PageImage(File, 1, 50, Folder / "grid-1.png");
  ASSERT_FALSE(first.isNull());
  const int band = static_cast<int>(29.0 / 25.4 * 50);
  EXPECT_EQ(pdftest::InkedPixels(first.copy(0, 0, first.width(), band)), 0);
  EXPECT_GT(pdftest::InkedPixels(first.copy(0, band + 4, first.width(), 40)), 0) << "the grid starts below the band";
}

TEST_F(Print, AWidgetPrintsWholeOnOnePage) {
  QWidget widget;
  widget.setAttribute(Qt::WA_DontShowOnScreen);
  widget.resize(2400, 1500);  // larger than any page at screen size
  auto* layout = new QVBoxLayout(&widget);
  auto* top = new QLabel("Top left", &widget);
  layout->addWidget(top, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addStretch();
  layout->addWidget(new QLabel("Bottom right", &widget), 0, Qt::AlignRight | Qt::AlignBottom);
  widget.show();
  PrintWidget(widget, PdfPrinter("widget.pdf"));
  ASSERT_EQ(pdftest::Pages(File).size(), 1u);
  // The form prints as its picture: from its left edge to its right one, made smaller to fit.
  const QImage page = pdftest::PageImage(File, 1, 40, Folder / "widget.png");
  ASSERT_FALSE(page.isNull());
  const QRect ink = pdftest::InkBounds(page);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LT(ink.left(), page.width() / 10) << "\"Top left\" is printed";
  EXPECT_GT(ink.right(), page.width() * 9 / 10) << "\"Bottom right\" is printed, nothing cut off";
  EXPECT_LT(ink.bottom(), page.height() * 3 / 4) << "at the form's proportions";
}

// A report page on a small page: a table wider than the page keeps its numbers and header words
// whole (the page is printed smaller), and a heading that would end a page starts the next one
// with its text, wherever the lines before it put it.
TEST_F(Print, AReportKeepsNumbersAndWordsWholeAndHeadingsWithTheirText) {
  QString table = "<TABLE BORDER=\"1\"><TR><TH>Year</TH>";
  for (int c = 0; c < 9; ++c) table += "<TH>Influence on prediction</TH>";
  table += "</TR>";
  for (int r = 0; r < 3; ++r) {
    table += "<TR><TD>1990.000</TD>";
    for (int c = 0; c < 9; ++c) table += "<TD ALIGN=\"right\">-11.05" + QString::number(c) + "</TD>";
    table += "</TR>";
  }
  table += "</TABLE>";
  for (int lines = 20; lines < 44; ++lines) {
    QString html = table;
    for (int i = 0; i < lines; ++i) html += "<P>line " + QString::number(i) + "</P>";
    html += "<H3>Graphs</H3><P>after the heading</P>";
    QTextDocument document;
    document.setHtml(html);
    QPrinter& printer = PdfPrinter("report.pdf");
    printer.setPageSize(QPageSize(QPageSize::A6));
    const int pages = PrintDocument(document, printer);
    const std::vector<std::string> texts = PageTexts();
    ASSERT_EQ(static_cast<int>(texts.size()), pages) << lines;
    // The PDF draws "fl" as a ligature.
    std::stringstream words(QString::fromStdString(pdftest::Text(File)).normalized(QString::NormalizationForm_KC).toStdString());
    std::map<std::string, int> count;
    for (std::string word; words >> word;) ++count[word];
    EXPECT_EQ(count["1990.000"], 3) << lines;
    EXPECT_EQ(count["Influence"], 9) << lines;
    for (int c = 0; c < 9; ++c) EXPECT_EQ(count["-11.05" + std::to_string(c)], 3) << lines;
    for (std::size_t p = 0; p + 1 < texts.size(); ++p) {
      std::string last = texts[p];
      while (!last.empty() && std::isspace(static_cast<unsigned char>(last.back()))) last.pop_back();
      last = last.substr(last.find_last_of('\n') + 1);
      EXPECT_EQ(last.find("Graphs"), std::string::npos) << lines << " lines: the heading ends page " << p + 1;
    }
  }
}

TEST_F(Print, WithoutADefaultPrinterNothingPrints) {
  TFakeDialogs dialogs;
  QPrinter printer;
  EXPECT_EQ(ErrorOf([&] { DefaultPrinterFor(printer); }), "There is no default printer.");
  EXPECT_EQ(dialogs.DefaultPrinters, 1);
  EXPECT_EQ(dialogs.PrintDialogs, 0);
  const fs::path pdf = Folder / "default.pdf";
  dialogs.AnswerDefaultPrinter(QString::fromStdString(pdf.string()));
  DefaultPrinterFor(printer);
  EXPECT_EQ(printer.outputFileName().toStdString(), pdf.string());
}

}  // namespace
