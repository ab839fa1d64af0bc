/*
 * Runs the data operations of the window's pages one at a time. A frame's UM_RunProc message leads
 * to RunProc, which has PreparedOperation build the operation and put its questions on the
 * window's thread; StartImport then runs it on a worker thread. The worker touches no widget:
 * TWindowObserver turns its reports into queued signals that end in the log. When the thread
 * finishes, ImportDone closes the run and unlocks the pages. FImport marks a run in progress, and
 * FObserver and FImport must live until the worker has ended.
 */
#include "datamgmt/UDataMgmtForm.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>

#include "datamgmt/UAccumulateData.h"
#include "datamgmt/UAccumulateFrame.h"
#include "datamgmt/UAverageData.h"
#include "datamgmt/UAverageFrame.h"
#include "datamgmt/UCopyData.h"
#include "datamgmt/UCopyDataFrame.h"
#include "datamgmt/UImportVosk.h"
#include "datamgmt/UImportVoskFrame.h"
#include "datamgmt/UImportZelta.h"
#include "datamgmt/UImportZeltaFrame.h"
#include "framework/UIniDatabase.h"
#include "platform/PlatformFolders.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

namespace {

// Turns null by itself when the owner deletes the window, so the next ShowModalFor builds a new
// one instead of using a dead pointer.
QPointer<TDataMgmtForm> gInstance;

// Hands what an import running on the worker thread reports to the window by queued signals.
class TWindowObserver : public TImportObserver {
 public:
  // Keeps a plain reference, so the window must outlive the worker; its destructor waits for that.
  explicit TWindowObserver(TDataMgmtForm& aForm) : FForm(aForm) {}
  void Report(const std::string& aText, TUserMessageType aType) override {
    // Called on the worker thread. The text is converted to a QString of its own, which the queued
    // signal carries to the window's thread.
    emit FForm.ImportReported(QString::fromStdString(aText), aType);
  }
  void Progress(const TImportProgress& aProgress) override {
    emit FForm.ImportProgressed(QString::fromStdString(aProgress.FileName), aProgress.Writing, aProgress.Lines,
                                aProgress.Finished, QString::fromStdString(aProgress.Unit));
  }

 private:
  TDataMgmtForm& FForm;
};

// A strict whole number of a text; raises like a conversion of the original.
int StrToInt(const QString& aText) {
  bool ok = false;
  // Blanks around the number are accepted, so " 12 " gives 12, while an empty text or "12a"
  // raises.
  const int value = aText.trimmed().toInt(&ok);
  if (!ok) throw std::runtime_error("'" + aText.toStdString() + "' is not a valid integer value");
  return value;
}

}  // namespace

TDataMgmtForm::TDataMgmtForm(QWidget* aParent) : QDialog(aParent) {
  setObjectName("DataMgmtForm");
  setWindowTitle("Data Import and Management");
  // Equal minimum and maximum fix the width, leaving the height to the user.
  setMinimumWidth(546);
  setMaximumWidth(546);
  setMinimumHeight(546);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setStyleSheet("QTabBar::tab { min-width: 80px; }");
  // The frames are made without a parent; addTab below makes the tab widget their owner.
  ImportVoskFrame1 = new TImportVoskFrame;
  AccumulateFrame1 = new TAccumulateFrame;
  CopyDataFrame1 = new TCopyDataFrame;
  AverageFrame1 = new TAverageFrame;
  ImportZeltaFrame1 = new TImportZeltaFrame;
  // The page index chooses the operation.
  const std::pair<TDfyfFrame*, const char*> pages[] = {{ImportVoskFrame1, "Import Vosk"},
                                                       {AccumulateFrame1, "Accumulate Data"},
                                                       {CopyDataFrame1, "Copy Data"},
                                                       {AverageFrame1, "Moving Sums"},
                                                       {ImportZeltaFrame1, "Import Zelta"}};
  for (const auto& [frame, caption] : pages) {
    PageControl1->addTab(frame, caption);
    frame->SetHostWindow(this);
  }

  LogMemo = new QPlainTextEdit(this);
  LogMemo->setObjectName("LogMemo");
  LogMemo->setReadOnly(true);
  LogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LogMemo->setMinimumHeight(150);
  LogMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  LogMemoPopupMenu = new QMenu(this);
  QAction* clear = LogMemoPopupMenu->addAction("Cle&ar");
  clear->setObjectName("MiPopupClear");
  QAction* copy = LogMemoPopupMenu->addAction("&Copy");
  copy->setObjectName("MiPopupCopy");
  ConnectGuarded(LogMemo, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& aPos) { LogMemoPopupMenu->popup(LogMemo->mapToGlobal(aPos)); });
  // FProgressLine may stay set during a run: the cleared log still has one empty block, which
  // ShowProgress then fills.
  ConnectGuarded(clear, &QAction::triggered, this, [this] { LogMemo->clear(); });
  // Copies the whole log, whatever part was selected before.
  ConnectGuarded(copy, &QAction::triggered, this, [this] {
    LogMemo->selectAll();
    QApplication::clipboard()->setText(LogMemo->toPlainText());
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1, 3);
  layout->addWidget(LogMemo, 2);
  resize(546, 620);

  // Connected after the pages are added, because adding the first tab already changes the current
  // page and would activate a frame during construction.
  ConnectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  // The explicit queued connection makes the lambda run in the window's event loop. The message
  // type travels as an int and is cast back here.
  connect(this, &TDataMgmtForm::ImportReported, this,
          [this](const QString& aText, int aType) {
            GetUserMessage().setText(aText.toStdString(), static_cast<TUserMessageType>(aType));
          },
          Qt::QueuedConnection);
  // Queued like the reports, so progress and messages from the worker arrive in the order in which
  // they were sent.
  connect(this, &TDataMgmtForm::ImportProgressed, this, &TDataMgmtForm::ShowProgress, Qt::QueuedConnection);
}

