// Loading libquenlib.so by file name from the program folder and binding its routines.
#include <gtest/gtest.h>

#include <string>

#include "QuenlibCalls.h"
#include "platform/LibraryLoader.h"
#include "platform/PlatformFolders.h"

namespace numlib_test {
namespace {

const std::filesystem::path kProgramFolder = KORVANA_BIN_DIR;

TEST(LibraryLoader, BindsTheRoutinesByTheirPlainNamesOnly) {
  // Loads by full path, so the library tested is the one in the program folder and not one found
  // on a search path.
  platform::LibraryLoader library(kProgramFolder / quenlib::kLibraryFileName);
  ASSERT_TRUE(library.IsLoaded());
  for (const char* name : {"TIMETREND", "CORRELATION", "FITMODEL"})
    EXPECT_NE(library.Symbol(name), nullptr) << name;
  // ELF has no stdcall decoration, and the internal helpers stay inside the library.
  for (const char* name : {"_FITMODEL@88", "_TIMETREND@64", "FITMODEL0", "STANDCOL"})
    EXPECT_EQ(library.Symbol(name), nullptr) << name;
}

// The two ways of loading fail differently: the constructor throws and names the file, while Load
// returns false and leaves the reason in LastError.
TEST(LibraryLoader, ReportsAMissingLibraryAndAMissingRoutine) {
  try {
    platform::LibraryLoader missing(kProgramFolder / "libnosuchlibrary.so");
    FAIL() << "no error raised";
  } catch (const platform::ELibraryError& e) {
    EXPECT_NE(std::string(e.what()).find("libnosuchlibrary.so"), std::string::npos) << e.what();
  }
  platform::LibraryLoader library;
  EXPECT_FALSE(library.Load(kProgramFolder / "libnosuchlibrary.so"));
  EXPECT_FALSE(library.LastError().empty());
  // The same object is used again: a failed Load must not prevent a later one from succeeding.
  ASSERT_TRUE(library.Load(kProgramFolder / quenlib::kLibraryFileName));
  EXPECT_THROW(library.Bind<quenlib::TFitModelProc>("NOSUCHROUTINE"), platform::ELibraryError);
  EXPECT_THROW(platform::QuenlibLibrary(kProgramFolder / "no-such-folder"), platform::ELibraryError);
}

TEST(LibraryLoader, MovingKeepsOneOwnerOfTheOpenLibrary) {
  platform::LibraryLoader first(kProgramFolder / quenlib::kLibraryFileName);
  platform::LibraryLoader second(std::move(first));
  EXPECT_FALSE(first.IsLoaded());  // NOLINT(bugprone-use-after-move): the moved-from state
  EXPECT_TRUE(second.IsLoaded());
  EXPECT_NE(second.Symbol("FITMODEL"), nullptr);
  second.Free();
  // After Free a lookup must give null, not an address inside a library that may be unmapped.
  EXPECT_EQ(second.Symbol("FITMODEL"), nullptr);
}

TEST(LibraryLoader, QuenlibLibraryBindsAllFiveRoutinesFromTheProgramFolder) {
  // A second, separate handle to the same file. The process maps it once, so its address for
  // FITMODEL can be compared with the bound one.
  platform::LibraryLoader probe(kProgramFolder / quenlib::kLibraryFileName);
  // Must precede the construction below, which takes no path and looks in the program folder.
  platform::SetProgramFolderForTesting(kProgramFolder);
  const platform::QuenlibLibrary quenlib;
  // The folder is shared state of the process, so it is reset before the checks to keep it from
  // reaching other tests. The routines already bound stay valid while quenlib lives.
  platform::SetProgramFolderForTesting({});
  const quenlib::TQuenlibRoutines& r = quenlib.Routines();
  EXPECT_NE(r.TIMETREND, nullptr);
  EXPECT_NE(r.CORRELATION, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(r.FITMODEL), probe.Symbol("FITMODEL"));
  EXPECT_NE(r.SINGLE, nullptr);
  EXPECT_NE(r.BESTSUBSET, nullptr);
}

}  // namespace
}  // namespace numlib_test
