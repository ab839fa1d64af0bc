#include "app/UProgramEntry.h"

#if defined(__SANITIZE_ADDRESS__)
// The Firebird client and the ODBC drivers keep allocations for the life of the process; the leak
// checker of the sanitizer build is told so.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libfbclient.so\nleak:libtommath.so\nleak:libsqlite3odbc\nleak:libodbcinst.so\n";
}
#endif

int main(int argc, char** argv) { return KorvanaMain(argc, argv); }