TDataMgmtForm::~TDataMgmtForm() {
  // An import still running (the program is ending) finishes its file first.
  if (FWorker != nullptr) FWorker->wait();
  // Another receiver that has been set in the meantime stays in place.
  if (GetMessageTarget() == this) SetMessageTarget(nullptr);
}

TDataMgmtForm* TDataMgmtForm::Instance() { return gInstance.data(); }

// Deleting null does nothing, so this may be called before the first opening; gInstance becomes
// null on its own.
void TDataMgmtForm::FreeInstance() { delete gInstance.data(); }

void TDataMgmtForm::ShowModalFor(QWidget* aOwner, int aCropNo, TUserMessageReceiver* aMainReceiver) {
  // aOwner counts only when the window is built; later calls reuse the existing window with its
  // first owner.
  if (!gInstance) gInstance = new TDataMgmtForm(aOwner);
  // The destructor restores the receiver on every way out of the function, exceptions included.
  struct TRestore {
    TUserMessageReceiver* Target;
    ~TRestore() { SetMessageTarget(Target); }
  } restore{aMainReceiver};
  // Set before exec, because showing the window runs FormActivate, whose error messages belong in
  // this log.
  SetMessageTarget(gInstance.data());
  gInstance->SetStatCropNo(aCropNo);
  gInstance->exec();
}

TDfyfFrame* TDataMgmtForm::FrameOf(int aPage) const {
  // The current index is -1 when there is no page; callers have to test for nullptr.
  if (aPage < 0 || aPage >= PageControl1->count()) return nullptr;
  return qobject_cast<TDfyfFrame*>(PageControl1->widget(aPage));
}

void TDataMgmtForm::Reset() {
  for (int i = 0; i < PageControl1->count(); ++i)
    if (TDfyfFrame* frame = FrameOf(i)) frame->Reset();
  LogMemo->clear();
  FProgressLine = false;
}

void TDataMgmtForm::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  // Runs at each showing, so a reopened window takes up the present data source.
  RunGuarded(this, [this] { FormActivate(); });
}

void TDataMgmtForm::reject() {
  // The window stays open until a running import has ended.
  if (!Running()) QDialog::reject();
}

