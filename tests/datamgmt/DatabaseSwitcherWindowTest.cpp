// The window "Connect to database" on a fake main window: switches between an SQLite file, the
// preconfigured data source and a Firebird database, the INI file before and after, and the
// refusals that leave the connection and the INI as they were.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <fstream>
#include <map>
#include <sstream>

#include "DataMgmtTestSupport.h"
#include "FakeDialogs.h"
#include "SwitcherTestSupport.h"
#include "TestFiles.h"
#include "TestFolders.h"
#include "UiTestApplication.h"
#include "datamgmt/UDatabaseSwitch.h"
#include "datamgmt/UFormDatabaseSwitcher.h"
#include "framework/UApplication.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniObject.h"
#include "framework/UUserMessage.h"

namespace fs = std::filesystem;

namespace {

using K = TFileBasedDbSystem;

// Counts the calls instead of acting on them, so a test can tell which steps a switch took. The
// window works on this very object, which is why the counters add up over several windows of one
// test.
class TFakeHost : public IDatabaseSwitcherHost {
 public:
  void DisconnectPages() override { ++Disconnects; }
  void ApplyLogWindowSetting() override {}
  void ActivatePanel() override { ++Activations; }
  void ActivatePages() override { ++PageActivations; }
  void PrepareProgramEnd() override { ++Ends; }
  int Disconnects = 0, Activations = 0, PageActivations = 0, Ends = 0;
};

// The INI file's keys and values (the rewrite keeps them, not the line ends).
std::map<std::string, std::string> IniKeys(const std::string& aText) {
  // Lines without '=', such as section headings, are dropped, and a key that occurs twice keeps
  // its last value. Comparing two of these maps therefore compares keys and values, but not
  // sections or order.
  std::map<std::string, std::string> keys;
  std::istringstream in(aText);
  for (std::string line; std::getline(in, line);) {
    // getline leaves the '\r' of a CRLF line in place; without this, "UseDps=Y\r\n" and
    // "UseDps=Y\n" would give different values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Splits at the first '=', so a value may itself contain that character.
    if (const auto eq = line.find('='); eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

const char* const kDsnIni = "DbxProviderStr=Crop_DB\r\nUsername=\r\nPassword=\r\nDbms=Access\r\n";

// Holds the fake host, the fake dialogs and the window for each test. The usual order is a fixture
// database first, then Open(), then the choice of kind and file, and last a click on the switch
// button.
class DatabaseSwitcherWindow : public ::testing::Test {
 public:
  void SetUp() override {
    uitest::Application();
    Dialogs = std::make_unique<TFakeDialogs>();
  }
  void TearDown() override {
    // The window goes first, while the dialogs and singletons it may use still exist. The end
    // request and the driver probe are global, so they would otherwise carry over into the next
    // test.
    Form.reset();
    Dialogs.reset();
    ClearProgramEndRequest();
    SetDriverProbeForTesting(nullptr);
    dmtest::FreeSingletons();
  }
  static fs::path IniFile() { return testfolders::IniFileUnder(dmtest::Root()); }
  // Reads the disk on each call, so it shows what was really written and not what the INI
  // singleton holds in memory.
  static std::string IniText() { return testfiles::ReadFile(IniFile()); }

  TFormDatabaseSwitcher& Open() {
    // The new window is built before the assignment destroys the former one. A reference from an
    // earlier Open() is dangling afterwards, so tests that open twice go on through Form.
    Form = std::make_unique<TFormDatabaseSwitcher>(Host);
    Form->show();
    uitest::ProcessEvents();
    return *Form;
  }
  void ChooseKind(K aKind) {
    // Looks the entry up by its kind, because the number of entries, and so their positions,
    // depends on the drivers found.
    for (int i = 0; i < Form->CbDbFileType->count(); ++i)
      if (KindOfEntry(Form->CbDbFileType->itemText(i).toStdString()) == aKind) {
        Form->CbDbFileType->setCurrentIndex(i);
        // Qt emits activated only when a user picks an entry; setCurrentIndex alone does not, so
        // the signal is sent by hand.
        emit Form->CbDbFileType->activated(i);
        return;
      }
    // FAIL leaves only this helper: the calling test is marked as failed but runs on with the
    // former kind.
    FAIL() << "no entry of the kind";
  }
  // Opens the file's folder and clicks its cell, as the analyst does.
  void ClickFile(const fs::path& aFile) {
    Form->OpenFolder(QString::fromStdString(aFile.parent_path().string()));
    QTableWidget* grid = Form->AdvStringGrid;
    // Searches every column, as file names are not tied to one of them. Cells without an item
    // return null and are skipped.
    for (int r = 0; r < grid->rowCount(); ++r)
      for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->item(r, c) && grid->item(r, c)->text().toStdString() == aFile.filename().string()) {
          // Emits the signal directly, without mouse events, so the grid's own current cell does
          // not follow the click.
          emit grid->cellClicked(r, c);
          return;
        }
    FAIL() << aFile << " is not in the grid";
  }
  // Finds a part of any message collected since the list was last cleared. An empty text matches
  // as soon as there is one message, so callers must not pass one to mean "nothing was shown".
  bool Shown(const std::string& aText) const {
    for (const QString& t : Dialogs->MessageTexts())
      if (t.toStdString().find(aText) != std::string::npos) return true;
    return false;
  }
  std::string AllTexts() const {
    std::string all;
    for (const QString& t : Dialogs->MessageTexts()) all += t.toStdString() + "\n";
    return all;
  }

  // Members are destroyed in reverse order, so Host and Dialogs must stay declared before Form to
  // outlive the window.
  TFakeHost Host;
  std::unique_ptr<TFakeDialogs> Dialogs;
  std::unique_ptr<TFormDatabaseSwitcher> Form;
};

// SQLite file -> Firebird (saved) -> the SQLite file again (not saved); the INI holds the user
// name of the Firebird database but never its password, and the login takes the INI's values
// only for the file the INI names.
TEST_F(DatabaseSwitcherWindow, SwitchesToFirebirdAndBackWithTheIniBeforeAndAfter) {
  REQUIRE_FIREBIRD();
  const dbtest::TFixtureDb sqlite = dmtest::UseFixture(TDbmsType::Sqlite, kDsnIni);
  const dbtest::TFixtureDb firebird = dbtest::BuildFixture(TDbmsType::Firebird, dmtest::NewFolder("fb"));
  // Taken after UseFixture, so that the later comparison shows only what the window changed.
  const std::string before = IniText();

  TFormDatabaseSwitcher& form = Open();
  EXPECT_TRUE(form.RadioBtnFile->isChecked());
  EXPECT_EQ(form.LblDsn->text(), "Crop_DB");
  EXPECT_EQ(form.EdtSelectedDbFile->text().toStdString(), sqlite.Provider);
  EXPECT_EQ(form.CbDbFileType->currentText(), kSqliteEntry);
  EXPECT_TRUE(form.GridFiles().contains("fixture.db"));
  EXPECT_FALSE(form.ChkSaveToInifile->isEnabled());

  ChooseKind(K::fdFirebird);
  ClickFile(firebird.File);
  // The answer has to be queued before the click, because the login is asked for and answered
  // while click() is still running.
  Dialogs->AnswerLogin(QString::fromStdString(firebird.User), QString::fromStdString(firebird.Password));
  form.BitBtnSwitch->click();
  ASSERT_EQ(Dialogs->Logins.size(), 1u);
  EXPECT_EQ(Dialogs->Logins[0].Caption, "Credentials are required to access the database");
  EXPECT_TRUE(Dialogs->Logins[0].Username.isEmpty()) << "not the file of the INI";
  EXPECT_TRUE(Shown("The database is suitable for use with this application.")) << AllTexts();
  EXPECT_EQ(TDatabaseBroker::Instance().DatabaseMgmtSystem(), "Firebird");
  EXPECT_EQ(Host.Disconnects, 1);
  EXPECT_EQ(Host.Activations, 1);
  EXPECT_EQ(Host.PageActivations, 1);
  ASSERT_TRUE(form.ChkSaveToInifile->isEnabled());
  form.ChkSaveToInifile->setChecked(true);
  form.BitBtnOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(Shown("Change was saved to inifile"));

  const std::string after = IniText();
  // Starts from the old keys and changes just three. Since whole maps are compared, a change to
  // any other key, for instance a filled TempPassword, fails the test as well.
  auto expected = IniKeys(before);
  expected["DbQualifier"] = firebird.File.string();
  expected["TempDbms"] = "Firebird";
  expected["TempUsername"] = firebird.User;
  EXPECT_EQ(IniKeys(after), expected);
  // Searches the raw text, so the password would be found under whatever key or section it was
  // written.
  EXPECT_EQ(after.find(firebird.Password), std::string::npos);
  EXPECT_EQ(AllTexts().find(firebird.Password), std::string::npos);

  // Back to the SQLite file, closed without saving.
  Open();
  EXPECT_EQ(Form->EdtSelectedDbFile->text().toStdString(), firebird.File.string());
  EXPECT_EQ(Form->CbDbFileType->currentText(), kFirebirdEntry);
  ChooseKind(K::fdSqlite);
  ClickFile(sqlite.File);
  Form->BitBtnSwitch->click();
  EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), sqlite.Provider);
  Form->BitBtnOk->click();
  // Ok without saving ends as Rejected, whereas the saved switch above ended as Accepted: the
  // result tells whether the INI was written, not which button was clicked.
  EXPECT_EQ(Form->result(), QDialog::Rejected);
  EXPECT_TRUE(Shown("You changed the database, but this change was not saved to the inifile."));
  EXPECT_EQ(IniText(), after);

  // As at the next start: the login offers the INI's user name, and its password where it holds one.
  std::string withPassword = after;
  // 14 is the length of "TempPassword=" plus the line feed. The rewritten INI must hold the key
  // empty and end the line with a bare "\n"; otherwise find returns npos and replace throws.
  withPassword.replace(withPassword.find("TempPassword=\n"), 14, "TempPassword=" + firebird.Password + "\n");
  testfiles::WriteFile(IniFile(), withPassword);
  // Drops the INI singleton, so that its next use reads the file just written.
  TIniObject::FreeInstance();
  Open();
  ChooseKind(K::fdFirebird);
  ClickFile(firebird.File);
  Form->BitBtnSwitch->click();  // the login is cancelled: nothing happens
  // Two logins in total: the answered one and this cancelled one. The switch to SQLite in between
  // asked for none.
  ASSERT_EQ(Dialogs->Logins.size(), 2u);
  EXPECT_EQ(Dialogs->Logins[1].Username.toStdString(), firebird.User);
  EXPECT_EQ(Dialogs->Logins[1].Password.toStdString(), firebird.Password);
  // Host was not reset, so this counts the switch to Firebird and the one back to SQLite; the
  // cancelled login adds nothing.
  EXPECT_EQ(Host.Disconnects, 2);
  EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), sqlite.Provider);
}

