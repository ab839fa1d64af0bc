#pragma once
// Opening a document with the desktop's viewer: xdg-open, which starts the program the desktop
// has for the document's type.

#include <chrono>
#include <string>

namespace platform {

// Hands aPath (a file, or a file:// URL) to xdg-open and tells whether a viewer took it: true when
// xdg-open ends with success, or still runs after aWait (without a desktop environment it runs the
// viewer in its own foreground); false when xdg-open cannot be started or ends with a failure
// within aWait (no program for the type, or it failed). Blocks for at most aWait.
bool OpenDocument(const std::string& aPath, std::chrono::milliseconds aWait = std::chrono::milliseconds(2500));

}  // namespace platform
