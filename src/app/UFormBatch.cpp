#include "app/UFormBatch.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QThread>

#include "ui/ULogLines.h"

TFormBatch::TFormBatch(QWidget* aParent) : QDialog(aParent) {
  setWindowTitle("Ferrow Statistical Tool - Batch mode");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  mmBatch = new QPlainTextEdit(this);
  mmBatch->setReadOnly(true);
  mmBatch->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmBatch->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(mmBatch);

  LogMemoPopupMenu = new QMenu(this);
  QAction* clear = LogMemoPopupMenu->addAction("Cle&ar");
  QAction* copy = LogMemoPopupMenu->addAction("&Copy");
  connect(clear, &QAction::triggered, this, &TFormBatch::MiPopupClearClick);
  connect(copy, &QAction::triggered, this, &TFormBatch::MiPopupCopyClick);
  connect(mmBatch, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPos) { LogMemoPopupMenu->popup(mmBatch->mapToGlobal(aPos)); });

  FRunner = std::make_unique<TBatchRunner>(*this);
  FRunner->FormCreate();
}

TFormBatch::~TFormBatch() {
  FRunner.reset();
}

void TFormBatch::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  if (FStarted) return;
  FStarted = true;
  setWindowState(windowState() | Qt::WindowMaximized);
  // The run starts once the window is on screen.
  QTimer::singleShot(0, this, &TFormBatch::RunBatch);
}

void TFormBatch::RunBatch() {
  FRunning = true;
  FSinceEvents.invalidate();
  FExitCode = FRunner->FormShow();
  FlushLines();
  FRunning = false;
  done(FExitCode);
}

void TFormBatch::closeEvent(QCloseEvent* aEvent) {
  if (FRunning)
    aEvent->ignore();
  else
    QDialog::closeEvent(aEvent);
}

void TFormBatch::reject() {
  if (!FRunning) QDialog::reject();
}

std::string TFormBatch::MomentText(TDateTime aMoment) const {
  const TSQLTimeStamp t = DateTimeToSQLTimeStamp(aMoment);
  const QDateTime moment(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second));
  return LogMomentText(moment).toStdString();
}

void TFormBatch::ShowLine(const std::string& aText) { FPendingLines.append(QString::fromStdString(aText)); }

void TFormBatch::FlushLines() const {
  if (FPendingLines.isEmpty()) return;
  // One block of lines costs the box one layout and one scroll, where each line alone cost both.
  mmBatch->appendPlainText(FPendingLines.join(QChar('\n')));
  FPendingLines.clear();
}

// The runner asks after every log line; the window takes its lines, repaints and takes input at
// most every kRepaintInterval, so that a long run spends its time on the items, not on the window.
void TFormBatch::ProcessMessages() {
  if (FSinceEvents.isValid() && FSinceEvents.elapsed() < kRepaintIntervalMs) return;
  FlushLines();
  QApplication::processEvents();
  FSinceEvents.start();
}

void TFormBatch::WaitSeconds(double aSeconds) {
  FlushLines();
  QApplication::processEvents();  // the last lines show at once
  QElapsedTimer timer;
  timer.start();
  const qint64 limit = static_cast<qint64>(aSeconds * 1000);
  while (timer.elapsed() < limit) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
}

void TFormBatch::RunStarted() { setWindowState(windowState() & ~Qt::WindowMaximized); }

void TFormBatch::MiPopupCopyClick() {
  FlushLines();
  mmBatch->selectAll();
  QApplication::clipboard()->setText(mmBatch->toPlainText());
}

void TFormBatch::MiPopupClearClick() {
  FlushLines();
  mmBatch->clear();
}
