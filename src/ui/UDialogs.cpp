/*
 * Shows message boxes and file, folder, colour, print, login and text dialogs through one
 * replaceable service. The shorthands build a request in Show, which asks Dialogs() for the
 * service in force: the borrowed pointer in gDialogs, or the shared TQtDialogs when that is null.
 * TQtDialogs turns a request into a modal Qt dialog over the active window and turns the result
 * back into an answer, with an empty optional for a cancelled one. SetDialogs replaces the pointer
 * and points the framework's message handler at Show; TDialogsScope does this for a scope and
 * undoes it at the end.
 */
#include "ui/UDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "framework/UUserMessage.h"
#include "platform/AppFolders.h"
#include "ui/UWindowCaption.h"

namespace {

// Looked up anew for each dialog; null when no window of the program is active, and the dialog
// then opens without a parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

QString CaptionOf(const QString& aCaption) {
  return aCaption.isEmpty() ? QApplication::applicationDisplayName() : aCaption;
}

// The PDF file a print to file proposes: the document's name in the program's documents folder.
QString ProposedPrintFile(const QPrinter& aPrinter) {
  const QString name = aPrinter.docName().isEmpty() ? QStringLiteral("print") : aPrinter.docName();
  // The name is appended directly, so the folder has to end with its separator. A document named
  // "Report" gives Report.pdf, one without a name print.pdf.
  return QString::fromStdString(platform::AppHomeFolder()) + name + QStringLiteral(".pdf");
}

QMessageBox::Icon IconOf(TDialogKind aKind) {
  switch (aKind) {
    case TDialogKind::Warning: return QMessageBox::Warning;
    case TDialogKind::Error: return QMessageBox::Critical;
    case TDialogKind::Confirmation: return QMessageBox::Question;
    default: return QMessageBox::Information;
  }
}

struct TButtonPair {
  TDialogButton Ours;
  QMessageBox::StandardButton Qt;
};
// Read in both directions: request bits to Qt's buttons, and Qt's answer back to ours. A new
// TDialogButton needs a pair here, or it is neither shown nor reported.
constexpr TButtonPair kButtons[] = {{dbOk, QMessageBox::Ok},
                                    {dbCancel, QMessageBox::Cancel},
                                    {dbYes, QMessageBox::Yes},
                                    {dbNo, QMessageBox::No},
                                    {dbClose, QMessageBox::Close}};

// The platform's standard dialogs.
class TQtDialogs : public IDialogs {
 public:
  TDialogButton MessageBox(const TMessageBoxRequest& aRequest) override {
    QMessageBox box(IconOf(aRequest.Kind), CaptionOf(aRequest.Caption), aRequest.Text,
                    QMessageBox::NoButton, DialogParent());
    QMessageBox::StandardButtons buttons;
    for (const TButtonPair& b : kButtons)
      if (aRequest.Buttons & b.Ours) buttons |= b.Qt;
    // A request without a known button still gets OK, so that the box can be answered.
    if (buttons == QMessageBox::NoButton) buttons = QMessageBox::Ok;
    box.setStandardButtons(buttons);
    // dbNone matches no pair, which leaves the choice of the default button to Qt.
    for (const TButtonPair& b : kButtons)
      if (aRequest.DefaultButton == b.Ours) box.setDefaultButton(b.Qt);
    // A short text would leave the box narrower than its title beside the window's icon and
    // buttons; the box sizes itself from its layout, so a spacer across the layout holds the width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
      grid->addItem(new QSpacerItem(box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160, 0,
                                    QSizePolicy::Minimum, QSizePolicy::Fixed),
                    grid->rowCount(), 0, 1, grid->columnCount());
    const int answer = box.exec();
    for (const TButtonPair& b : kButtons)
      if (answer == b.Qt) return b.Ours;
    // Reached when exec returns a code outside the table. The answer is then the most cautious
    // button requested, Cancel before No; a box with only OK gives dbClose, so a caller testing
    // for dbOk doesn't take it as consent.
    return (aRequest.Buttons & dbCancel) ? dbCancel : (aRequest.Buttons & dbNo) ? dbNo : dbClose;
  }

