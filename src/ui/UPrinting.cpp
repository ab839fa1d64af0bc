#include "ui/UPrinting.h"
#include "ui/UWebBrowser.h"

#include <QFontInfo>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ui/UDialogs.h"
#include "ui/UGridView.h"

namespace {

constexpr double kMarginMm = 10;
// The smallest share of its screen size that a grid is printed at to fit the page's width; a
// wider grid goes on to pages to the right.
constexpr double kSmallestPrint = 0.6;

// The printer's pixels per screen pixel of aWidget.
double ScreenToPrinter(const QWidget& aWidget, const QPrinter& aPrinter) {
  const int screenDpi = aWidget.logicalDpiX() > 0 ? aWidget.logicalDpiX() : 96;
  return static_cast<double>(aPrinter.resolution()) / screenDpi;
}

void Begin(QPainter& aPainter, QPrinter& aPrinter) {
  if (!aPainter.begin(&aPrinter)) throw std::runtime_error("The printer could not be opened.");
}

// Consecutive index ranges [first, last) whose sizes add up to at most aRoom each (at least one
// index per range).
std::vector<std::pair<int, int>> Split(const std::vector<int>& aSizes, int aFirst, double aRoom) {
  std::vector<std::pair<int, int>> ranges;
  int start = aFirst;
  double used = 0;
  for (int i = aFirst; i < static_cast<int>(aSizes.size()); ++i) {
    if (i > start && used + aSizes[static_cast<std::size_t>(i)] > aRoom) {
      ranges.emplace_back(start, i);
      start = i;
      used = 0;
    }
    used += aSizes[static_cast<std::size_t>(i)];
  }
  if (start < static_cast<int>(aSizes.size()) || ranges.empty()) ranges.emplace_back(start, static_cast<int>(aSizes.size()));
  return ranges;
}

// The top-left cell of the merged cell that covers each cell (cells outside merges are absent).
std::map<std::pair<int, int>, std::pair<int, int>> MergeOrigins(const TGridView& aView, int aCols, int aRows) {
  std::map<std::pair<int, int>, std::pair<int, int>> origins;
  for (int r = 0; r < aRows; ++r)
    for (int c = 0; c < aCols; ++c) {
      if (origins.count({c, r})) continue;
      const int colSpan = aView.columnSpan(r, c), rowSpan = aView.rowSpan(r, c);
      if (colSpan <= 1 && rowSpan <= 1) continue;
      for (int dr = 0; dr < rowSpan && r + dr < aRows; ++dr)
        for (int dc = 0; dc < colSpan && c + dc < aCols; ++dc) origins[{c + dc, r + dr}] = {c, r};
    }
  return origins;
}

void DrawCell(QPainter& aPainter, const TGridModel& aModel, const QFont& aFont, const QRectF& aRect, int aCol,
              int aRow) {
  const TGridCell& cell = aModel.Cell(aCol, aRow);
  QColor background = aModel.BackgroundOf(aCol, aRow);
  if (!background.isValid()) background = aModel.IsFixed(aCol, aRow) ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white);
  aPainter.fillRect(aRect, background);
  aPainter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0));
  aPainter.drawRect(aRect);
  QString text = cell.Text;
  text.remove('\r');
  if (text.isEmpty()) return;
  QFont font = aFont;
  font.setBold(cell.Bold);
  font.setUnderline(!cell.Anchor.isEmpty());
  aPainter.setFont(font);
  aPainter.setPen(cell.Foreground.isValid() ? cell.Foreground : QColor(Qt::black));
  // A check box or radio button prints as its cell's text (a mark written there for printing).
  const Qt::Alignment alignment = cell.Kind == TCellKind::Text ? cell.Alignment : Qt::AlignCenter;
  aPainter.drawText(aRect.adjusted(3, 1, -3, -1), int(alignment) | Qt::TextWordWrap, text);
}

// The page a document position lies on.
int PageAt(double aY, double aPageHeight) { return static_cast<int>(std::floor(aY / aPageHeight)); }

