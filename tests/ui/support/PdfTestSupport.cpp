/*
 * Runs the poppler command line tools on a PDF and turns their output into values tests can
 * compare. RunTool starts each tool, waits for it and returns its standard output; page sizes and
 * the title are then picked out by pattern, while a rendered page comes back through a PNG file.
 * The ink functions work on any image and treat every pixel that is not pure white as ink.
 */
#include "PdfTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <stdexcept>

namespace pdftest {

namespace {

QString RunTool(const QString& aTool, const QStringList& aArguments) {
  QProcess process;
  process.start(aTool, aArguments);
  // A tool that is not installed, takes over 60 seconds or crashes raises. The exit code is not
  // looked at, so a file the tool rejects just gives empty output, and Pages returns an empty
  // list.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
    throw std::runtime_error(aTool.toStdString() + " could not run (scripts/install-deps installs poppler-utils)");
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

std::vector<TPdfPage> Pages(const std::filesystem::path& aPdf) {
  // With a page range pdfinfo prints a size line for each page, which the pattern needs; the high
  // last page covers any usual document.
  const QString info = RunTool("pdfinfo", {"-f", "1", "-l", "100000", QString::fromStdString(aPdf.string())});
  std::vector<TPdfPage> pages;
  // A line such as "Page    1 size: 595 x 842 pts" gives 595 and 842. The multiline option lets ^
  // match at every line.
  static const QRegularExpression size(R"(^Page\s+\d+\s+size:\s+([\d.]+)\s+x\s+([\d.]+))",
                                       QRegularExpression::MultilineOption);
  for (auto it = size.globalMatch(info); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
  }
  return pages;
}

std::string Title(const std::filesystem::path& aPdf) {
  const QString info = RunTool("pdfinfo", {QString::fromStdString(aPdf.string())});
  // Only blanks and tabs are skipped after the colon; \s would run over the line end and take the
  // next line as an empty title. No match gives an empty string.
  static const QRegularExpression title(R"(^Title:[ \t]*(.*)$)", QRegularExpression::MultilineOption);
  return title.match(info).captured(1).trimmed().toStdString();
}

std::string Text(const std::filesystem::path& aPdf) {
  return RunTool("pdftotext", {"-layout", QString::fromStdString(aPdf.string()), "-"}).toStdString();
}

QImage PageImage(const std::filesystem::path& aPdf, int aPage, int aDpi, const std::filesystem::path& aPng) {
  // pdftoppm adds ".png" to the name it is given, so "p.png" is passed as "p". The singlefile
  // option keeps the page number out of the name, so the file is found again below.
  std::filesystem::path base = aPng;
  base.replace_extension();
  RunTool("pdftoppm", {"-png", "-singlefile", "-r", QString::number(aDpi), "-f", QString::number(aPage), "-l",
                       QString::number(aPage), QString::fromStdString(aPdf.string()),
                       QString::fromStdString(base.string())});
  QImage image;
  image.load(QString::fromStdString(base.string() + ".png"));
  return image;
}

int InkedPixels(const QImage& aImage) {
  int inked = 0;
  const QImage image = aImage.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++inked;
  return inked;
}

QRect InkBounds(const QImage& aImage) {
  QRect bounds;
  const QImage image = aImage.convertToFormat(QImage::Format_RGB32);
  // Joining a pixel to the empty rectangle gives that pixel alone. Ink at (3, 4) and (10, 6) ends
  // as 8 wide and 3 high from (3, 4).
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

}  // namespace pdftest
