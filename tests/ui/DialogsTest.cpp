// The dialogs service: the framework's message boxes reach the installed service, the shorthands
// read the answers, the platform's boxes map their buttons back, and the platform's file and print
// dialogs open with what they are asked to propose.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <vector>

#include "FakeDialogs.h"
#include "TestFiles.h"
#include "TestFolders.h"
#include "UiTestApplication.h"
#include "framework/UUserMessage.h"
#include "ui/UDialogs.h"

namespace {

TEST(Dialogs, FrameworkMessageBoxesGoThroughTheService) {
  uitest::Application();
  TFakeDialogs dialogs;
  const struct {
    TUserMessageType Type;
    TDialogKind Kind;
  } cases[] = {{umtInfo, TDialogKind::Information}, {umtWarning, TDialogKind::Warning}, {umtError, TDialogKind::Error}};
  for (const auto& c : cases) ShowMessageBox("Fatal error! Directory x not found!", c.Type);
  // An assertion rather than an expectation, because the loop below indexes the recorded messages.
  ASSERT_EQ(dialogs.Messages.size(), 3u);
  // The messages are compared by position, so they must have been recorded in the order of the
  // calls.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dialogs.Messages[i].Kind, cases[i].Kind);
    EXPECT_EQ(dialogs.Messages[i].Text, "Fatal error! Directory x not found!");
    EXPECT_EQ(dialogs.Messages[i].Buttons, unsigned(dbOk));
  }
}

TEST(Dialogs, QuestionsReadTheAnswerGiven) {
  uitest::Application();
  TFakeDialogs dialogs;
  // The answers are handed out in the order they are queued, one for each of the three questions
  // below. After that the queue is empty and the fake's own defaults apply.
  dialogs.AnswerMessage(dbCancel);
  dialogs.AnswerMessage(dbOk);
  dialogs.AnswerMessage(dbNo);
  EXPECT_FALSE(AskOkCancel("Exit Korvana?"));
  EXPECT_TRUE(AskOkCancel("Exit Korvana?"));
  EXPECT_FALSE(AskYesNo("There are warnings. Do you want to read them?", TDialogKind::Warning));
  // Unscripted: the box's first button (OK where it has one); file dialogs are cancelled.
  EXPECT_TRUE(AskOkCancel("again"));
  EXPECT_TRUE(AskYesNo("again"));
  EXPECT_FALSE(Dialogs().SaveFileName({}).has_value());
  // Index 2 is the third question, the first one asked with AskYesNo; the two before it offered OK
  // and Cancel.
  EXPECT_EQ(dialogs.Messages[2].Buttons, unsigned(dbYes | dbNo));
  EXPECT_EQ(dialogs.Messages[2].Kind, TDialogKind::Warning);
}

// The platform's box, answered by clicking one of its buttons while it is shown.
TDialogButton ClickInPlatformBox(unsigned aButtons, QMessageBox::StandardButton aClick) {
  // The box blocks its caller in an event loop of its own, so the click has to be queued before
  // the box is opened. The zero timer fires once that loop runs.
  QTimer::singleShot(0, [aClick] {
    // The list holds hidden windows too, hence the test for visibility. aClick must be one of the
    // buttons asked for, since button() gives null for one the box does not have.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->button(aClick)->click();
  });
  TMessageBoxRequest request;
  request.Text = "question";
  request.Buttons = aButtons;
  return Dialogs().MessageBox(request);
}

TEST(Dialogs, PlatformBoxesAnswerTheClickedButton) {
  uitest::Application();
  // Null selects the platform's own dialogs in place of an installed service.
  SetDialogs(nullptr);
  EXPECT_EQ(ClickInPlatformBox(dbYes | dbNo, QMessageBox::No), dbNo);
  EXPECT_EQ(ClickInPlatformBox(dbYes | dbNo, QMessageBox::Yes), dbYes);
  EXPECT_EQ(ClickInPlatformBox(dbOk | dbCancel, QMessageBox::Cancel), dbCancel);
  EXPECT_EQ(ClickInPlatformBox(dbClose, QMessageBox::Close), dbClose);
}

