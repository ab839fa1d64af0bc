#pragma once
// The entry of the program korvana. It reads the command line and runs either the window program
// (no argument, or one: also the switch alone) or batch mode ("/batch <settings file>", the switch
// compared without regard to case) with its batch window. Everything the program reads by a
// relative path is found through the program folder, which becomes the current folder before any
// window is made.
//
// Exit codes: 0 after a normal end; in batch mode 0 when every item was saved or skipped and 1
// otherwise; 1 when the window program met a fatal condition (a missing INI file, a wrongly
// configured number format, a missing library file, a database that fails its check: anything
// that asks the program to end through RequestProgramEnd); 2 for a command line of neither form
// (two or more arguments whose first is not the switch), which shows no window and prints the
// usage line on standard error.

#include <string>
#include <vector>

int KorvanaMain(int argc, char** argv);

enum class TStartMode { Window, Batch, Usage };
// The mode of a command line (the arguments after the program's name): window mode for none or
// one, batch mode for the switch and a settings file, the usage line for two or more without the
// switch.
TStartMode StartModeOf(const std::vector<std::string>& aArguments);

// Whether batch mode on the Qt platform aPlatformName asks for missing database credentials in
// the login dialog: on every platform that shows windows, not on "offscreen" or "minimal".
bool AsksForCredentials(const std::string& aPlatformName);

// Makes the program folder the current folder; the former current folder (the start-up folder,
// without a trailing separator) is returned.
std::string MakeProgramFolderCurrent();

// The window program within an existing application object, the current folder being the
// program folder: splash window, main window and its auxiliary windows, the message loop. The
// exit code as above.
int RunWindowProgram();
