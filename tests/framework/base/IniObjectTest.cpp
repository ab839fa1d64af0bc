// The INI object: reading every section into one key list, the missing file, and the two
// rewrites through ".tmp" and ".bak".

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "framework/UApplication.h"
#include "framework/UIniObject.h"
#include "framework/UUserMessage.h"

#include "TestFiles.h"
#include "TestFolders.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;
using testfiles::WriteFile;

// Keeps the log messages as plain strings, in the order they arrive, so that a test can compare
// them after the call that sent them.
class TRecordingReceiver : public TUserMessageReceiver {
 public:
  void UMLogMessage(TUserMessage& aSink) override { Lines.push_back(aSink.text()); }
  std::vector<std::string> Lines;
};

// UseDps stands in two sections with different values, once with blanks around the "=". The
// comment line and the empty section are there to be read over, and both disappear when the file
// is rewritten.
const char* const kMainIni =
    "; configuration\n"
    "[Database]\n"
    "UseDps = Y\n"
    "DbQualifier=/data/demo.db\n"
    "Password=\n"
    "[Empty]\n"
    "[Analysis]\n"
    "MaxWeight=2.5\n"
    "UseDps=N\n"
    "DebugLevel=0\n";

// Points the program's folders below a fresh root; the INI file of this test program lies where
// the shared folder helper says.
class IniObjectTest : public testing::Test {
 protected:
  // The box handler, message target, end request and INI object are shared by the whole program,
  // so each is set or cleared here before a test looks at it.
  void SetUp() override {
    root_ = testfolders::ProcessRoot("korvana-ini");
    fs::remove_all(root_);
    testfolders::PointFoldersAt(root_);
    file_ = testfolders::IniFileUnder(root_);
    folder_ = file_.parent_path();
    SetMessageBoxHandler([this](const std::string& aText, TUserMessageType) { Boxes.push_back(aText); });
    SetMessageTarget(&Receiver);
    ClearProgramEndRequest();
    TIniObject::FreeInstance();
  }
  // The handler captures this fixture and the target points into it; both must be taken back
  // before the fixture is destroyed, or a later message would reach a dead object.
  void TearDown() override {
    TIniObject::FreeInstance();
    SetMessageTarget(nullptr);
    SetMessageBoxHandler(nullptr);
    ClearProgramEndRequest();
    fs::remove_all(root_);
  }

  fs::path root_, folder_, file_;
  std::vector<std::string> Boxes;
  TRecordingReceiver Receiver;
};

}  // namespace

TEST_F(IniObjectTest, KeysOfAllSectionsReadAsOneListAndTheFirstOccurrenceWins) {
  WriteFile(file_, kMainIni);
  // The name is that of this test program, so the expectations here and the ".tmp" and ".bak"
  // names below depend on it.
  EXPECT_EQ(TIniObject::getIniName(), "framework_base_tests.ini");
  EXPECT_EQ(TIniObject::getIniDir("framework_base_tests.ini"), folder_.string() + "/");
  const TIniObject& ini = TIniObject::Instance();
  EXPECT_EQ(&ini, &TIniObject::Instance());
  EXPECT_EQ(ini.getValue("usedps"), "Y");  // first section wins, name without regard to case
  EXPECT_EQ(ini.getValue("MaxWeight"), "2.5");
  EXPECT_EQ(ini.getValue("Password"), "");
  // A key that is missing and one that is empty, as Password, both answer "", so a caller cannot
  // tell them apart by the value.
  EXPECT_EQ(ini.getValue("NoSuchKey"), "");
  // The list keeps both UseDps entries in file order; the lookup above takes the first. Section
  // names are not part of it.
  EXPECT_EQ(ini.InitParams().Text(),
            "UseDps=Y\r\nDbQualifier=/data/demo.db\r\nPassword=\r\nMaxWeight=2.5\r\nUseDps=N\r\n"
            "DebugLevel=0\r\n");
  EXPECT_TRUE(Boxes.empty());
  EXPECT_FALSE(ProgramEndRequested());
}

