#include "ui/UWebBrowser.h"

#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cmath>

#include "ui/UGuardedSlot.h"

namespace {

// Where a picture keeps the size its page gave it.
constexpr int kPageWidth = QTextFormat::UserProperty + 1;
constexpr int kPageHeight = QTextFormat::UserProperty + 2;
constexpr double kSmallest = 0.5;

}  // namespace

void ScalePictures(QTextDocument& aDocument, double aFactor) {
  QTextCursor cursor(&aDocument);
  cursor.beginEditBlock();
  for (QTextBlock block = aDocument.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat image = fragment.charFormat().toImageFormat();
      if (!image.hasProperty(kPageWidth)) {
        if (image.width() <= 0 || image.height() <= 0) continue;  // no size of its own: left as it is
        image.setProperty(kPageWidth, image.width());
        image.setProperty(kPageHeight, image.height());
      }
      image.setWidth(std::floor(image.property(kPageWidth).toDouble() * aFactor));
      image.setHeight(std::floor(image.property(kPageHeight).toDouble() * aFactor));
      QTextCursor at(&aDocument);
      at.setPosition(fragment.position());
      at.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      at.setCharFormat(image);
    }
  cursor.endEditBlock();
}

TWebBrowser::TWebBrowser(QWidget* aParent) : QTextBrowser(aParent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  ConnectGuarded(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& aUrl) { SetTitle(aUrl.toString()); });
}

bool TWebBrowser::Navigate(const QUrl& aUrl) {
  if (FGuard && !FGuard(FLocation, aUrl)) return false;
  FLocation = aUrl;
  if (aUrl.toString() == "about:blank") {
    clear();
    SetTitle("about:blank");
    return true;
  }
  setSource(aUrl);
  FitPictures();
  SetTitle(documentTitle().isEmpty() ? aUrl.toString() : documentTitle());
  return true;
}

void TWebBrowser::SetTitle(const QString& aTitle) {
  FTitle = aTitle;
  emit TitleChanged(aTitle);
}

void TWebBrowser::resizeEvent(QResizeEvent* aEvent) {
  QTextBrowser::resizeEvent(aEvent);
  FitPictures();
}

void TWebBrowser::FitPictures() {
  QTextDocument& page = *document();
  page.setUndoRedoEnabled(false);
  // A page that is yet to get its vertical scroll bar loses its width as well.
  const int bar = verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const double room = viewport()->width() - bar;
  if (room <= 0 || page.isEmpty()) return;
  // The pictures take their page's size first; then smaller in steps while the page is too wide.
  double factor = 1;
  ScalePictures(page, factor);
  for (int step = 0; step < 8 && page.idealWidth() > room && factor > kSmallest; ++step) {
    const double before = page.idealWidth();
    const double smaller = std::max(kSmallest, factor * std::min(0.97, room / before));
    ScalePictures(page, smaller);
    if (page.idealWidth() >= before) {  // something else than a picture makes the page this wide
      ScalePictures(page, factor);
      break;
    }
    factor = smaller;
  }
}