// The preconfigured data source (registered by brellin); saving writes UseDps alone.
TEST_F(DatabaseSwitcherWindow, SwitchesToThePreconfiguredDataSource) {
  const dbtest::TFixtureDb sqlite = dmtest::UseFixture(TDbmsType::Sqlite, kDsnIni);
  const std::string before = IniText();
  TFormDatabaseSwitcher& form = Open();
  EXPECT_FALSE(form.JvPanelDpsSelection->isEnabled());
  form.RadioBtnDsn->click();
  EXPECT_TRUE(form.JvPanelDpsSelection->isEnabled());
  EXPECT_FALSE(form.JvPanelFileSelection->isEnabled());
  form.BitBtnSwitch->click();
  EXPECT_TRUE(Shown("The database is suitable for use with this application.")) << AllTexts();
  EXPECT_TRUE(TDatabaseBroker::Instance().UseDps());
  EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), swtest::kCropDsn);
  form.ChkSaveToInifile->setChecked(true);
  form.BitBtnOk->click();
  auto expected = IniKeys(before);
  // Only UseDps differs; the file path and the other keys stay, so the INI still names the former
  // file.
  expected["UseDps"] = "Y";
  EXPECT_EQ(IniKeys(IniText()), expected);
}

// The switch tells at once when a file can be read but not written, instead of calling it
// suitable and letting the first save fail.
TEST_F(DatabaseSwitcherWindow, AFileThatCannotBeWrittenIsSaidSoAtTheSwitch) {
  const dbtest::TFixtureDb sqlite = dmtest::UseFixture(TDbmsType::Sqlite, kDsnIni);
  const struct {
    const char* Why;
    fs::perms Perms;
    bool Writable;
  } cases[] = {
      {"a file marked read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
      {"a file that can be written", fs::perms::owner_read | fs::perms::owner_write, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // Each case has its own folder, so neither copy meets the other's permissions.
    const fs::path file = dmtest::NewFolder(c.Writable ? "rw" : "ro") / "crops.db";
    fs::copy_file(sqlite.File, file, fs::copy_options::overwrite_existing);
    fs::permissions(file, c.Perms);
    EXPECT_EQ(IsWritableDatabaseFile(file), c.Writable);
    // Messages pile up over the cases; an old one would otherwise satisfy or spoil the checks
    // below.
    Dialogs->Messages.clear();
    Open();
    ClickFile(file);
    Form->BitBtnSwitch->click();
    // A read-only file is still connected; only the message differs. The next two checks expect
    // exactly one of the two texts in each case.
    EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), file.string());
    EXPECT_EQ(Shown("The database is suitable for use with this application."), c.Writable) << AllTexts();
    EXPECT_EQ(Shown("The database can be read, but the file " + file.string() +
                    " cannot be written: saving models, imports and other changes to it will fail."),
              !c.Writable)
        << AllTexts();
    // Gives the write permission back, since a read-only file can get in the way of removing or
    // overwriting the test folder later.
    fs::permissions(file, fs::perms::owner_all);
  }
}