TEST_F(IniObjectTest, MissingFileAsksToEndAndRaisesInsteadOfReadingEmptyKeys) {
  try {
    TIniObject::Instance();
    FAIL() << "no error";
  } catch (const EIniFileNotFound& e) {
    EXPECT_EQ(std::string(e.what()),
              "Fatal error! Ini-file could not be located in folder " + folder_.string() + "/");
  }
  EXPECT_TRUE(ProgramEndRequested());
  // ASSERT rather than EXPECT, since the next lines index into the boxes.
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0], "Ini-file not found! Check common documents folder ...");
  EXPECT_EQ(Boxes[1], "Fatal error! Ini-file could not be located in folder " + folder_.string() + "/");
  // A key read while the program ends raises again without showing the dialogs once more.
  EXPECT_THROW(TIniObject::Instance(), EIniFileNotFound);
  EXPECT_EQ(Boxes.size(), 2u);
  // Once the file is there, the next call reads it.
  WriteFile(file_, kMainIni);
  // The failed attempts left no object behind, so this call tries the file again instead of
  // repeating the old error.
  EXPECT_EQ(TIniObject::Instance().getValue("DbQualifier"), "/data/demo.db");
}

TEST_F(IniObjectTest, RewriteChangesExistingKeysKeepsOrderAndMakesABackup) {
  WriteFile(file_, kMainIni);
  // If the temporary file were not emptied on opening, the tail of these 4096 characters would
  // follow the shorter new text.
  WriteFile(folder_ / "framework_base_tests.tmp", std::string(4096, 'x'));  // stale, longer than the result
  TIniObject& ini = TIniObject::Instance();

  // Numbers under a comma-decimal locale, when the machine has one.
  const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  TIntObject twelve(12);
  TFloatObject half(0.5);
  TStringList values;
  values.Add("UseDps=N");
  values.Add("NotInFile=1");
  // An entry with an object gives only the key as its text; the value comes from the object. Both
  // objects are locals here, so the list must not free them and they must live until the call is
  // done.
  values.AddObject("DebugLevel", &twelve);
  values.AddObject("maxweight", &half);
  const bool written = ini.updateFile(&values);
  std::setlocale(LC_ALL, oldLocale.c_str());

  ASSERT_TRUE(written);
  // The file's spelling of a key wins over the caller's, so "maxweight" changes MaxWeight.
  // NotInFile is not added, and each section that is written ends with a blank line.
  EXPECT_EQ(ReadFile(file_),
            "[Database]\nUseDps=N\nDbQualifier=/data/demo.db\nPassword=\n\n"
            "[Analysis]\nMaxWeight=0.5\nUseDps=N\nDebugLevel=12\n\n");
  // The backup is the old file unchanged, with its comment and its empty section.
  EXPECT_EQ(ReadFile(folder_ / "framework_base_tests.bak"), kMainIni);
  EXPECT_FALSE(fs::exists(folder_ / "framework_base_tests.tmp"));
  EXPECT_EQ(ini.getValue("UseDps"), "Y");  // takes effect at the next start
  // No list at all counts as success.
  EXPECT_TRUE(ini.updateFile(nullptr));
}

TEST_F(IniObjectTest, FailedRewriteReportsAndLeavesTheFileAsItWas) {
  WriteFile(file_, kMainIni);
  // A folder under that name cannot be opened as a file, so the rewrite fails before the real file
  // is touched.
  fs::create_directories(folder_ / "framework_base_tests.tmp");  // the temporary file cannot be written
  TStringList values;
  values.Add("UseDps=N");
  EXPECT_FALSE(TIniObject::Instance().updateFile(&values));
  EXPECT_EQ(ReadFile(file_), kMainIni);
  // This form reports the failure by its result and a log message, not by an exception.
  EXPECT_EQ(Receiver.Lines, (std::vector<std::string>{"Writing of ini-file failed. Please check whether it is intact"}));
}

