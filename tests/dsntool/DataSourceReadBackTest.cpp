// What brellin registers, the program's ODBC helpers read back whole: the database switcher must see
// the very file a data source points at, however long its path. brellin runs on a private ODBC
// configuration that this process reads too.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "datamgmt/UOdbcHelpers.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAccessDriver = "Microsoft Access Driver (*.mdb, *.accdb)";
// The longest path brellin takes: a reader of odbc.ini keeps a line of at most 999 characters, "Database="
// included.
constexpr std::size_t kLongestPath = 990;

// Runs brellin as a user (not as the administrator); answers its exit code.
int RunBrellin(const std::string& aName, const fs::path& aFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("BRELLIN_TEST_ADMINISTRATOR", "0", 1);
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    const std::string program = std::string(KORVANA_BIN_DIR) + "/brellin";
    execl(program.c_str(), program.c_str(), aName.c_str(), aFile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file whose absolute path is `aLength` characters long: folders of 200 characters, then a file
// name that takes the rest.
fs::path MakeFileOfPathLength(fs::path aFolder, std::size_t aLength) {
  char letter = 'a';
  while (aLength - aFolder.string().size() > 250) aFolder /= std::string(200, letter++);
  const std::size_t rest = aLength - aFolder.string().size() - 1;
  fs::create_directories(aFolder);
  const fs::path file = aFolder / (std::string(rest - 4, 'x') + ".mdb");
  std::ofstream(file) << "db";
  return file;
}

TEST(DataSourceReadBack, TheSwitcherReadsWhateverBrellinRegistered) {
  std::string pattern = (fs::temp_directory_path() / "readback-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  // Before this process's first ODBC call: the driver manager reads the variables once.
  setenv("ODBCSYSINI", root.c_str(), 1);
  setenv("ODBCINI", (root / "odbc.ini").c_str(), 1);

  for (std::size_t length : {std::size_t{260}, kLongestPath}) {
    SCOPED_TRACE(length);
    const fs::path file = MakeFileOfPathLength(root / std::to_string(length), length);
    ASSERT_EQ(file.string().size(), length);
    const std::string name = "Crop_DB_" + std::to_string(length);
    ASSERT_EQ(RunBrellin(name, file), 0);

    EXPECT_EQ(DataSourceFile({name, kAccessDriver}), file.string());
    std::string dsn;
    EXPECT_TRUE(FindDsnForDbFile(file.string(), dsn));
    EXPECT_EQ(dsn, name);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