// The folder list stays as it was read while other programs make folders (no row moves under the
// mouse) until the analyst asks for the folders anew; a typed folder opens, a typed file is chosen.
TEST_F(DatabaseSwitcherWindow, TheFolderListStaysStillAndThePathFieldTakesATypedPath) {
  const dbtest::TFixtureDb sqlite = dmtest::UseFixture(TDbmsType::Sqlite, kDsnIni);
  const fs::path parent = dmtest::NewFolder("tree");
  fs::create_directories(parent / "b");
  Open();
  Form->OpenFolder(QString::fromStdString(parent.string()));
  QTreeView* tree = Form->JvDirectoryListBox;
  // Asks for the current index on each call, because an index kept from before a refresh may no
  // longer be valid. Sorting makes the comparison independent of the order in which folders
  // arrive.
  const auto children = [&] {
    const QModelIndex index = tree->currentIndex();
    QStringList names;
    for (int r = 0; r < tree->model()->rowCount(index); ++r) names << tree->model()->index(r, 0, index).data().toString();
    names.sort();
    return names;
  };
  // The folders are read in the background.
  const auto loaded = [&](const QStringList& aExpected) {
    tree->expand(tree->currentIndex());
    // Waits up to 100 times 20 ms, about two seconds, and stops early once the list fits. The last
    // list read is returned either way, so a failure shows what was there.
    for (int i = 0; i < 100 && children() != aExpected; ++i) QTest::qWait(20);
    return children();
  };
  EXPECT_EQ(loaded({"b"}), QStringList{"b"});
  fs::create_directories(parent / "a");
  // qWait keeps the event loop running, so a change notice from the file system would be handled
  // in this time. A plain sleep would let the test pass without proving anything.
  QTest::qWait(1500);
  EXPECT_EQ(children(), QStringList{"b"}) << "made by another program while the list is open";
  Form->BtnRefreshFolders->click();
  EXPECT_EQ(Form->CurrentFolder().toStdString(), parent.string());
  EXPECT_EQ(loaded({"a", "b"}), (QStringList{"a", "b"}));

  const auto type = [&](const fs::path& aPath) {
    Form->EdtSelectedDbFile->clear();
    QTest::keyClicks(Form->EdtSelectedDbFile, QString::fromStdString(aPath.string()));
    QTest::keyClick(Form->EdtSelectedDbFile, Qt::Key_Return);
  };
  type(parent / "a");
  EXPECT_EQ(Form->CurrentFolder().toStdString(), (parent / "a").string());
  type(parent / "nothing");
  EXPECT_TRUE(Shown("File or folder " + (parent / "nothing").string() + " not found!")) << AllTexts();
  const fs::path file = parent / "b" / "typed.db";
  fs::copy_file(sqlite.File, file);
  // Does not use the helper above, because that ends with the Return key and would have the path
  // taken before the switch is clicked.
  Form->EdtSelectedDbFile->clear();
  QTest::keyClicks(Form->EdtSelectedDbFile, QString::fromStdString(file.string()));
  Form->BitBtnSwitch->click();  // without Enter: the switch takes the typed file
  EXPECT_EQ(Form->CurrentFolder().toStdString(), (parent / "b").string());
  EXPECT_TRUE(Form->GridFiles().contains("typed.db"));
  EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), file.string()) << AllTexts();
}

