#pragma once
// The application object of the window program: an exception that escapes an event handler
// (a paint, a key press, a queued slot) is caught before it reaches the event loop and handed to
// the handler of unhandled exceptions with the receiving object as sender.

#include <QApplication>

class TGuardedApplication : public QApplication {
  Q_OBJECT
 public:
  TGuardedApplication(int& argc, char** argv);
  bool notify(QObject* aReceiver, QEvent* aEvent) override;
};
