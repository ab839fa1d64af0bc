#include "ui/UWebBrowser.h"

#include "ui/UGuardedSlot.h"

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
  SetTitle(documentTitle().isEmpty() ? aUrl.toString() : documentTitle());
  return true;
}

void TWebBrowser::SetTitle(const QString& aTitle) {
  FTitle = aTitle;
  emit TitleChanged(aTitle);
}
