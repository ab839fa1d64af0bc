// The document opener against stand-ins for xdg-open placed first on PATH: its exit code, a
// viewer that keeps running, and no xdg-open at all.
#include "platform/DocumentOpener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Each test works in a folder named after the process id, and the PATH found at the start is put
// back before that folder is removed.
class DocumentOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    bin_ = fs::temp_directory_path() / ("korvana-opener-" + std::to_string(getpid()));
    fs::create_directories(bin_);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    fs::remove_all(bin_);
  }
  // An xdg-open that runs aBody; PATH holds only its folder.
  void FakeXdgOpen(const std::string& aBody) {
    const fs::path script = bin_ / "xdg-open";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before anything runs it.
    std::ofstream(script) << "#!/bin/sh\n" << aBody << "\n";
    // A newly written file has no execute bit, and without one it could not be started as a
    // program.
    fs::permissions(script, fs::perms::owner_all);
    setenv("PATH", (bin_.string() + ":/bin:/usr/bin").c_str(), 1);
  }
  fs::path bin_;
  std::string savedPath_;
};

TEST_F(DocumentOpenerTest, TheOutcomeOfXdgOpen) {
  const fs::path seen = bin_ / "seen.txt";
  const struct {
    const char* Body;
    bool Opened;
    const char* Why;
  } cases[] = {
      {"echo \"$1\" > SEEN; exit 0", true, "a viewer took the file"},
      {"exit 3", false, "no program for the document's type"},
      {"exit 4", false, "the viewer failed"},
      {"sleep 5", true, "a viewer running in xdg-open's foreground"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    std::string body = c.Body;
    // Only the first row holds the placeholder, so the text read after the loop is what that row's
    // script wrote.
    if (const auto at = body.find("SEEN"); at != std::string::npos) body.replace(at, 4, "'" + seen.string() + "'");
    FakeXdgOpen(body);
    const auto start = std::chrono::steady_clock::now();
    // 300 ms is far below the last script's five seconds: that row must return while the script
    // still runs, and count as opened.
    EXPECT_EQ(platform::OpenDocument("/doc/Korvana EULA.pdf", 300ms), c.Opened);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "the wait is bounded";
  }
  std::string argument;
  // The script writes its first argument alone, so a path split at the space would leave just
  // "/doc/Korvana" here.
  std::getline(std::ifstream(seen), argument);
  EXPECT_EQ(argument, "/doc/Korvana EULA.pdf") << "the path arrives as one argument";
}

TEST_F(DocumentOpenerTest, NoXdgOpenOpensNothing) {
  // PATH is now the still empty test folder alone, which hides an xdg-open installed on the
  // machine.
  setenv("PATH", bin_.string().c_str(), 1);
  EXPECT_FALSE(platform::OpenDocument("/doc/manual.pdf", 300ms));
}

}  // namespace
