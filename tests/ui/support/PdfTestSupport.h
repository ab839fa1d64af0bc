#pragma once
// What the tests of printing read of a PDF file, through the PDF tools of the system (pdfinfo,
// pdftotext, pdftoppm): the size of each page, the text, and a page as a picture.

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

namespace pdftest {

struct TPdfPage {
  double Width = 0;  // points
  double Height = 0;
  bool Landscape() const { return Width > Height; }
};

// The pages of aPdf; empty when it is no PDF file. Raises when the tool cannot run.
std::vector<TPdfPage> Pages(const std::filesystem::path& aPdf);
// The title of aPdf (the name of the print job). Raises when the tool cannot run.
std::string Title(const std::filesystem::path& aPdf);
// The text of every page, laid out as printed. Raises when the tool cannot run.
std::string Text(const std::filesystem::path& aPdf);
// Page aPage (from 1) at aDpi, saved as aPng and returned (null when it could not be made).
QImage PageImage(const std::filesystem::path& aPdf, int aPage, int aDpi, const std::filesystem::path& aPng);
// The pixels of aImage that are not white, and the rectangle around them (empty when none).
int InkedPixels(const QImage& aImage);
QRect InkBounds(const QImage& aImage);

}  // namespace pdftest
