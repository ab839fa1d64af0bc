/*
 * Keeps the log as the text blocks of a read-only editor, so a new line is compared with the last
 * block. The menu's actions run guarded, and hiding is only signalled to the host.
 */
#include "ui/ULogWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>

#include "ui/UGuardedSlot.h"

TLogWindow::TLogWindow(QWidget* aParent) : QPlainTextEdit(aParent) {
  setObjectName("LogMemo");
  setReadOnly(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setContextMenuPolicy(Qt::CustomContextMenu);
  LogMemoPopupMenu = new QMenu(this);
  LogMemoPopupMenu->setObjectName("LogMemoPopupMenu");
  QAction* hideItem = LogMemoPopupMenu->addAction("&Hide");
  QAction* clearItem = LogMemoPopupMenu->addAction("Cle&ar");
  QAction* copyItem = LogMemoPopupMenu->addAction("&Copy");
  ConnectGuarded(hideItem, &QAction::triggered, this, [this] { emit HideRequested(); });
  ConnectGuarded(clearItem, &QAction::triggered, this, [this] { clear(); });
  ConnectGuarded(copyItem, &QAction::triggered, this, [this] {
    selectAll();
    QApplication::clipboard()->setText(toPlainText());
  });
  ConnectGuarded(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) { ShowPopup(aPos); });
}

void TLogWindow::ShowPopup(const QPoint& aPos) { LogMemoPopupMenu->popup(mapToGlobal(aPos)); }

bool TLogWindow::AddLine(const QString& aLine) {
  // Busy here means a call from within another AddLine; pending events run before the comparison,
  // so lines they add count in it.
  if (FLogMemoBusy) QApplication::processEvents();
  // An empty document still holds one empty block; without the isEmpty test a first empty line
  // would pass for a repeat.
  if (document()->blockCount() > 0 && !document()->isEmpty() && document()->lastBlock().text() == aLine) return false;
  FLogMemoBusy = true;
  appendPlainText(aLine);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  // Draws at once, so the line shows even while the caller holds up the event loop.
  repaint();
  FLogMemoBusy = false;
  return true;
}

QStringList TLogWindow::Lines() const {
  if (document()->isEmpty()) return {};
  return toPlainText().split('\n');
}