// A short question keeps the application's title whole beside the title bar's buttons.
TEST(Dialogs, PlatformBoxesShowTheirTitleWhole) {
  uitest::Application();
  SetDialogs(nullptr);
  QApplication::setApplicationDisplayName("Ferrow Statistical Tool");
  // The checks on the box run inside the timer; this flag tells whether they were reached, or
  // AskOkCancel returned without showing a box.
  bool shown = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        shown = true;
        EXPECT_EQ(box->windowTitle(), "Ferrow Statistical Tool");
        // The title bar is drawn by the window system and cannot be measured from here, so the
        // title's width in the box's own font stands in for it, with 100 pixels added for the
        // buttons.
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100)
            << "the title beside the window's buttons";
        box->button(QMessageBox::Cancel)->click();
      }
  });
  EXPECT_FALSE(AskOkCancel("Exit Korvana?"));
  EXPECT_TRUE(shown);
  // The display name belongs to the whole application and would otherwise show in the titles of
  // later tests.
  QApplication::setApplicationDisplayName({});
}

// The login dialog: its two labelled edits, the password hidden and focused, one OK button and no
// close box; OK answers what was typed.
TEST(Dialogs, PlatformLoginAsksForUsernameAndPassword) {
  uitest::Application();
  SetDialogs(nullptr);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    // An ASSERT in here leaves only the lambda, not the test, which is why shown and the answer
    // are checked again after the login returns.
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->objectName(), "FormDatabaseLogin");
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Credentials are required to access the database");
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    std::vector<QString> labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) labels.push_back(label->text());
    // The ampersands mark the keyboard shortcuts and are part of the label's text.
    EXPECT_EQ(labels, (std::vector<QString>{"&Username:", "&Password:"}));
    auto* user = dialog->findChild<QLineEdit*>("edtUsername");
    auto* password = dialog->findChild<QLineEdit*>("edtPassword");
    ASSERT_NE(user, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(user->text(), "PLV_USER");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Asked of the dialog, this names the child that holds the focus within its window, even when
    // the window system has not made that window the active one.
    EXPECT_EQ(dialog->focusWidget(), password);
    const QList<QAbstractButton*> buttons = dialog->findChild<QDialogButtonBox*>()->buttons();
    ASSERT_EQ(buttons.size(), 1);
    QTest::keyClicks(password, "secret");
    buttons[0]->click();
  });
  // Login returns only when its dialog is closed, so the timer that fills it in is set up before.
  // Nothing is typed into the user name, so the proposed PLV_USER must come back.
  const std::optional<TLoginAnswer> answer =
      Dialogs().Login({"Credentials are required to access the database", "PLV_USER", {}});
  EXPECT_TRUE(shown);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->Username, "PLV_USER");
  EXPECT_EQ(answer->Password, "secret");
}

// The dialog of aClass, once shown, handed to aBody (waited for ten seconds at most).
void WhenShown(const QMetaObject& aClass, std::function<void(QDialog&)> aBody) {
  // The timer outlives this call and therefore lives on the heap. It goes when the dialog is found
  // or after ten seconds, whichever is first.
  auto* timer = new QTimer;
  // aClass is held by reference and must outlast the timer, as Qt's static meta objects do. aBody
  // is copied, but what it captures by reference has to be alive still, so the caller should open
  // the dialog right away in the same scope.
  QObject::connect(timer, &QTimer::timeout, [timer, &aClass, aBody] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // No dialog yet, or one of another class: the next tick looks again. A class derived from
    // aClass is accepted.
    if (dialog == nullptr || aClass.cast(dialog) == nullptr) return;
    // Stopped before aBody runs, because aBody may open an event loop of its own, and another tick
    // there would call it a second time.
    timer->stop();
    timer->deleteLater();
    aBody(*dialog);
  });
  timer->start(20);
  // With the timer as its context, this call is dropped if the timer is already gone.
  QTimer::singleShot(10000, timer, [timer] { timer->deleteLater(); });
}

