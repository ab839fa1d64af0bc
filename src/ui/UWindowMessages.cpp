/*
 * Passes messages straight to a window and holds a pointer to the main one, which is cleared when
 * that window is destroyed.
 */
#include "ui/UWindowMessages.h"

#include "ui/UGuardedSlot.h"

namespace {
TMessageWindow* gMainWindow = nullptr;  // borrowed
}

TMessageWindow::~TMessageWindow() {
  if (gMainWindow == this) gMainWindow = nullptr;
}

bool SendWindowMessage(TMessageWindow* aWindow, int aMsg, QObject* aSender, long long aLParam) {
  if (aWindow == nullptr) return false;
  // Stays true when WindowMessage throws, since the assignment is then not reached.
  bool handled = true;
  RunGuarded(dynamic_cast<QObject*>(aWindow),
             [&] { handled = aWindow->WindowMessage(TWindowMessage{aMsg, aSender, aLParam}); });
  return handled;
}

void SetMainMessageWindow(TMessageWindow* aWindow) { gMainWindow = aWindow; }

TMessageWindow* MainMessageWindow() { return gMainWindow; }
