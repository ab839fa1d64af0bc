#pragma once
// The batch window: a read-only log over the batch runner, with a popup to copy or clear it.
// The run starts once the window is shown (exec() runs the whole batch and answers its exit
// code); while it is under way the window cannot be closed. Log lines reach the log box together,
// each time the window lets events through (a few times a second), not one by one.

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <memory>
#include <string>

#include "batch/UBatchRunner.h"

class QMenu;
class QPlainTextEdit;

class TFormBatch : public QDialog, public IBatchLogSink {
  Q_OBJECT
 public:
  explicit TFormBatch(QWidget* aParent = nullptr);
  ~TFormBatch() override;

  TBatchRunner& Runner() { return *FRunner; }
  void SetSettingsFileName(const std::string& aName) { FRunner->SetSettingsFileNameUnchecked(aName); }
  void SetInvokedFromGUI(bool aValue) { FRunner->InvokedFromGUI = aValue; }
  void SetBatchCalibrationMode(bool aValue) { FRunner->BatchCalibrationMode = aValue; }
  // The exit code of the last run (0 or 1).
  int ExitCode() const { return FExitCode; }
  // The log box, with every line shown so far.
  QPlainTextEdit* Memo() const {
    FlushLines();
    return mmBatch;
  }

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;
  void reject() override;

 private:
  void ShowLine(const std::string& aText) override;
  void ProcessMessages() override;
  void WaitSeconds(double aSeconds) override;
  void RunStarted() override;
  std::string MomentText(TDateTime aMoment) const override;
  void RunBatch();
  void MiPopupCopyClick();
  void MiPopupClearClick();
  // Appends the lines shown since the last call to the log box.
  void FlushLines() const;

  QPlainTextEdit* mmBatch = nullptr;
  QMenu* LogMemoPopupMenu = nullptr;
  std::unique_ptr<TBatchRunner> FRunner;
  static constexpr qint64 kRepaintIntervalMs = 250;
  QElapsedTimer FSinceEvents;  // since window events were last let through
  mutable QStringList FPendingLines;  // shown, not yet in the log box
  bool FRunning = false;
  bool FStarted = false;
  int FExitCode = 0;
};
