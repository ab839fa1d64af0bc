// The dialogs service: the framework's message boxes reach the installed service, the shorthands
// read the answers, and the platform's boxes map their buttons back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <vector>
#include <QMessageBox>
#include <QTimer>

#include "FakeDialogs.h"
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
  ASSERT_EQ(dialogs.Messages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dialogs.Messages[i].Kind, cases[i].Kind);
    EXPECT_EQ(dialogs.Messages[i].Text, "Fatal error! Directory x not found!");
    EXPECT_EQ(dialogs.Messages[i].Buttons, unsigned(dbOk));
  }
}

TEST(Dialogs, QuestionsReadTheAnswerGiven) {
  uitest::Application();
  TFakeDialogs dialogs;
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
  EXPECT_EQ(dialogs.Messages[2].Buttons, unsigned(dbYes | dbNo));
  EXPECT_EQ(dialogs.Messages[2].Kind, TDialogKind::Warning);
}

// The platform's box, answered by clicking one of its buttons while it is shown.
TDialogButton ClickInPlatformBox(unsigned aButtons, QMessageBox::StandardButton aClick) {
  QTimer::singleShot(0, [aClick] {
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
  bool shown = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        shown = true;
        EXPECT_EQ(box->windowTitle(), "Ferrow Statistical Tool");
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100)
            << "the title beside the window's buttons";
        box->button(QMessageBox::Cancel)->click();
      }
  });
  EXPECT_FALSE(AskOkCancel("Exit Korvana?"));
  EXPECT_TRUE(shown);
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
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->objectName(), "FormDatabaseLogin");
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Credentials are required to access the database");
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    std::vector<QString> labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) labels.push_back(label->text());
    EXPECT_EQ(labels, (std::vector<QString>{"&Username:", "&Password:"}));
    auto* user = dialog->findChild<QLineEdit*>("edtUsername");
    auto* password = dialog->findChild<QLineEdit*>("edtPassword");
    ASSERT_NE(user, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(user->text(), "PLV_USER");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->focusWidget(), password);
    const QList<QAbstractButton*> buttons = dialog->findChild<QDialogButtonBox*>()->buttons();
    ASSERT_EQ(buttons.size(), 1);
    QTest::keyClicks(password, "secret");
    buttons[0]->click();
  });
  const std::optional<TLoginAnswer> answer =
      Dialogs().Login({"Credentials are required to access the database", "PLV_USER", {}});
  EXPECT_TRUE(shown);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->Username, "PLV_USER");
  EXPECT_EQ(answer->Password, "secret");
}

}  // namespace
