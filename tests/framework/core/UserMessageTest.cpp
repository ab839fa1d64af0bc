// The user-message sink: synchronous delivery to the one receiver, message boxes before any
// receiver, receivers that raise, and the scoped swap of the receiver.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/UUserMessage.h"

namespace {

// Every message goes through the one sink returned by GetUserMessage, and setText passes it on
// before it returns. The sink calls the registered receiver, or the message box handler when there
// is none; exceptions from a receiver go to the receiver error handler. This receiver records what
// it gets and can raise on demand. Target and handlers are shared by the process, so the fixture
// sets them before each test and clears them afterwards.
class TRecordingReceiver : public TUserMessageReceiver {
 public:
  void UMLogMessage(TUserMessage& aSink) override {
    Lines.push_back(aSink.text());
    Kinds.push_back(aSink.MessageType());
    // Raised after recording, so a test can see that the message did arrive.
    if (RaiseOnHandling) throw std::runtime_error("Operation initiated by the user was aborted.");
  }
  std::vector<std::string> Lines;
  std::vector<TUserMessageType> Kinds;
  bool RaiseOnHandling = false;
};

class UserMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageTarget(nullptr);
    SetMessageBoxHandler([this](const std::string& t, TUserMessageType k) { Boxes.push_back({t, k}); });
    SetReceiverErrorHandler([this](const std::exception& e) { Errors.push_back(e.what()); });
  }
  // Both handlers capture the fixture, so they must be gone before Boxes and Errors are destroyed.
  void TearDown() override {
    SetMessageTarget(nullptr);
    SetMessageBoxHandler(nullptr);
    SetReceiverErrorHandler(nullptr);
  }
  std::vector<std::pair<std::string, TUserMessageType>> Boxes;
  std::vector<std::string> Errors;
};

TEST_F(UserMessageTest, WithoutReceiverTheMessageGoesToAMessageBoxOfItsKind) {
  GetUserMessage().setText("Database not found", umtError);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].first, "Database not found");
  EXPECT_EQ(Boxes[0].second, umtError);
  // The sink keeps the last text and kind after delivery.
  EXPECT_EQ(GetUserMessage().text(), "Database not found");
  EXPECT_EQ(GetUserMessage().MessageType(), umtError);
}

TEST_F(UserMessageTest, RegisteredReceiverGetsTheSinkSynchronouslyAndNoBoxIsShown) {
  TRecordingReceiver window;
  SetMessageTarget(&window);
  GetUserMessage().setText("Model saved", umtInfo);
  GetUserMessage().setText("Fit failed", umtError);
  EXPECT_EQ(window.Lines, (std::vector<std::string>{"Model saved", "Fit failed"}));
  EXPECT_EQ(window.Kinds, (std::vector<TUserMessageType>{umtInfo, umtError}));
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(UserMessageTest, ReceiverThatRaisesDoesNotBreakTheSender) {
  TRecordingReceiver window;
  window.RaiseOnHandling = true;
  SetMessageTarget(&window);
  EXPECT_NO_THROW(GetUserMessage().setText("There are errors", umtError));
  // The receiver was called once; its error does not lead to a second delivery.
  EXPECT_EQ(window.Lines.size(), 1u);
  EXPECT_EQ(Errors, (std::vector<std::string>{"Operation initiated by the user was aborted."}));
  // A failing error handler does not reach the sender either.
  SetReceiverErrorHandler([](const std::exception&) { throw std::logic_error("handler broke"); });
  EXPECT_NO_THROW(GetUserMessage().setText("again", umtWarning));
}

TEST_F(UserMessageTest, SecondRegistrationReplacesTheFirst) {
  TRecordingReceiver mainWindow, batchWindow;
  SetMessageTarget(&mainWindow);
  SetMessageTarget(&batchWindow);
  GetUserMessage().setText("line", umtInfo);
  EXPECT_TRUE(mainWindow.Lines.empty());
  EXPECT_EQ(batchWindow.Lines.size(), 1u);
}

TEST_F(UserMessageTest, ScopedReceiverIsRestoredAfterAnError) {
  TRecordingReceiver mainWindow, dataManagement;
  SetMessageTarget(&mainWindow);
  try {
    // The scope remembers mainWindow when it is built. The throw below unwinds the stack, and the
    // scope's destructor puts mainWindow back before the catch block is entered.
    TMessageTargetScope scope(&dataManagement);
    GetUserMessage().setText("import started", umtInfo);
    throw std::runtime_error("import failed");
  } catch (const std::runtime_error&) {
  }
  GetUserMessage().setText("back in the main window", umtInfo);
  EXPECT_EQ(dataManagement.Lines, (std::vector<std::string>{"import started"}));
  EXPECT_EQ(mainWindow.Lines, (std::vector<std::string>{"back in the main window"}));
}

TEST_F(UserMessageTest, DestroyedReceiverIsNoLongerCalled) {
  {
    TRecordingReceiver shortLived;
    SetMessageTarget(&shortLived);
  }
  // The receiver class declares no destructor of its own, so its base class does the
  // deregistering.
  EXPECT_EQ(GetMessageTarget(), nullptr);
  GetUserMessage().setText("after the window closed", umtWarning);
  EXPECT_EQ(Boxes.size(), 1u);

  // Declared outside the block so that it outlives the scope that makes it the target.
  TRecordingReceiver outer;
  {
    auto* inner = new TRecordingReceiver;
    SetMessageTarget(inner);
    // At this point the scope has stored inner as the receiver to restore. Putting that pointer
    // back after the delete would leave a dangling target, so the scope has to end with none.
    TMessageTargetScope scope(&outer);
    delete inner;  // the receiver the scope would restore goes away first
  }
  EXPECT_EQ(GetMessageTarget(), nullptr);
}

}  // namespace
