#pragma once
// The embedded browser: a QTextBrowser that shows local HTML pages (within its HTML subset). A
// page reports to the program by its title: loading a page reports the page's title, and a click
// on a link reports the link's target as the new title (the page itself stays). Every navigation
// asks the guard first, which may cancel it. Pictures side by side that are wider together than
// the browser are shown smaller (down to half their size) rather than scroll sideways.

#include <QTextBrowser>
#include <QUrl>
#include <functional>

// Every picture of aDocument at aFactor of the size its page gave it (1: the page's own size).
void ScalePictures(QTextDocument& aDocument, double aFactor);

class TWebBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit TWebBrowser(QWidget* aParent = nullptr);

  // Asked before every navigation with the address shown now and the new one; false cancels.
  using TNavigationGuard = std::function<bool(const QUrl& aCurrent, const QUrl& aTarget)>;
  void SetNavigationGuard(TNavigationGuard aGuard) { FGuard = std::move(aGuard); }

  // Loads aUrl ("about:blank" empties the page) unless the guard cancels; true when loaded.
  bool Navigate(const QUrl& aUrl);
  QUrl LocationURL() const { return FLocation; }
  QString Title() const { return FTitle; }

 signals:
  void TitleChanged(const QString& aTitle);

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  void SetTitle(const QString& aTitle);
  // Scales every picture of the page by one factor so that the page fits the browser's width.
  void FitPictures();
  TNavigationGuard FGuard;
  QUrl FLocation;
  QString FTitle;
};