void TDataMgmtForm::FormActivate() {
  try {
    TDatabaseBroker& broker = IniDatabaseBroker();
    if (broker.UseDps()) {
      for (int i = 0; i < PageControl1->count(); ++i)
        if (TDfyfFrame* frame = FrameOf(i)) frame->setDsn(QString::fromStdString(broker.DataSourceName()));
    } else {
      QString path = QString::fromStdString(broker.DataSourceName());
      if (path.isEmpty()) {
        const QString program = QString::fromStdString(platform::ProgramFile().filename().string());
        // Takes the name up to its first dot: a program app.exe gives app.csv, a relative path and
        // so looked up in the current directory.
        path = program.section('.', 0, 0) + ".csv";
      }
      // Raised before a frame gets the path or is activated; the handler below shows the text.
      if (!QFileInfo::exists(path)) throw std::runtime_error("File " + path.toStdString() + " does not exist!");
      for (int i = 0; i < PageControl1->count(); ++i)
        if (TDfyfFrame* frame = FrameOf(i)) frame->setDbFile(path);
    }
    // A second loop, so that all frames know their data source before the first one is activated.
    for (int i = 0; i < PageControl1->count(); ++i)
      if (TDfyfFrame* frame = FrameOf(i)) {
        frame->FrameActivate(this);
        // The other pages get their indicators in PageControl1Change when they are opened.
        if (i == PageControl1->currentIndex()) frame->fillIndicators();
      }
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}

void TDataMgmtForm::PageControl1Change() {
  TDfyfFrame* frame = ActiveFrame();
  if (frame == nullptr) return;
  try {
    // Opening a page activates it afresh, which puts boxes such as the dekad ranges back to their
    // defaults.
    frame->FrameActivate(this);
    frame->fillIndicators();
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}

bool TDataMgmtForm::WindowMessage(const TWindowMessage& aMessage) {
  // A further message needs a row here and a handler with the same signature.
  static const TMessageHandler<TDataMgmtForm> kHandlers[] = {
      {UM_LandCoverChanged, &TDataMgmtForm::LandCoverChanged},
      {UM_IndicatorChanged, &TDataMgmtForm::IndicatorChanged},
      {UM_OverwriteChanged, &TDataMgmtForm::OverwriteChanged},
      {UM_RunProc, &TDataMgmtForm::RunProc},
  };
  return DispatchWindowMessage(*this, kHandlers, aMessage);
}

void TDataMgmtForm::UMLogMessage(TUserMessage& aSink) { AppendLog(QString::fromStdString(aSink.text())); }

void TDataMgmtForm::AppendLog(const QString& aText) {
  LogMemo->appendPlainText(aText);
  // A message now stands below the progress line, so the next progress must start a new line
  // rather than overwrite the message.
  FProgressLine = false;
}

void TDataMgmtForm::ShowProgress(const QString& aFile, bool aWriting, long long aLines, bool aFinished,
                                 const QString& aUnit) {
  // Gives, for instance, "Checking a.txt: 2000 lines" during the work and "Checked a.txt: 2120
  // lines" at the end.
  const QString text = QString("%1 %2: %3 %4")
                           .arg(aFinished ? (aWriting ? "Written" : "Checked") : (aWriting ? "Writing" : "Checking"),
                                aFile)
                           .arg(aLines)
                           .arg(aUnit);
  if (FProgressLine) {
    // Selects the last block from its end back to its start, so that insertText replaces the
    // previous progress text.
    QTextCursor cursor(LogMemo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
  } else {
    LogMemo->appendPlainText(text);
  }
  // A finished line stays in the log; the next file or phase gets a line of its own.
  FProgressLine = !aFinished;
}

void TDataMgmtForm::LandCoverChanged(const TWindowMessage&) {
  // Pages without such a box return nullptr and leave the stored value alone; a text that is no
  // number gives 0.
  if (TDfyfFrame* frame = ActiveFrame())
    if (QComboBox* box = frame->getLandCoverCtrl()) FLandCoverClass = box->currentText().toInt();
}

void TDataMgmtForm::IndicatorChanged(const TWindowMessage&) {
  if (TDfyfFrame* frame = ActiveFrame())
    if (QComboBox* box = frame->getIndicatorCtrl()) FIndicatorCode = box->currentText();
}

void TDataMgmtForm::OverwriteChanged(const TWindowMessage&) {
  if (TDfyfFrame* frame = ActiveFrame())
    if (QCheckBox* box = frame->getOverwriteCtrl()) FOverwriteRecs = box->isChecked();
}

void TDataMgmtForm::RunProc(const TWindowMessage& aMessage) {
  TDfyfFrame* frame = ActiveFrame();
  // Requests from a page that isn't in front, or during a run, are dropped.
  if (frame == nullptr || frame != aMessage.Sender || Running()) return;
  std::unique_ptr<TDataOperation> operation;
  try {
    operation = PreparedOperation(frame);
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
  // Reached after a refusal as well as after an exception. The frame and the listeners of RunEnded
  // are told in both cases, since no worker will do it later.
  if (!operation) {
    frame->RunFinished();
    emit RunEnded();
    return;
  }
  StartImport(std::move(operation), frame);
}

std::unique_ptr<TDataOperation> TDataMgmtForm::PreparedOperation(TDfyfFrame* aFrame) {
  // The crop chosen on the page replaces the number that ShowModalFor set.
  FCropNo = aFrame->getCropCtrl()->currentData().toInt();
  const bool overwrite = aFrame->getOverwriteCtrl()->isChecked();
  const std::string code = aFrame->getIndicatorCtrl()->currentText().toStdString();
  const QStringList misc = aFrame->getMiscArgs();
  // value() gives an empty text for a missing entry, so a flag reads as false and StrToInt raises
  // instead of reading past the list.
  const auto flag = [&misc](int aEntry) { return misc.value(aEntry) == "y"; };
  // The position of the source code depends on the page: entry 2 for accumulation, 3 for copies
  // and moving sums. The code chosen in the indicator box is the one written to.
  const auto source = [&](int aEntry) {
    return TDerivation::TArgs{FCropNo, misc.value(aEntry).trimmed().toStdString(), overwrite, code};
  };
  const TConfirm confirm = [](const std::string& aQuestion) { return AskOkCancel(QString::fromStdString(aQuestion)); };
  // Replacing the previous observer is possible here because RunProc has made sure that no run is
  // using it.
  FObserver = std::make_unique<TWindowObserver>(*this);
  // Until the worker starts, the operation reports straight to the log.
  std::unique_ptr<TDataOperation> operation;
  bool go = false;
  // Imports and derivations take different arguments in Prepare, so each kind is prepared under
  // its own type before it becomes a TDataOperation.
  if (aFrame == ImportVoskFrame1 || aFrame == ImportZeltaFrame1) {
    std::unique_ptr<TIndicatorImport> import;
    if (aFrame == ImportVoskFrame1)
      import = std::make_unique<TVoskImport>(FSink, misc.value(0).toStdString(), misc.value(1).toStdString(),
                                             StrToInt(misc.value(2)));
    else
      import = std::make_unique<TZeltaImport>(FSink, misc.value(0).toStdString(), StrToInt(misc.value(1)),
                                              StrToInt(misc.value(2)), StrToInt(misc.value(3)));
    go = import->Prepare({FCropNo, code, overwrite}, confirm);
    operation = std::move(import);
  } else {
    std::unique_ptr<TDerivation> derivation;
    if (aFrame == AccumulateFrame1)
      derivation = std::make_unique<TAccumulation>(FSink, source(2), StrToInt(misc.value(0)),
                                                   StrToInt(misc.value(1)), flag(3));
    else if (aFrame == CopyDataFrame1)
      derivation = std::make_unique<TCopying>(FSink, source(3), StrToInt(misc.value(0)), StrToInt(misc.value(1)),
                                              StrToInt(misc.value(2)));
    else if (aFrame == AverageFrame1)
      derivation = std::make_unique<TMovingSums>(FSink, source(3), flag(5), StrToInt(misc.value(2)),
                                                 StrToInt(misc.value(0)), StrToInt(misc.value(1)), flag(4));
    if (!derivation) return nullptr;
    go = derivation->Prepare(confirm);
    operation = std::move(derivation);
  }
  if (!go) {
    // A run that was refused is closed here, as ImportDone won't be called for it.
    operation->Finish();
    return nullptr;
  }
  return operation;
}

void TDataMgmtForm::StartImport(std::unique_ptr<TDataOperation> aImport, TDfyfFrame* aFrame) {
  // From here on Running() is true, which blocks a second run and the closing of the window.
  FImport = std::move(aImport);
  FRunFrame = aFrame;
  // Keeps the user from changing pages or settings until ImportDone.
  PageControl1->setEnabled(false);
  // Qt stacks override cursors, so this needs the one matching restore in ImportDone.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The worker gets plain pointers; the window keeps ownership and frees the operation after the
  // thread has finished.
  TDataOperation* import = FImport.get();
  TImportObserver* observer = FObserver.get();
  import->SetObserver(*observer);
  // An exception that left the thread's function would end the program, so it is caught inside and
  // reported as an error.
  QThread* worker = QThread::create([import, observer] {
    try {
      import->Run();
    } catch (const std::exception& e) {
      observer->Report(e.what(), umtError);
    }
  });
  // With the window as context, ImportDone runs on the window's thread, behind the reports already
  // queued there.
  connect(worker, &QThread::finished, this, [this] { RunGuarded(this, [this] { ImportDone(); }); });
  // Connected after ImportDone, so FWorker is cleared before the thread object is deleted.
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  FWorker = worker;
  worker->start();
}

void TDataMgmtForm::ImportDone() {
  // Cleared first, so that the destructor can't wait on a thread object that is about to be
  // deleted.
  FWorker = nullptr;
  // The reports the worker queued before it ended have been handled: "Done!" comes last.
  FImport->SetObserver(FSink);
  FImport->Finish();
  // Running() turns false before RunFinished and RunEnded, so whoever reacts to them can start the
  // next run.
  FImport.reset();
  QApplication::restoreOverrideCursor();
  PageControl1->setEnabled(true);
  // The field is emptied before the call, so a run started from RunFinished can set it anew.
  TDfyfFrame* frame = FRunFrame;
  FRunFrame = nullptr;
  if (frame != nullptr) frame->RunFinished();
  emit RunEnded();
}
