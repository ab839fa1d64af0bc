// The guarded-slot funnel: what a slot body or an event handler throws reaches the handler of
// unhandled exceptions with the class of its sender, and the code after the emit goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QTest>
#include <stdexcept>
#include <vector>

#include "UiTestApplication.h"
#include "ui/UGuardedSlot.h"

namespace {

struct TCaught {
  std::vector<std::pair<QString, QString>> Calls;
  TCaught() {
    SetUnhandledExceptionHandler(
        [this](const QString& aSender, const QString& aMessage) { Calls.emplace_back(aSender, aMessage); });
  }
  ~TCaught() { SetUnhandledExceptionHandler({}); }
};

// An object whose handler of a posted event throws (as a timer or a queued call may).
class TThrowingObject : public QObject {
 public:
  bool event(QEvent* aEvent) override {
    if (aEvent->type() == QEvent::User) throw std::runtime_error("event handler failed");
    return QObject::event(aEvent);
  }
};

TEST(GuardedSlot, ThrowingSlotsReachTheHandler) {
  uitest::Application();
  TCaught caught;
  QPushButton button;
  QSpinBox spin;
  int seen = 0;
  ConnectGuarded(&button, &QPushButton::clicked, &spin, [] { throw std::runtime_error("Calendar start undefined!"); });
  // A body that takes the signal's argument; one that throws no std::exception.
  ConnectGuarded(&spin, &QSpinBox::valueChanged, &button, [&](int aValue) {
    seen = aValue;
    throw 42;
  });
  button.click();
  spin.setValue(7);
  EXPECT_EQ(seen, 7);
  ASSERT_EQ(caught.Calls.size(), 2u);
  EXPECT_EQ(caught.Calls[0], std::make_pair(QString("QSpinBox"), QString("Calendar start undefined!")));
  EXPECT_EQ(caught.Calls[1], std::make_pair(QString("QPushButton"), QString("Unknown exception")));
}

TEST(GuardedSlot, EventHandlersAreGuardedByTheApplication) {
  uitest::Application();
  TCaught caught;
  TThrowingObject object;
  QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
  QCoreApplication::sendPostedEvents(&object, QEvent::User);
  ASSERT_EQ(caught.Calls.size(), 1u);
  EXPECT_EQ(caught.Calls[0].second, "event handler failed");
}

TEST(GuardedSlot, RunGuardedKeepsTheCallerGoing) {
  uitest::Application();
  TCaught caught;
  bool after = false;
  RunGuarded(nullptr, [] { throw std::logic_error("x"); });
  after = true;
  EXPECT_TRUE(after);
  ASSERT_EQ(caught.Calls.size(), 1u);
  EXPECT_EQ(caught.Calls[0].first, "TObject");
}

}  // namespace
