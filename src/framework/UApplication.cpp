/*
 * Keeps a process-wide end flag and an optional handler, which is copied under the mutex but
 * called after its release, so that it may itself replace the handler without deadlock.
 */
#include "framework/UApplication.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> endRequested{false};
std::mutex handlerMutex;
std::function<void()> endHandler;
}  // namespace

void RequestProgramEnd() {
  endRequested = true;
  std::function<void()> handler;
  {
    std::lock_guard lock(handlerMutex);
    handler = endHandler;
  }
  if (handler) handler();
}

bool ProgramEndRequested() { return endRequested; }

void ClearProgramEndRequest() { endRequested = false; }

void SetProgramEndHandler(std::function<void()> aHandler) {
  std::lock_guard lock(handlerMutex);
  endHandler = std::move(aHandler);
}