// Each refusal leaves the connection and the INI file as they were and offers no save.
TEST_F(DatabaseSwitcherWindow, RefusalsAndFailedConnectionsChangeNothing) {
  const dbtest::TFixtureDb sqlite = dmtest::UseFixture(TDbmsType::Sqlite, kDsnIni);
  const std::string before = IniText();
  const fs::path folder = dmtest::NewFolder("refusals");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // window opens the file.
  std::ofstream(folder / "x.fdb") << "not a database";
  // choose brings the window to the state before the click. An empty shown means that no text is
  // checked, and disconnects also serves as the expected count of both activations.
  struct Case {
    const char* why;
    std::function<void(DatabaseSwitcherWindow&)> choose;
    const char* shown;
    int disconnects;
  };
  const Case cases[] = {
      {"no file clicked", [](DatabaseSwitcherWindow&) {}, "Please click on the file before trying to switch!", 0},
      {"the file in use, not reconnected",
       [&](DatabaseSwitcherWindow& t) {
         t.ClickFile(sqlite.File);
         t.Dialogs->AnswerMessage(dbNo);
       },
       "The application is already connected to the selected database. Do you want to reconnect?", 0},
      {"the Firebird login cancelled",
       [&](DatabaseSwitcherWindow& t) {
         // No login answer is queued here, and the fake dialogs treat that as cancelling.
         t.ChooseKind(K::fdFirebird);
         t.ClickFile(folder / "x.fdb");
       },
       "", 0},
      {"the data source whose file does not exist",
       [](DatabaseSwitcherWindow& t) { t.Form->RadioBtnDsn->click(); }, "", 0},
      {"a file that is no database: disconnected, then back on the former one",
       [&](DatabaseSwitcherWindow& t) {
         t.ChooseKind(K::fdFirebird);
         t.ClickFile(folder / "x.fdb");
         t.Dialogs->AnswerLogin("SYSDBA", "secret-of-the-test");
       },
       "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string ini = before;
    // The case is recognised by the words in its description, here and again below, so rewording
    // it would turn both steps off. 22 is the length of "DbxProviderStr=Crop_DB", which must be
    // present in the INI.
    if (std::string(c.why).find("does not exist") != std::string::npos)
      ini.replace(ini.find("DbxProviderStr=Crop_DB"), 22, "DbxProviderStr=" + std::string(swtest::kGoneDsn));
    testfiles::WriteFile(IniFile(), ini);
    TIniObject::FreeInstance();
    // Assigns new zeros into the same object, so the former window, which lives until Open()
    // replaces it, keeps a valid host.
    Host = TFakeHost();
    Dialogs->Messages.clear();
    Open();
    c.choose(*this);
    Form->BitBtnSwitch->click();
    if (*c.shown) {
      EXPECT_TRUE(Shown(c.shown)) << AllTexts();
    }
    EXPECT_EQ(Host.Disconnects, c.disconnects);
    EXPECT_EQ(Host.Activations, c.disconnects);
    // Also back on the former database the pages take up the new settings manager.
    EXPECT_EQ(Host.PageActivations, c.disconnects);
    EXPECT_FALSE(Form->ChkSaveToInifile->isEnabled());
    EXPECT_FALSE(Form->DatabaseChanged());
    EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), sqlite.Provider);
    EXPECT_EQ(AllTexts().find("secret-of-the-test"), std::string::npos);
    if (std::string(c.why).find("does not exist") != std::string::npos) {
      EXPECT_TRUE(Shown("File " + swtest::GoneFile().string() + " not found!")) << AllTexts();
    }
    // setChecked also works on a disabled box. This shows that Ok writes nothing without a switch,
    // even when the box is ticked.
    Form->ChkSaveToInifile->setChecked(true);
    Form->BitBtnOk->click();
    // Compares the whole text rather than the keys, so even a rewrite with the same values would
    // be noticed if it changed line ends or order.
    EXPECT_EQ(IniText(), ini);
  }
}