// A heading whose following block starts on a later page begins that page itself. One heading
// at a time, as each move shifts what follows.
void KeepHeadingsWithNext(QTextDocument& aDocument, double aPageHeight) {
  QAbstractTextDocumentLayout* layout = aDocument.documentLayout();
  for (int round = 0; round < 100; ++round) {
    bool moved = false;
    for (QTextBlock block = aDocument.begin(); block.isValid() && !moved; block = block.next()) {
      const QTextBlockFormat format = block.blockFormat();
      const QTextBlock next = block.next();
      if (format.headingLevel() == 0 || (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || !next.isValid())
        continue;
      const QRectF heading = layout->blockBoundingRect(block), following = layout->blockBoundingRect(next);
      const QTextLine firstLine = next.layout() ? next.layout()->lineAt(0) : QTextLine();
      const double firstBottom = following.top() + (firstLine.isValid() ? firstLine.height() : following.height());
      if (PageAt(firstBottom, aPageHeight) <= PageAt(heading.top(), aPageHeight) || heading.height() + following.height() > aPageHeight)
        continue;
      QTextBlockFormat breakBefore;
      breakBefore.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
      QTextCursor(block).mergeBlockFormat(breakBefore);
      layout->documentSize();
      moved = true;
    }
    if (!moved) return;
  }
}

}  // namespace

int PrintGrid(const TGridView& aView, QPrinter& aPrinter, const TGridPrintOptions& aOptions) {
  const TGridModel* model = aView.GridModel();
  if (model == nullptr) return 0;
  aPrinter.setDocName(aOptions.JobName);
  aPrinter.setPageOrientation(aOptions.Orientation);
  aPrinter.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);

  const int cols = model->ColCount(), rows = model->RowCount();
  std::vector<int> widths(static_cast<std::size_t>(cols)), heights(static_cast<std::size_t>(rows));
  for (int c = 0; c < cols; ++c) widths[static_cast<std::size_t>(c)] = aView.isColumnHidden(c) ? 0 : aView.columnWidth(c);
  for (int r = 0; r < rows; ++r) heights[static_cast<std::size_t>(r)] = aView.isRowHidden(r) ? 0 : aView.rowHeight(r);
  const int fixedCols = std::min(model->FixedCols(), cols), fixedRows = std::min(model->FixedRows(), rows);
  const auto sum = [](const std::vector<int>& aSizes, int aFirst, int aLast) {
    int total = 0;
    for (int i = aFirst; i < aLast; ++i) total += aSizes[static_cast<std::size_t>(i)];
    return total;
  };

  // Everything is drawn in screen pixels, scaled to the printer; a grid a little wider than the
  // page is made smaller so that its rows print whole.
  double scale = ScreenToPrinter(aView, aPrinter);
  const QRectF page = aPrinter.pageLayout().paintRectPixels(aPrinter.resolution());
  const double fit = page.width() / (scale * std::max(1, sum(widths, 0, cols)));
  if (fit < 1 && fit >= kSmallestPrint) scale *= fit;
  const double header = aOptions.HeaderSize / 254.0 * aPrinter.resolution() / scale;
  const double roomX = page.width() / scale - sum(widths, 0, fixedCols);
  const double roomY = page.height() / scale - header - sum(heights, 0, fixedRows);
  const auto columnRanges = Split(widths, fixedCols, roomX);
  const auto rowRanges = Split(heights, fixedRows, roomY);
  const auto origins = MergeOrigins(aView, cols, rows);
  QFont font = aView.font();
  font.setPixelSize(QFontInfo(aView.font()).pixelSize());

  QPainter painter;
  Begin(painter, aPrinter);
  int pages = 0;
  for (const auto& [firstRow, lastRow] : rowRanges)
    for (const auto& [firstCol, lastCol] : columnRanges) {
      if (pages++ > 0) aPrinter.newPage();
      painter.save();
      painter.scale(scale, scale);
      painter.translate(0, header);
      // The columns and rows of this page with their places.
      std::vector<int> pageCols, pageRows;
      for (int c = 0; c < fixedCols; ++c) pageCols.push_back(c);
      for (int c = firstCol; c < lastCol; ++c) pageCols.push_back(c);
      for (int r = 0; r < fixedRows; ++r) pageRows.push_back(r);
      for (int r = firstRow; r < lastRow; ++r) pageRows.push_back(r);
      std::map<int, double> x, y;
      double at = 0;
      for (int c : pageCols) x[c] = std::exchange(at, at + widths[static_cast<std::size_t>(c)]);
      at = 0;
      for (int r : pageRows) y[r] = std::exchange(at, at + heights[static_cast<std::size_t>(r)]);

      std::map<std::pair<int, int>, QRectF> merged;  // the part of each merged cell on this page
      for (int r : pageRows)
        for (int c : pageCols) {
          const QRectF cell(x[c], y[r], widths[static_cast<std::size_t>(c)], heights[static_cast<std::size_t>(r)]);
          if (cell.isEmpty()) continue;
          const auto origin = origins.find({c, r});
          if (origin == origins.end()) {
            DrawCell(painter, *model, font, cell, c, r);
            continue;
          }
          QRectF& part = merged[origin->second];
          part = part.isNull() ? cell : part.united(cell);
        }
      for (const auto& [origin, rect] : merged) DrawCell(painter, *model, font, rect, origin.first, origin.second);
      painter.restore();
    }
  painter.end();
  return pages;
}

