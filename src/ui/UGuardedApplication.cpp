/*
 * Passes each event to Qt and reports an exception that escapes it, the event then counting as
 * handled.
 */
#include "ui/UGuardedApplication.h"

#include "ui/UGuardedSlot.h"

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* aReceiver, QEvent* aEvent) {
  try {
    return QApplication::notify(aReceiver, aEvent);
  } catch (...) {
    HandleCurrentException(aReceiver);
    return true;
  }
}
