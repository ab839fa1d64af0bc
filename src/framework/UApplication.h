#pragma once
// The program's end, asked for by any part that meets a fatal condition (a missing INI file, an
// application-data folder that cannot be made, ...). The running step completes; the main loop
// stops when it next looks. The window program installs a handler that quits its event loop.

#include <functional>

// Records the request and calls the handler, if one is installed.
void RequestProgramEnd();
bool ProgramEndRequested();
// Forgets a request (a new run within the same process, tests).
void ClearProgramEndRequest();
// Called at every request; empty: none.
void SetProgramEndHandler(std::function<void()> aHandler);
