/*
 * Gives the test process ODBC files of its own and fills them by running brellin as a child
 * process. The environment object is registered during static initialisation, so its SetUp runs
 * before the first test. It writes the driver entry, then points ODBCSYSINI and ODBCINI at the
 * private folder, and only then starts brellin, which inherits these variables. The folders are
 * function-local statics, ready for whichever caller comes first.
 */
#include "SwitcherTestSupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "../framework/db/DbTestSupport.h"

namespace fs = std::filesystem;

namespace swtest {

namespace {

const fs::path& OdbcFolder() {
  static const dbtest::TTempFolder folder;
  return folder.Path();
}

// Runs brellin as a user (not as the administrator) on the private ODBC files.
void RunBrellin(const std::string& aName, const fs::path& aFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("BRELLIN_TEST_ADMINISTRATOR", "0", 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    const std::string program = std::string(KORVANA_BIN_DIR) + "/brellin";
    execl(program.c_str(), program.c_str(), aName.c_str(), aFile.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; the status 127 then fails the parent's assertion. _exit keeps
    // the child from running the exit handlers copied from the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "brellin " << aName << " " << aFile;
}

class TOdbcEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    fs::create_directories(DsnFolder());
    std::ofstream(OdbcFolder() / "odbcinst.ini") << "[Microsoft Access Driver (*.mdb, *.accdb)]\n"
                                                  << "Description=SQLite3 ODBC driver under the Access driver's name\n"
                                                  << "Driver=" << SqliteOdbcDriver() << "\n";
    std::ofstream(OdbcFolder() / "odbc.ini").flush();
    setenv("ODBCSYSINI", OdbcFolder().c_str(), 1);
    setenv("ODBCINI", (OdbcFolder() / "odbc.ini").c_str(), 1);
    const dbtest::TFixtureDb crops = dbtest::BuildFixture(TDbmsType::Sqlite, DsnFolder());
    fs::rename(crops.File, CropFile());
    std::ofstream(GoneFile()) << "gone";
    RunBrellin(kCropDsn, CropFile());
    RunBrellin(kGoneDsn, GoneFile());
    // Removed only after brellin has registered it, which leaves a data source whose file is
    // missing.
    fs::remove(GoneFile());
  }

 private:
  static std::string SqliteOdbcDriver() {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"})
      if (fs::exists(fs::path(dir) / "libsqlite3odbc.so")) return (fs::path(dir) / "libsqlite3odbc.so").string();
    // Without a folder, finding the library is left to the loader's search path.
    return "libsqlite3odbc.so";
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TOdbcEnvironment);

}  // namespace

const fs::path& DsnFolder() {
  static const fs::path folder = OdbcFolder() / "data";
  return folder;
}

fs::path CropFile() { return DsnFolder() / "crops.mdb"; }
fs::path GoneFile() { return DsnFolder() / "gone.mdb"; }

void RegisterDataSource(const std::string& aName, const fs::path& aFile) {
  RunBrellin(aName, aFile);
}

}  // namespace swtest