// An SQLite file without the tables: the error boxes, the state saved, the program told to end.
TEST_F(DatabaseSwitcherWindow, AnUnsuitableDatabaseEndsTheProgram) {
  dmtest::UseFixture(TDbmsType::Sqlite);
  const fs::path empty = dmtest::NewFolder("empty") / "empty.db";
  // Filled by hand with just kind and path, so that the database holds the table OTHER and none
  // that the application looks for.
  dbtest::TFixtureDb emptyDb;
  emptyDb.Kind = TDbmsType::Sqlite;
  emptyDb.File = empty;
  dbtest::ExecOnFixture(emptyDb, {"CREATE TABLE OTHER (A INTEGER)"});
  Open();
  ClickFile(empty);
  Form->BitBtnSwitch->click();
  EXPECT_TRUE(Shown("not found!")) << AllTexts();
  EXPECT_TRUE(Shown("The database is NOT suitable for use with this application! It's unfortunate, but Korvana has "
                    "to close now."));
  // The end is announced twice, to the host and in the global flag; TearDown clears the flag
  // again.
  EXPECT_EQ(Host.Ends, 1);
  EXPECT_TRUE(ProgramEndRequested());
}

// Access files of data sources are hidden until asked for; clicking one warns.
TEST_F(DatabaseSwitcherWindow, AccessFilesOfDataSourcesWarn) {
  struct Case {
    const char* why;
    const char* dsnIni;
    const char* warning;
  };
  // The clicked file is the same in both cases. Only the DSN named in the INI differs, and that
  // decides which warning appears.
  const Case cases[] = {
      {"the preconfigured data source's file", kDsnIni,
       "The selected file is the same file that has been registered as DSN Crop_DB, which is currently configured as "
       "the standard (= preconfigured) database for this tool."},
      {"another data source's file", "DbxProviderStr=Other_DB\r\nDbms=Access\r\n",
       "Selected file is registered as ODBC data source with DSN Crop_DB in the ODBC Data Source Administrator "
       "(32-bits)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    dmtest::UseFixture(TDbmsType::Sqlite, c.dsnIni);
    Dialogs->Messages.clear();
    Open();
    ChooseKind(K::fdAccess);
    EXPECT_TRUE(Form->ChkShowDPSs->isEnabled());
    Form->OpenFolder(QString::fromStdString(swtest::DsnFolder().string()));
    EXPECT_FALSE(Form->GridFiles().contains("crops.mdb"));
    Form->ChkShowDPSs->click();
    EXPECT_TRUE(Form->GridFiles().contains("crops.mdb"));
    // Opens the folder once more before clicking, so the ticked box must keep its effect when the
    // grid is filled again.
    ClickFile(swtest::CropFile());
    EXPECT_TRUE(Shown(c.warning)) << AllTexts();
    // The warning does not refuse the file: it is selected all the same.
    EXPECT_EQ(Form->EdtSelectedDbFile->text().toStdString(), swtest::CropFile().string());
  }
}

// The file types on machines without some drivers; the file option warns only when SQLite is
// missing.
TEST_F(DatabaseSwitcherWindow, FileTypesFollowTheDrivers) {
  struct Case {
    const char* why;
    K missing;
    int entries;
    bool warns;
  };
  for (const Case& c : {Case{"no Access driver", K::fdAccess, 2, false}, Case{"no Firebird client", K::fdFirebird, 2, false},
                        Case{"no SQLite", K::fdSqlite, 2, true}}) {
    SCOPED_TRACE(c.why);
    // Set before the window opens, so that its list is built with this probe. The probe refers to
    // the loop variable and must not be used after the loop; TearDown removes it.
    SetDriverProbeForTesting([&](K k) { return k != c.missing; });
    dmtest::UseFixture(TDbmsType::Sqlite);
    Dialogs->Messages.clear();
    Open();
    EXPECT_EQ(Form->CbDbFileType->count(), c.entries);
    // The file option is already on when the window opens, so the test leaves it first and then
    // chooses it anew to bring up the warning.
    Form->RadioBtnDsn->click();
    Form->RadioBtnFile->click();
    EXPECT_EQ(Shown("Not all database types are shown!"), c.warns) << AllTexts();
  }
}

}  // namespace