void PrintWidget(QWidget& aWidget, QPrinter& aPrinter) {
  const double toPrinter = ScreenToPrinter(aWidget, aPrinter);
  QPainter painter;
  Begin(painter, aPrinter);
  const QRectF page = aPrinter.pageLayout().paintRectPixels(aPrinter.resolution());
  const double scale = std::min({toPrinter, page.width() / aWidget.width(), page.height() / aWidget.height()});
  painter.scale(scale, scale);
  aWidget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  painter.end();
}

int PrintDocument(const QTextDocument& aDocument, QPrinter& aPrinter) {
  const std::unique_ptr<QTextDocument> document(aDocument.clone(aDocument.parent()));
  ScalePictures(*document, 1);  // a browser may show them smaller; the paper takes the page's sizes
  document->setDefaultFont(aDocument.defaultFont());
  QTextOption option = document->defaultTextOption();
  option.setWrapMode(QTextOption::WordWrap);
  document->setDefaultTextOption(option);
  QPainter painter;
  Begin(painter, aPrinter);
  // The page laid out in screen pixels, drawn scaled to the printer's.
  const QRectF paper = aPrinter.pageLayout().paintRectPixels(aPrinter.resolution());
  const double toPrinter = aPrinter.resolution() / 96.0;
  QSizeF page(paper.width() / toPrinter, paper.height() / toPrinter);
  document->setPageSize(page);
  // A table wider than the page widens the page, kept in proportion, until all fits.
  for (int i = 0; i < 5; ++i) {
    const double needed = document->documentLayout()->documentSize().width();
    if (needed <= page.width() + 0.5) break;
    page *= needed / page.width();
    document->setPageSize(page);
  }
  KeepHeadingsWithNext(*document, page.height());
  const double scale = paper.width() / page.width();
  const int pages = document->pageCount();
  for (int i = 0; i < pages; ++i) {
    if (i > 0) aPrinter.newPage();
    painter.save();
    painter.scale(scale, scale);
    painter.translate(0, -i * page.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, i * page.height(), page.width(), page.height());
    document->documentLayout()->draw(&painter, context);
    painter.restore();
  }
  painter.end();
  return pages;
}

void DefaultPrinterFor(QPrinter& aPrinter) {
  if (!Dialogs().DefaultPrinter(aPrinter)) throw std::runtime_error("There is no default printer.");
}
