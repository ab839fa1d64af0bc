#pragma once
// The entry of the program korvana: reads the command line and runs batch mode
// ("/batch <settings file>", the switch compared without regard to case) with its batch window.
// Everything the program reads by a relative path is found through the program folder, which
// becomes the current folder before any window is made.

// The process's exit code: in batch mode 0 when every item was saved or skipped and 1 otherwise;
// 0 for any other command line.
int KorvanaMain(int argc, char** argv);
