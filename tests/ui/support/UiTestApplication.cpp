/*
 * Creates the shared application on first use and runs pending events for the tests.
 */
#include "UiTestApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdlib>

#include "ui/UGuardedApplication.h"

namespace uitest {

QApplication& Application() {
  static TGuardedApplication* app = [] {
    // Qt chooses its platform during construction, so this comes first.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static because QApplication keeps referring to argc and argv.
    static int argc = 1;
    static char name[] = "korvana_window_tests";
    static char* argv[] = {name, nullptr};
    return new TGuardedApplication(argc, argv);
  }();
  return *app;
}

void ProcessEvents() {
  // Outside an event loop, processEvents alone would leave deferred deletions waiting.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace uitest
