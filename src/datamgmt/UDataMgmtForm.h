#pragma once
// TDataMgmtForm: the modal window "Data Import and Management". One page per operation, each
// holding an operation frame; a log at the bottom that receives every user message while the
// window is open. A run asked for by the active page's frame is prepared here (questions and
// messages on this thread), then its files are read and written on a worker thread, so that the
// window stays responsive and its log shows the progress per file and per thousand lines. A
// derivation runs the same way: asked on this thread, computed and written on the worker, its
// log showing the records written per thousand.

#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QThread>
#include <memory>

#include "datamgmt/UDfyfFrame.h"
#include "datamgmt/UImportReport.h"
#include "framework/UUserMessage.h"
#include "ui/UWindowMessages.h"

class TDataOperation;
class TImportVoskFrame;
class TImportZeltaFrame;
class TAccumulateFrame;
class TCopyDataFrame;
class TAverageFrame;

class TDataMgmtForm : public QDialog, public TMessageWindow, public TUserMessageReceiver {
  Q_OBJECT
 public:
  explicit TDataMgmtForm(QWidget* aParent = nullptr);
  ~TDataMgmtForm() override;

  int StatCropNo() const { return FCropNo; }
  void SetStatCropNo(int aValue) { FCropNo = aValue; }
  // Resets every frame and clears the log.
  void Reset();
  bool Running() const { return static_cast<bool>(FImport); }
  // Closes the window, unless an operation is running.
  void reject() override;

  bool WindowMessage(const TWindowMessage& aMessage) override;
  void UMLogMessage(TUserMessage& aSink) override;

  // The main window's command: creates the window on first use (a child of aOwner that lives
  // as long as it), makes it the receiver of user messages, gives it the crop number, shows it
  // modally and makes aMainReceiver the receiver again, also after an error.
  static void ShowModalFor(QWidget* aOwner, int aCropNo, TUserMessageReceiver* aMainReceiver);
  // The window made by ShowModalFor (nullptr before its first use or after FreeInstance).
  static TDataMgmtForm* Instance();
  // Frees it, so that the next opening builds it afresh (after a change of database).
  static void FreeInstance();

  QTabWidget* PageControl1;
  QPlainTextEdit* LogMemo;
  QMenu* LogMemoPopupMenu;
  TImportVoskFrame* ImportVoskFrame1;
  TAccumulateFrame* AccumulateFrame1;
  TCopyDataFrame* CopyDataFrame1;
  TAverageFrame* AverageFrame1;
  TImportZeltaFrame* ImportZeltaFrame1;

  bool FOverwriteRecs = false;
  int FLandCoverClass = 0;
  QString FIndicatorCode;

 signals:
  // A run has ended (its "Done!" is in the log).
  void RunEnded();
  // From the worker thread to the window.
  void ImportReported(const QString& aText, int aType);
  void ImportProgressed(const QString& aFile, bool aWriting, long long aLines, bool aFinished, const QString& aUnit);

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  TDfyfFrame* FrameOf(int aPage) const;
  TDfyfFrame* ActiveFrame() const { return FrameOf(PageControl1->currentIndex()); }
  void FormActivate();
  void PageControl1Change();
  void LandCoverChanged(const TWindowMessage& aMessage);
  void IndicatorChanged(const TWindowMessage& aMessage);
  void OverwriteChanged(const TWindowMessage& aMessage);
  void RunProc(const TWindowMessage& aMessage);
  // The operation of the page of aFrame, prepared; nullptr when it stops before its work.
  std::unique_ptr<TDataOperation> PreparedOperation(TDfyfFrame* aFrame);
  void StartImport(std::unique_ptr<TDataOperation> aImport, TDfyfFrame* aFrame);
  void ImportDone();
  void AppendLog(const QString& aText);
  void ShowProgress(const QString& aFile, bool aWriting, long long aLines, bool aFinished, const QString& aUnit);

  int FCropNo = 0;
  std::unique_ptr<TImportObserver> FObserver;  // the worker's
  TSinkObserver FSink;
  std::unique_ptr<TDataOperation> FImport;
  TDfyfFrame* FRunFrame = nullptr;
  QThread* FWorker = nullptr;
  bool FProgressLine = false;
};
