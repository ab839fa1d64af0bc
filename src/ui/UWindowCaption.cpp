#include "ui/UWindowCaption.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace {

// Icon, minimise, maximise and close buttons and the margins of a common title bar.
constexpr int kTitleBarParts = 140;
constexpr const char* kKeeper = "captionKeeper";

// Keeps a window's minimum width at the larger of what its content and its caption need. A
// minimum width set by hand would stop the layout from widening the window for a longer text.
class TCaptionKeeper : public QObject {
 public:
  TCaptionKeeper(QWidget& aWindow, int aOwnMinimum) : QObject(&aWindow), FWindow(aWindow), FOwnMinimum(aOwnMinimum) {
    aWindow.installEventFilter(this);
  }
  void Apply() {
    int content = FOwnMinimum;
    if (QLayout* layout = FWindow.layout()) content = std::max(content, layout->totalMinimumSize().width());
    const int needed = std::max(content, CaptionWidth(FWindow));
    if (FWindow.minimumWidth() != needed) {
      const bool sized = FWindow.testAttribute(Qt::WA_Resized);
      FWindow.setMinimumWidth(needed);
      FWindow.setAttribute(Qt::WA_Resized, sized);  // still takes its content's size when first shown
    }
  }

 protected:
  bool eventFilter(QObject* aObject, QEvent* aEvent) override {
    if (aObject == &FWindow && (aEvent->type() == QEvent::LayoutRequest || aEvent->type() == QEvent::Show ||
                                aEvent->type() == QEvent::WindowTitleChange))
      Apply();
    return false;
  }

 private:
  QWidget& FWindow;
  int FOwnMinimum;
};

}  // namespace

int CaptionWidth(const QWidget& aWindow) {
  QString caption = aWindow.windowTitle();
  const QString program = QApplication::applicationDisplayName();
  if (!program.isEmpty() && !caption.endsWith(program)) caption += QString::fromUtf8(" \u2014 ") + program;
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarParts;
}

void KeepCaptionWhole(QWidget& aWindow) {
  auto* keeper = static_cast<TCaptionKeeper*>(aWindow.property(kKeeper).value<QObject*>());
  if (!keeper) {
    keeper = new TCaptionKeeper(aWindow, aWindow.minimumWidth());
    aWindow.setProperty(kKeeper, QVariant::fromValue<QObject*>(keeper));
  }
  keeper->Apply();
}
