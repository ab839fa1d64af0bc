#pragma once
// The application object of the window tests: the program's guarded application on the
// offscreen platform, made once per test program at the first call.

class QApplication;

namespace uitest {
QApplication& Application();
// Lets posted events and deferred deletes run.
void ProcessEvents();
}  // namespace uitest
