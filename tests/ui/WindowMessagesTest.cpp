// Window messages: a window's table finds the handler by number, an unknown number is reported as
// not handled, and what a handler throws reaches the handler of unhandled exceptions, not the
// sender.
#include <gtest/gtest.h>

#include <QObject>
#include <stdexcept>
#include <vector>

#include "UiTestApplication.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

namespace {

class TReceivingWindow : public QObject, public TMessageWindow {
 public:
  bool WindowMessage(const TWindowMessage& aMessage) override {
    // The table is built once, at the first message, and pairs numbers with member functions; the
    // window to call them on is passed separately.
    static const TMessageHandler<TReceivingWindow> kTable[] = {
        {UM_SelectionChanged, &TReceivingWindow::Selection},
        {UM_SaveModel, &TReceivingWindow::Failing},
    };
    return DispatchWindowMessage(*this, kTable, aMessage);
  }
  void Selection(const TWindowMessage& aMessage) { Seen.push_back(aMessage.LParam); }
  void Failing(const TWindowMessage&) { throw std::runtime_error("Object was not initialised!"); }
  std::vector<long long> Seen;
};

TEST(WindowMessages, TableDispatchAndGuard) {
  uitest::Application();
  std::vector<QString> caught;
  SetUnhandledExceptionHandler([&](const QString& aClass, const QString& aText) { caught.push_back(aClass + ": " + aText); });
  TReceivingWindow window;
  window.setObjectName("main");
  QObject sender;
  EXPECT_FALSE(SendToMainWindow(UM_SelectionChanged, &sender, 1));  // none registered
  SetMainMessageWindow(&window);
  EXPECT_TRUE(SendToMainWindow(UM_SelectionChanged, &sender, 1));
  EXPECT_TRUE(SendToMainWindow(UM_SelectionChanged, &sender, 0));
  // The window is registered, but its table has no entry for this number, so the result is false
  // as it is without a window.
  EXPECT_FALSE(SendToMainWindow(UM_ShowTimetrend, &sender));
  // A handler that throws still counts as having handled the message.
  EXPECT_TRUE(SendToMainWindow(UM_SaveModel, &sender));
  // The message sent before registration is missing here: it was neither kept nor delivered later.
  EXPECT_EQ(window.Seen, (std::vector<long long>{1, 0}));
  ASSERT_EQ(caught.size(), 1u);
  // The class name before the colon is left open.
  EXPECT_TRUE(caught[0].endsWith(": Object was not initialised!"));
  // The handler holds a reference to the local vector, so it is taken out before that vector goes.
  SetUnhandledExceptionHandler({});
}

TEST(WindowMessages, ADestroyedWindowUnregisters) {
  {
    // The inner block ends the window's life before the check. Nothing here resets the
    // registration by hand, so destroying the window has to do it.
    TReceivingWindow window;
    SetMainMessageWindow(&window);
  }
  EXPECT_EQ(MainMessageWindow(), nullptr);
}

}  // namespace
