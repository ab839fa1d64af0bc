/*
 * Checks how the platform layer derives its folders from environment variables, the user-dirs.dirs
 * file and the path of the running program. The fixture clears the variables and gives HOME a
 * fresh folder, so the expected paths hold whatever the machine has set. The tests then change one
 * setting at a time and ask again, which also requires that an answer is not kept from an earlier
 * call. Environment and program folder belong to the whole process, so the teardown puts both
 * back.
 */
#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// SetUp clears and TearDown restores exactly these names. A variable that a test sets but that is
// not listed here would carry over into the next test.
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "KORVANA_DOCUMENTS",
                                  "KORVANA_COMMON_DOCUMENTS", "KORVANA_APPDATA",
                                  "KORVANA_COMMON_APPDATA", "TMP", "TEMP", "TMPDIR"};

// Every variable the folders read starts unset, with HOME at a fresh folder; all are restored.
class PlatformFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      // The optional keeps unset apart from empty, so that TearDown can remove a variable that was
      // not there instead of leaving it set to nothing.
      saved_[name] = GetEnvVar(name);
      unsetenv(name);
    }
    // Asked for after the loop, so a TMP or TMPDIR of the caller no longer decides where the home
    // folder goes.
    home_ = fs::temp_directory_path() / ("korvana-home-" + std::to_string(getpid()));
    fs::create_directories(home_);
    Set("HOME", home_.string());
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    fs::remove_all(home_);
    // An empty folder takes the override off, and the next test sees the real program folder
    // again.
    SetProgramFolderForTesting({});
  }
  static void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
  void WriteUserDirs(const std::string& line) {
    // With XDG_CONFIG_HOME unset, the user-dirs file is looked for in .config below HOME.
    fs::create_directories(home_ / ".config");
    std::ofstream(home_ / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        << line << "\n";
  }

  std::map<std::string, std::optional<std::string>> saved_;
  fs::path home_;
};

struct FolderCase {
  const char* why;
  // A function rather than a stored path, because the folder has to be worked out again after each
  // change of the environment.
  fs::path (*folder)();
  const char* override;
  const char* xdgVariable;  // set to /xdg/<name> in the second row of each folder
  const char* homeDefault;  // relative to HOME when nothing is set
};

const FolderCase kFolders[] = {
    {"common documents", CommonDocumentsFolder, "KORVANA_COMMON_DOCUMENTS", "XDG_DATA_HOME", ".local/share"},
    {"user application data", UserAppDataFolder, "KORVANA_APPDATA", "XDG_CONFIG_HOME", ".config"},
    {"common application data", CommonAppDataFolder, "KORVANA_COMMON_APPDATA", "XDG_DATA_HOME", ".local/share"},
};

}  // namespace

// Each folder: home default, then the XDG variable, then the override above both; an empty or
// relative XDG value is ignored.
TEST_F(PlatformFoldersTest, SpecialFoldersFollowDefaultXdgAndOverride) {
  for (const auto& c : kFolders) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.folder(), home_ / c.homeDefault);
    Set(c.xdgVariable, "");
    EXPECT_EQ(c.folder(), home_ / c.homeDefault);
    Set(c.xdgVariable, "relative/dir");
    EXPECT_EQ(c.folder(), home_ / c.homeDefault);
    Set(c.xdgVariable, "/xdg/base");
    EXPECT_EQ(c.folder(), fs::path("/xdg/base"));
    Set(c.override, "/override/here");
    EXPECT_EQ(c.folder(), fs::path("/override/here"));
    // An empty override counts as none, so the XDG value still set underneath shows through again.
    Set(c.override, "");
    EXPECT_EQ(c.folder(), fs::path("/xdg/base"));
    // The first and third rows both use XDG_DATA_HOME. A value left over from one would spoil the
    // home default expected at the start of the other.
    unsetenv(c.override);
    unsetenv(c.xdgVariable);
  }
}

TEST_F(PlatformFoldersTest, DocumentsFolderReadsUserDirsElseHome) {
  struct Row {
    const char* why;
    const char* line;
    fs::path expected;  // relative to HOME unless absolute
  };
  const Row rows[] = {
      {"no user-dirs file", nullptr, ""},
      {"$HOME form", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "Dokumente"},
      {"absolute form", "XDG_DOCUMENTS_DIR=\"/srv/docs\"", "/srv/docs"},
      {"disabled (home itself)", "XDG_DOCUMENTS_DIR=\"$HOME/\"", ""},
      {"trailing separator", "XDG_DOCUMENTS_DIR=\"$HOME/Docs/\"", "Docs"},
      {"relative value is invalid", "XDG_DOCUMENTS_DIR=\"docs\"", ""},
      {"other keys only", "XDG_MUSIC_DIR=\"$HOME/Music\"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row starts without the file, so the null row really tests its absence and no row reads
    // the line of the one before.
    fs::remove_all(home_ / ".config");
    if (row.line) WriteUserDirs(row.line);
    // Joining an absolute path gives that path alone, so home_ / "/srv/docs" is /srv/docs. The
    // empty path is treated apart because joining it would add a trailing separator, and the
    // comparison with the plain home folder would fail.
    EXPECT_EQ(DocumentsFolder(), row.expected.empty() ? home_ : home_ / row.expected);
  }
  Set("KORVANA_DOCUMENTS", "/override/docs");
  EXPECT_EQ(DocumentsFolder(), fs::path("/override/docs"));
}

TEST_F(PlatformFoldersTest, TempFolderTakesTheFirstSetOfTmpTempTmpdir) {
  EXPECT_EQ(TempFolder(), fs::path("/tmp"));
  // The variables are set from the lowest rank to the highest, so each must take over from the one
  // before. Emptying TMP at the end hands the answer back to TEMP's /b, not to the default.
  Set("TMPDIR", "/c");
  EXPECT_EQ(TempFolder(), fs::path("/c"));
  Set("TEMP", "/b");
  EXPECT_EQ(TempFolder(), fs::path("/b"));
  Set("TMP", "/a");
  EXPECT_EQ(TempFolder(), fs::path("/a"));
  Set("TMP", "");
  EXPECT_EQ(TempFolder(), fs::path("/b"));
}

TEST_F(PlatformFoldersTest, GetEnvVarTellsUnsetFromEmpty) {
  EXPECT_FALSE(GetEnvVar("TMP").has_value());
  Set("TMP", "");
  EXPECT_EQ(GetEnvVar("TMP"), std::optional<std::string>(""));
}

TEST_F(PlatformFoldersTest, ProgramFolderIsTheRunningTestsFolderUnlessSet) {
  // Taken before the override is set, so that the last check can tell whether an empty folder
  // brings the real one back.
  const fs::path real = ProgramFolder();
  EXPECT_TRUE(fs::exists(ProgramFile()));
  EXPECT_EQ(real, ProgramFile().parent_path());
  EXPECT_EQ(ProgramFile().filename(), "platform_tests");

  SetProgramFolderForTesting("/opt/korvana");
  EXPECT_EQ(ProgramFolder(), fs::path("/opt/korvana"));
  // The override replaces the folder alone; the file name stays that of the running program.
  EXPECT_EQ(ProgramFile(), fs::path("/opt/korvana/platform_tests"));
  SetProgramFolderForTesting({});
  EXPECT_EQ(ProgramFolder(), real);
}

TEST_F(PlatformFoldersTest, UserNameIsTheLoginOfThisProcess) {
  EXPECT_FALSE(UserName().empty());
  // A slash would mean that a path, such as a home folder, came back in place of the bare name.
  EXPECT_EQ(UserName().find('/'), std::string::npos);
}