TEST(Dialogs, PlatformFileDialogsProposeTheRequestedFileAndSuffix) {
  uitest::Application();
  SetDialogs(nullptr);
  const std::filesystem::path folder = testfolders::ProcessRoot("korvana-dialogs");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The two rows that take the proposal with MustExist set need this file to be there.
  testfiles::WriteFile(folder / "Korvana.csv", "x\n");
  const QString dir = QString::fromStdString(folder.string());
  using TCall = std::function<std::optional<QString>(const TFileDialogRequest&)>;
  const TCall open = [](const TFileDialogRequest& r) { return Dialogs().OpenFileName(r); };
  const TCall save = [](const TFileDialogRequest& r) { return Dialogs().SaveFileName(r); };
  // Gives the list form the same signature as the other two, so that one table serves all three.
  // Anything but exactly one name counts as cancelled.
  const TCall openMany = [](const TFileDialogRequest& r) -> std::optional<QString> {
    const std::optional<QStringList> names = Dialogs().OpenFileNames(r);
    if (!names || names->size() != 1) return std::nullopt;
    return names->first();
  };
  const struct {
    const char* Why;
    TCall Call;
    const char* Proposed;
    bool MustExist;
    const char* Typed;  // nullptr: the proposal is taken
    const char* Chosen;
  } cases[] = {
      {"open proposes the current file", open, "Korvana.csv", true, nullptr, "Korvana.csv"},
      {"open many proposes it too", openMany, "Korvana.csv", true, nullptr, "Korvana.csv"},
      {"a new file is named in an open dialog", open, "newsettings.csv", false, "fresh", "fresh.csv"},
      {"save adds the suffix to a typed name", save, "Run7.csv", true, "Run8", "Run8.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TFileDialogRequest request;
    request.Folder = dir;
    request.FileName = c.Proposed;
    request.Filter = "comma separated values files (*.csv)";
    request.DefaultSuffix = "csv";
    request.MustExist = c.MustExist;
    bool seen = false;
    WhenShown(QFileDialog::staticMetaObject, [&](QDialog& aDialog) {
      seen = true;
      auto& dialog = static_cast<QFileDialog&>(aDialog);
      // This is the object name of the edit in Qt's own file dialog; a native dialog would have no
      // such child, and the assertion below would stop here.
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      EXPECT_EQ(dialog.directory().absolutePath().toStdString(), dir.toStdString());
      EXPECT_EQ(dialog.defaultSuffix().toStdString(), "csv");
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->text().toStdString(), c.Proposed);
      // The names are typed without a suffix: "fresh" must come back as fresh.csv.
      if (c.Typed != nullptr) name->setText(c.Typed);
      // A name the dialog refuses is said in a box: closed, and the dialog left with Cancel.
      QTimer::singleShot(200, &dialog, [] {
        // accept() below does not return while such a box is open, so only a timer started
        // beforehand can close it.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          ADD_FAILURE() << "the file dialog refused the name: " << box->text().toStdString();
          box->reject();
        }
      });
      // QFileDialog declares accept() protected, while QDialog has it public. The call is virtual,
      // so the file dialog's own checks of the name still run.
      static_cast<QDialog&>(dialog).accept();  // as the Open or Save button does
      // Still visible means that the name was not taken. Leaving the dialog lets the call return,
      // and the row fails with "(cancelled)" instead of waiting for ever.
      if (dialog.isVisible()) dialog.reject();
    });
    // Both sides become standard strings so that a failure prints them as readable text.
    EXPECT_EQ(c.Call(request).value_or("(cancelled)").toStdString(), (dir + "/" + c.Chosen).toStdString());
    uitest::ProcessEvents();  // the waiting timer goes
    EXPECT_TRUE(seen);
  }
  std::filesystem::remove_all(folder);
}

// Printing to a file proposes the document's PDF in the program's documents folder, not in the
// user's home folder.
TEST(Dialogs, PrintToFileProposesThePdfInTheDocumentsFolder) {
  uitest::Application();
  SetDialogs(nullptr);
  const std::filesystem::path root = testfolders::ProcessRoot("korvana-print");
  // Sets the documents variable that the expected path relies on and creates the documents folder.
  testfolders::PointFoldersAt(root);
  const std::string expected = (root / "documents" / "Korvana model details.pdf").string();
  QPrinter printer(QPrinter::HighResolution);
  // The document's name becomes the file's name with .pdf added.
  printer.setDocName("Korvana model details");
  std::string proposed;
  WhenShown(QPrintDialog::staticMetaObject, [&](QDialog& aDialog) {
    // The edit is found by its object name in Qt's print dialog. If it is not there, proposed
    // stays empty and the comparison below fails.
    if (auto* file = aDialog.findChild<QLineEdit*>("filename")) proposed = file->text().toStdString();
    // Accepted without a change, so the printer's output file must come from the proposal itself.
    aDialog.accept();
  });
  EXPECT_TRUE(Dialogs().Print(printer));
  uitest::ProcessEvents();
  EXPECT_EQ(proposed, expected);
  EXPECT_EQ(printer.outputFileName().toStdString(), expected) << "the proposal is what a print to file writes";
  std::filesystem::remove_all(root);
}

}  // namespace
