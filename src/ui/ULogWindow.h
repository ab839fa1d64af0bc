#pragma once
// The log window under the main window's pages: a read-only memo of lines with a pop-up menu
// ("&Hide", "Cle&ar", "&Copy"). A line equal to the last one is not repeated.

#include <QPlainTextEdit>
#include <functional>

class QMenu;

class TLogWindow : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TLogWindow(QWidget* aParent = nullptr);

  // Appends aLine unless it equals the last line (false then); a line added while another is
  // being added first lets pending window messages through.
  bool AddLine(const QString& aLine);
  QStringList Lines() const;
  QMenu* PopupMenu() const { return LogMemoPopupMenu; }

 signals:
  // "&Hide" was chosen; the host hides the memo as its View menu does.
  void HideRequested();

 private:
  void ShowPopup(const QPoint& aPos);
  QMenu* LogMemoPopupMenu = nullptr;
  bool FLogMemoBusy = false;
};