  std::optional<QString> OpenFileName(const TFileDialogRequest& aRequest) override {
    const QStringList names =
        Run(aRequest, QFileDialog::AcceptOpen, aRequest.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Run gives an empty list for a cancelled dialog; the callers turn that into an empty
    // optional.
    if (names.isEmpty()) return std::nullopt;
    return names.first();
  }

  std::optional<QStringList> OpenFileNames(const TFileDialogRequest& aRequest) override {
    const QStringList names = Run(aRequest, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
    if (names.isEmpty()) return std::nullopt;
    return names;
  }

  std::optional<QString> SaveFileName(const TFileDialogRequest& aRequest) override {
    // AnyFile lets the user type a name that does not exist yet, which ExistingFile would refuse.
    const QStringList names = Run(aRequest, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    if (names.isEmpty()) return std::nullopt;
    return names.first();
  }

  bool Print(QPrinter& aPrinter) override {
    // The dialog works on the caller's printer and stores the accepted choices in it. The file
    // field is found by its object name inside Qt's dialog; where there is no such field, nothing
    // is proposed.
    QPrintDialog dialog(&aPrinter, DialogParent());
    // Qt's dialog proposes a file in the user's home folder for printing to a file; the program
    // keeps what it writes in its documents folder. The field is set, not the printer, so that a
    // printer of the system stays the one the dialog opens with.
    if (aPrinter.outputFileName().isEmpty())
      if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        file->setText(ProposedPrintFile(aPrinter));
    return dialog.exec() == QDialog::Accepted;
  }

  std::optional<QString> ExistingFolder(const TFileDialogRequest& aRequest) override {
    const QString folder = QFileDialog::getExistingDirectory(DialogParent(), CaptionOf(aRequest.Caption),
                                                             aRequest.Folder);
    // Qt reports a cancelled folder dialog as an empty string.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
  }

  std::optional<QColor> Color(const QColor& aInitial, const QString& aCaption) override {
    const QColor color = QColorDialog::getColor(aInitial, DialogParent(), CaptionOf(aCaption));
    // An invalid colour is Qt's sign for cancel, so it must not reach the caller as a choice.
    if (!color.isValid()) return std::nullopt;
    return color;
  }

  std::optional<TLoginAnswer> Login(const TLoginRequest& aRequest) override {
    QDialog dialog(DialogParent());
    dialog.setObjectName("FormDatabaseLogin");
    // OK is the one way out: the title bar offers no close box.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle(CaptionOf(aRequest.Caption));
    // The layout and the fields belong to the dialog and go with it at the end of the method, so
    // their texts are copied into the answer before that.
    auto* layout = new QFormLayout(&dialog);
    auto* user = new QLineEdit(aRequest.Username, &dialog);
    user->setObjectName("edtUsername");
    auto* password = new QLineEdit(aRequest.Password, &dialog);
    password->setObjectName("edtPassword");
    password->setEchoMode(QLineEdit::Password);
    layout->addRow("&Username:", user);
    layout->addRow("&Password:", password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    // Typing starts in the password field, also when the request brings no user name.
    password->setFocus();
    KeepCaptionWhole(dialog);
    // A result other than Accepted drops what was typed, so the caller can tell it from an empty
    // user name and password.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return TLoginAnswer{user->text(), password->text()};
  }

  std::optional<QString> InputText(const TInputRequest& aRequest) override {
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(CaptionOf(aRequest.Caption));
    dialog.setLabelText(aRequest.Prompt);
    dialog.setTextValue(aRequest.Default);
    // Widens the dialog's own line edit to hold the larger of FieldChars letters and the default
    // text. With 20 characters, an 'x' of 7 pixels and a default 100 pixels wide, the text takes
    // 140 and the field at least 156.
    if (aRequest.FieldChars > 0) {
      if (auto* field = dialog.findChild<QLineEdit*>()) {
        const QFontMetrics metrics(field->font());
        // A letter as wide as 'x' is a fair average for typed text with its capitals and digits.
        const int text = std::max(metrics.horizontalAdvance(QString(aRequest.FieldChars, QLatin1Char('x'))),
                                  metrics.horizontalAdvance(aRequest.Default));
        field->setMinimumWidth(text + 16);  // with the frame and the line edit's own margins
      }
    }
    KeepCaptionWhole(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
  }

 private:
  // A file dialog in the request's folder, proposing its name and adding its suffix to a typed
  // name without one; the chosen files, none when cancelled.
  static QStringList Run(const TFileDialogRequest& aRequest, QFileDialog::AcceptMode aAccept,
                         QFileDialog::FileMode aMode) {
    QFileDialog dialog(DialogParent(), CaptionOf(aRequest.Caption), aRequest.Folder, aRequest.Filter);
    dialog.setAcceptMode(aAccept);
    dialog.setFileMode(aMode);
    dialog.setDefaultSuffix(aRequest.DefaultSuffix);
    if (!aRequest.FileName.isEmpty()) dialog.selectFile(aRequest.FileName);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
  }
};

// Built at the first call and kept until the program ends, so references handed out by Dialogs()
// stay valid.
TQtDialogs& PlatformDialogs() {
  static TQtDialogs dialogs;
  return dialogs;
}

// Borrowed, never deleted here: an installed service has to live until it is replaced. Null stands
// for PlatformDialogs().
IDialogs* gDialogs = nullptr;

TDialogKind KindOf(TUserMessageType aType) {
  switch (aType) {
    case umtWarning: return TDialogKind::Warning;
    case umtError: return TDialogKind::Error;
    // Message types without a case of their own appear as plain information.
    default: return TDialogKind::Information;
  }
}

// Leaves the caption and the default button at the request's defaults, so TQtDialogs titles the
// box with the application's name.
TDialogButton Show(TDialogKind aKind, const QString& aText, unsigned aButtons) {
  TMessageBoxRequest request;
  request.Kind = aKind;
  request.Text = aText;
  request.Buttons = aButtons;
  return Dialogs().MessageBox(request);
}

}  // namespace

std::optional<TLoginAnswer> IDialogs::Login(const TLoginRequest&) { return std::nullopt; }

bool IDialogs::DefaultPrinter(QPrinter& aPrinter) {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  // Without a default printer aPrinter stays as it was.
  if (printer.isNull()) return false;
  aPrinter.setPrinterName(printer.printerName());
  return true;
}

IDialogs& Dialogs() { return gDialogs ? *gDialogs : PlatformDialogs(); }

void SetDialogs(IDialogs* aDialogs) {
  gDialogs = aDialogs;
  // The handler holds no service; Show asks Dialogs() at each message, so it stays right when the
  // service changes or returns to null. Dialogs() alone does not install it: SetDialogs must have
  // run once.
  SetMessageBoxHandler([](const std::string& aText, TUserMessageType aType) {
    Show(KindOf(aType), QString::fromStdString(aText), dbOk);
  });
}

// FPrevious takes the old pointer before SetDialogs overwrites it. Nested scopes must end in
// reverse order, or a scope would put back a service that is already gone.
TDialogsScope::TDialogsScope(IDialogs& aDialogs) : FPrevious(gDialogs) { SetDialogs(&aDialogs); }

TDialogsScope::~TDialogsScope() { SetDialogs(FPrevious); }

void ShowInformation(const QString& aText) { Show(TDialogKind::Information, aText, dbOk); }
void ShowWarning(const QString& aText) { Show(TDialogKind::Warning, aText, dbOk); }
void ShowError(const QString& aText) { Show(TDialogKind::Error, aText, dbOk); }

bool AskOkCancel(const QString& aText, TDialogKind aKind) {
  // Cancel and the fallback answers of MessageBox all count as a refusal.
  return Show(aKind, aText, dbOk | dbCancel) == dbOk;
}

bool AskYesNo(const QString& aText, TDialogKind aKind) { return Show(aKind, aText, dbYes | dbNo) == dbYes; }
