// The batch log file: what it takes at its name in the temporary folder, where it goes instead,
// and that it is appended to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "TestFiles.h"
#include "batch/UBatchLogFile.h"

namespace fs = std::filesystem;
using testfiles::ReadFile;
using testfiles::WriteFile;

namespace {

// Each test works in a folder of its own under the temporary folder. The process id in its name
// keeps test programs that run side by side apart. Log is the name the runs ask for and Private
// the folder they fall back to; SetUp creates neither, so a test finds there just what it planted
// or what Open made.
class BatchLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() / ("korvana-batchlog-" + std::to_string(::getpid()));
    // Process ids come round again, so a folder left by an aborted run may still be here.
    fs::remove_all(Root);
    fs::create_directories(Root);
    Log = Root / "Korvana_batch.log";
    Private = Root / "private";
  }
  void TearDown() override { fs::remove_all(Root); }

  fs::path Root, Log, Private;
};

TEST_F(BatchLogFileTest, AnOwnRegularFileIsEmptiedAndAppendedTo) {
  WriteFile(Log, "an older run\n");
  TBatchLogFile file;
  std::ostringstream errors;
  ASSERT_TRUE(file.Open(Log, Private, errors));
  EXPECT_EQ(file.FileName(), Log);
  EXPECT_TRUE(file.Append("one\n"));
  EXPECT_TRUE(file.Append("two\n"));
  // The file is read before Close, so appended text has to reach it at once and not wait in a
  // buffer of the process. The older run's line is gone, which shows that Open emptied the file.
  EXPECT_EQ(ReadFile(Log), "one\ntwo\n");  // readable while the run goes on
  file.Close();
  EXPECT_EQ(ReadFile(Log), "one\ntwo\n");
  EXPECT_EQ(errors.str(), "");
  EXPECT_FALSE(fs::exists(Private));
  // A log made anew is readable by its owner only.
  fs::remove(Log);
  // The same object is opened a second time after Close, now with nothing at the name, so Open has
  // to create the file.
  ASSERT_TRUE(file.Open(Log, Private, errors));
  EXPECT_EQ(fs::status(Log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(BatchLogFileTest, WhatIsNoRegularFileOfOursIsLeftAloneAndAFreshFileTakesTheLog) {
  const fs::path victim = Root / "victim.txt";
  // plant puts the obstacle at Log, and reason is the text that the message must give in brackets
  // for it.
  struct Case {
    const char* why;
    std::function<void()> plant;
    const char* reason;
  };
  // The lambdas run later, in the loop, once the previous case is cleared away. Opening a FIFO for
  // writing normally blocks until a reader comes, so a plain open would hang the test there. The
  // device case goes through a link and needs no root, hence the link's reason.
  const Case cases[] = {
      {"symbolic link", [&] { fs::create_symlink(victim, Log); }, "it is a symbolic link"},
      {"dangling symbolic link", [&] { fs::create_symlink(Root / "nothing", Log); }, "it is a symbolic link"},
      {"FIFO without a reader", [&] { ASSERT_EQ(::mkfifo(Log.c_str(), 0600), 0); }, "it is a FIFO"},
      {"second hard link", [&] { fs::create_hard_link(victim, Log); }, "it has more than one hard link"},
      {"directory", [&] { fs::create_directory(Log); }, "it is a directory"},
      {"device", [&] { fs::create_symlink("/dev/null", Log); }, "it is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // remove_all takes away a link itself and not its target, so the victim outlives the clean-up.
    // It is written before plant runs because a hard link needs an existing file.
    fs::remove_all(Log);
    fs::remove_all(Private);
    WriteFile(victim, "keep");
    c.plant();
    TBatchLogFile file;
    std::ostringstream errors;
    ASSERT_TRUE(file.Open(Log, Private, errors));
    EXPECT_EQ(file.FileName(), Private / "Korvana_batch.log");
    EXPECT_TRUE(file.Append("line\n"));
    file.Close();
    EXPECT_EQ(ReadFile(Private / "Korvana_batch.log"), "line\n");
    // Emptying or appending through the symbolic or the hard link would change this text.
    EXPECT_EQ(ReadFile(victim), "keep");
    // The whole text is compared, so the change of place is reported once, with both paths, and
    // nothing else is reported.
    EXPECT_EQ(errors.str(), "The batch log is not written to " + Log.string() + " (" + c.reason + ") but to " +
                                (Private / "Korvana_batch.log").string() + ".\n");
    // Private was removed above, so Open made this folder, and with access for its owner alone.
    EXPECT_EQ(fs::status(Private).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  // A device node itself is refused without being opened (making one needs root).
  if (::geteuid() == 0) {
    // The last case left a link at the name, and mknod fails on a name that exists. Private keeps
    // that case's log, which this Open has to cope with too.
    fs::remove_all(Log);
    ASSERT_EQ(::mknod(Log.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    TBatchLogFile file;
    std::ostringstream errors;
    ASSERT_TRUE(file.Open(Log, Private, errors));
    EXPECT_NE(errors.str().find("(it is a device)"), std::string::npos) << errors.str();
    // The node is still there: it was neither removed nor replaced by a regular file.
    EXPECT_TRUE(fs::is_character_file(Log));
  }
}

TEST_F(BatchLogFileTest, AFileLeftInThePrivateFolderIsReplacedNotFollowed) {
  const fs::path victim = Root / "victim.txt";
  WriteFile(victim, "keep");
  // The link at the log's name forces the fallback; the one planted below in Private is what the
  // test is about.
  fs::create_symlink(victim, Log);
  fs::create_directories(Private);
  // The mode of a new folder depends on the umask, and a private folder that others may write into
  // is refused, so the mode is set outright.
  fs::permissions(Private, fs::perms::owner_all);
  fs::create_symlink(victim, Private / "Korvana_batch.log");
  TBatchLogFile file;
  std::ostringstream errors;
  ASSERT_TRUE(file.Open(Log, Private, errors));
  EXPECT_TRUE(file.Append("line\n"));
  file.Close();
  EXPECT_EQ(ReadFile(victim), "keep");
  // symlink_status looks at the entry itself. With status, a link to the regular victim would pass
  // as well.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Private / "Korvana_batch.log")));
}

// Two runs at the same time: the first keeps the log's name and its whole record, the second
// writes its own log beside it and says where; once the first has ended, the name is free again.
// The same holds where both runs write to the private folder.
TEST_F(BatchLogFileTest, ASecondRunAtTheSameTimeKeepsTheFirstRunsRecordWhole) {
  for (const bool inPrivateFolder : {false, true}) {
    SCOPED_TRACE(inPrivateFolder ? "in the private folder" : "at the log's name");
    fs::remove_all(Root);
    fs::create_directories(Root);
    // A dangling link at the log's name sends both runs to the private folder.
    if (inPrivateFolder) fs::create_symlink(Root / "elsewhere", Log);
    const fs::path first = inPrivateFolder ? Private / Log.filename() : Log;
    const fs::path second = first.parent_path() / ("Korvana_batch-" + std::to_string(::getpid()) + ".log");
    // Two objects in one process stand for the two runs, so the first one's claim on the name must
    // also hold against its own process. Record locks of fcntl, for instance, belong to the
    // process and would not conflict here.
    TBatchLogFile one, two;
    std::ostringstream errors;
    ASSERT_TRUE(one.Open(Log, Private, errors));
    EXPECT_EQ(one.FileName(), first);
    EXPECT_TRUE(one.Append("first: one\n"));
    // In the private folder the first Open has already reported its change of place; the searches
    // below must see the second run's text alone.
    errors.str("");
    ASSERT_TRUE(two.Open(Log, Private, errors));
    EXPECT_EQ(two.FileName(), second);
    EXPECT_NE(errors.str().find("another batch run that goes on writes its log there"), std::string::npos)
        << errors.str();
    EXPECT_NE(errors.str().find(second.string()), std::string::npos) << errors.str();
    EXPECT_TRUE(two.Append("second: one\n"));
    // The first run writes again after the second has opened, so a log emptied or shared by the
    // second would show in the contents read below.
    EXPECT_TRUE(one.Append("first: two\n"));
    one.Close();
    two.Close();
    EXPECT_EQ(ReadFile(first), "first: one\nfirst: two\n");
    EXPECT_EQ(ReadFile(second), "second: one\n");
    ASSERT_TRUE(one.Open(Log, Private, errors));
    EXPECT_EQ(one.FileName(), first);
  }
}

TEST_F(BatchLogFileTest, NoWritablePlaceAtAllIsAFailure) {
  struct Case {
    const char* why;
    std::function<void()> plant;
    const char* privateReason;
  };
  const Case cases[] = {
      {"the private folder is a file", [&] { WriteFile(Private, "x"); }, "it is no directory"},
      {"others may write the private folder", [&] {
         fs::create_directories(Private);
         fs::permissions(Private, fs::perms::owner_all | fs::perms::others_all);
       }, "others may write into it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(Log);
    fs::remove_all(Private);
    // A directory at the log's name rules out the first place, so the outcome hangs on the private
    // folder alone.
    fs::create_directory(Log);
    c.plant();
    TBatchLogFile file;
    std::ostringstream errors;
    EXPECT_FALSE(file.Open(Log, Private, errors));
    EXPECT_FALSE(file.IsOpen());
    // Without an open file Append reports failure by its result and does not throw.
    EXPECT_FALSE(file.Append("line\n"));
    EXPECT_NE(errors.str().find("The batch log cannot be written: not to " + Log.string() + " (it is a directory)"),
              std::string::npos)
        << errors.str();
    EXPECT_NE(errors.str().find(c.privateReason), std::string::npos) << errors.str();
  }
}

}  // namespace