TEST_F(IniObjectTest, SectionRewriteTouchesOnlyThatSectionAndReopensTheFile) {
  WriteFile(file_, kMainIni);
  TIniObject& ini = TIniObject::Instance();
  const fs::path cookie = root_ / "user" / "Cookie.ini";
  // FormMain has the same key, and leftframe2 resembles the wanted name; neither may change when
  // LeftFrame does.
  WriteFile(cookie, "[LeftFrame]\nRegMapId=7\nDekadNo=3\n[FormMain]\nDekadNo=5\n[leftframe2]\nDekadNo=1\n");
  WriteFile(root_ / "user" / "Cookie.tmp", std::string(2048, 'x'));
  auto file = std::make_unique<TIniFile>(cookie);

  TStringList values;
  values.Add("DekadNo=12");
  values.Add("Missing=1");
  // The pointer is passed as a variable because the call leaves in it an object that reads the new
  // content. A reference taken from the old object should not be used afterwards.
  ini.updateFile("LeftFrame", &values, file);

  ASSERT_TRUE(file);
  EXPECT_EQ(TIniObject::getSetting(*file, "LeftFrame", "dekadno"), "12");
  EXPECT_EQ(TIniObject::getSetting(*file, "LeftFrame", "RegMapId"), "7");
  EXPECT_EQ(TIniObject::getSetting(*file, "FormMain", "DekadNo"), "5");
  // getSetting compares section names with case but key names without, unlike ReadString of
  // TIniFile, which ignores case in both.
  EXPECT_EQ(TIniObject::getSetting(*file, "leftframe", "DekadNo"), "");  // section name with case
  EXPECT_EQ(TIniObject::getSetting(*file, "LeftFrame", "Missing"), "");
  EXPECT_EQ(ReadFile(cookie), "[LeftFrame]\nRegMapId=7\nDekadNo=12\n\n[FormMain]\nDekadNo=5\n\n[leftframe2]\nDekadNo=1\n\n");
  EXPECT_TRUE(fs::exists(root_ / "user" / "Cookie.bak"));
}

TEST_F(IniObjectTest, SectionRewriteCreatesAMissingFolder) {
  WriteFile(file_, kMainIni);
  const fs::path cookie = root_ / "new" / "deeper" / "Cookie.ini";
  // Constructing the object for a file that does not exist raises nothing.
  auto file = std::make_unique<TIniFile>(cookie);
  TStringList values;
  values.Add("DekadNo=12");
  TIniObject::Instance().updateFile("LeftFrame", &values, file);
  ASSERT_TRUE(file);
  EXPECT_TRUE(fs::exists(cookie));
  // Only existing keys are changed, so DekadNo has no place to go and the new file holds no
  // section.
  EXPECT_TRUE(file->Sections().empty());

  // A regular file where the folder should be makes creating it fail. Here the error is raised,
  // and only the start of its text is compared, as the number depends on the system.
  WriteFile(root_ / "blocked", "a file where a folder is needed");
  auto blocked = std::make_unique<TIniFile>(root_ / "blocked" / "Cookie.ini");
  try {
    TIniObject::Instance().updateFile("LeftFrame", &values, blocked);
    FAIL() << "no error";
  } catch (const EIniObjectError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Unable to create directory " + (root_ / "blocked").string() +
                                          ". Error number: ", 0), 0u);
  }
}

TEST(IniFileTest, ParsesSectionsKeysAndComments) {
  // The process number in the name keeps test programs running at the same time from sharing the
  // file.
  const fs::path file = fs::temp_directory_path() / ("korvana-inifile-" + std::to_string(getpid()) + ".ini");
  WriteFile(file, "\xEF\xBB\xBFstray=1\r\n[ A ]\r\n; note\r\n k = v w \r\nK=second\r\nnoequals\r\n"
              "[B]\r\n[a]\r\nz=3\r\nq1=\" x \"\r\nq2='y'\r\nq3=\"z\r\n");
  // Everything is read on construction, so the file can be deleted before the first query.
  const TIniFile ini(file);
  fs::remove(file);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B"}));
  // The line " k = v w " comes before "K=second" and wins; the outer blanks go and the inner one
  // stays.
  EXPECT_EQ(ini.ReadString("a", "K"), "v w");  // first occurrence, names without regard to case
  EXPECT_EQ(ini.ReadString("A", "z"), "3");    // a repeated section reads as one
  // A key before the first section belongs to none, so the given default comes back.
  EXPECT_EQ(ini.ReadString("A", "stray", "none"), "none");
  EXPECT_EQ(ini.ReadString("A", "q1"), " x ");  // a pair of quotes around the value goes
  EXPECT_EQ(ini.ReadString("A", "q2"), "y");
  // An opening quote without its partner is kept as part of the value.
  EXPECT_EQ(ini.ReadString("A", "q3"), "\"z");
  EXPECT_EQ(ini.FindSection("B")->Values.size(), 0u);
}
