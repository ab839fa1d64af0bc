#pragma once
// The dialogs service: every message box and every file, folder, colour and print dialog of the window
// program goes through the one installed IDialogs, so that tests answer them and nothing blocks
// a headless run. The default service shows the platform's standard dialogs over the active
// window. Installing the service also routes the framework's message boxes (ShowMessageBox)
// through it.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;

enum class TDialogKind { Information, Warning, Error, Confirmation };

// The buttons of a message box, combined with |; the answer is one of them.
enum TDialogButton : unsigned {
  dbNone = 0,
  dbOk = 1u << 0,
  dbCancel = 1u << 1,
  dbYes = 1u << 2,
  dbNo = 1u << 3,
  dbClose = 1u << 4,
};

struct TMessageBoxRequest {
  TDialogKind Kind = TDialogKind::Information;
  QString Caption;  // empty: the application's title
  QString Text;
  unsigned Buttons = dbOk;
  TDialogButton DefaultButton = dbNone;  // dbNone: the first of Buttons
};

struct TFileDialogRequest {
  QString Caption;
  QString Folder;         // the folder the dialog opens in
  QString FileName;       // the proposed name
  QString Filter;         // "CSV files (*.csv);;All files (*)"
  QString DefaultSuffix;  // added to a typed name without extension ("csv")
  bool MustExist = true;  // open dialogs: false takes a name that does not exist yet (a new file)
};

// The database login: a caption, the user name and password it opens with (either may be empty).
struct TLoginRequest {
  QString Caption;
  QString Username;
  QString Password;
};
struct TLoginAnswer {
  QString Username;
  QString Password;
};

struct TInputRequest {
  QString Caption;
  QString Prompt;
  QString Default;  // the text the field starts with
  int FieldChars = 0;  // the field shows this many characters whole (0: the platform's width)
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  // The button that closed the box; dbCancel (or dbNo, dbClose) when it was dismissed otherwise.
  virtual TDialogButton MessageBox(const TMessageBoxRequest& aRequest) = 0;
  // The chosen file or folder; nothing when the dialog was cancelled.
  virtual std::optional<QString> OpenFileName(const TFileDialogRequest& aRequest) = 0;
  virtual std::optional<QStringList> OpenFileNames(const TFileDialogRequest& aRequest) = 0;
  virtual std::optional<QString> SaveFileName(const TFileDialogRequest& aRequest) = 0;
  virtual std::optional<QString> ExistingFolder(const TFileDialogRequest& aRequest) = 0;
  virtual std::optional<QColor> Color(const QColor& aInitial, const QString& aCaption) = 0;
  // The print dialog: sets up aPrinter (printer, pages, file); false when cancelled.
  virtual bool Print(QPrinter& aPrinter) = 0;
  // The printer of a print without dialog: sets aPrinter to the system's default printer; false
  // when the system has none.
  virtual bool DefaultPrinter(QPrinter& aPrinter);
  // The user name and password of a database login; nothing when cancelled. A service that
  // offers no login answers cancelled.
  virtual std::optional<TLoginAnswer> Login(const TLoginRequest& aRequest);
  // A line of text typed by the analyst; nothing when the dialog was cancelled.
  virtual std::optional<QString> InputText(const TInputRequest& aRequest) = 0;
};

// The installed service (the platform's dialogs until another is installed).
IDialogs& Dialogs();
// Installs a service (borrowed; nullptr restores the platform's) and routes the framework's
// message boxes through the installed one.
void SetDialogs(IDialogs* aDialogs);

// Installs a service for the lifetime of a scope and restores the former one afterwards.
class TDialogsScope {
 public:
  explicit TDialogsScope(IDialogs& aDialogs);
  ~TDialogsScope();
  TDialogsScope(const TDialogsScope&) = delete;
  TDialogsScope& operator=(const TDialogsScope&) = delete;

 private:
  IDialogs* FPrevious;
};

// Shorthands over Dialogs().
void ShowInformation(const QString& aText);
void ShowWarning(const QString& aText);
void ShowError(const QString& aText);
// A box of aKind with OK and Cancel: true for OK.
bool AskOkCancel(const QString& aText, TDialogKind aKind = TDialogKind::Confirmation);
// A box of aKind with Yes and No: true for Yes.
bool AskYesNo(const QString& aText, TDialogKind aKind = TDialogKind::Confirmation);
