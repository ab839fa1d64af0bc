// The database switcher's decisions without its window: names, paths, the data sources of files,
// the files of a folder, the INI lines, and switches of the broker between an SQLite file, a data
// source registered by brellin and a Firebird database of the test server.
#include <gtest/gtest.h>

#include <fstream>

#include "DataMgmtTestSupport.h"
#include "ExpectError.h"
#include "SwitcherTestSupport.h"
#include "datamgmt/UDatabaseSwitch.h"
#include "framework/UDatabaseBroker.h"

namespace fs = std::filesystem;

namespace {

using K = TFileBasedDbSystem;

// Restores the machine's answer on which drivers are installed.
struct TDriverProbe {
  explicit TDriverProbe(std::function<bool(K)> aProbe) { SetDriverProbeForTesting(std::move(aProbe)); }
  // The destructor sets nullptr, which brings back the real check and not a former probe. Probes
  // must therefore not be nested: the end of the inner one would also end the outer.
  ~TDriverProbe() { SetDriverProbeForTesting(nullptr); }
};

// Tells the databases apart in the switch tests: a fixture has 3 regions, and the SQLite one has 4
// after its marker row is inserted. at(0) throws if the query gives no row.
int Regions() { return std::stoi(dmtest::Rows("SELECT COUNT(*) FROM REGION").at(0)); }

TEST(DatabaseSwitch, NamesOfKindsEntriesAndExtensions) {
  struct Case {
    K kind;
    const char* system;
    const char* dbms;
  };
  // The two spellings are not interchangeable: the capitalised one is what the TempDbms line of
  // the INI file and the broker's DatabaseMgmtSystem() use.
  for (const Case& c : {Case{K::fdNone, "none", "None"}, Case{K::fdAccess, "access", "Access"},
                        Case{K::fdSqlite, "sqlite", "Sqlite"}, Case{K::fdFirebird, "firebird", "Firebird"}}) {
    EXPECT_EQ(DbSystemName(c.kind), c.system);
    EXPECT_EQ(DbmsNameOf(c.kind), c.dbms);
  }
  EXPECT_EQ(ExtensionName(TFileBasedExtension::feAccdb), "accdb");
  EXPECT_EQ(ExtensionName(TFileBasedExtension::feDb3), "db3");
  // Entries are told by their text, never by their place in the list.
  EXPECT_EQ(KindOfEntry(kAccessEntry), K::fdAccess);
  EXPECT_EQ(KindOfEntry(kSqliteEntry), K::fdSqlite);
  EXPECT_EQ(KindOfEntry(kFirebirdEntry), K::fdFirebird);
  // The INI's kind names in any case; whatever else is Firebird.
  EXPECT_EQ(KindOfDbmsName("SQLITE"), K::fdSqlite);
  EXPECT_EQ(KindOfDbmsName("access"), K::fdAccess);
  EXPECT_EQ(KindOfDbmsName("Oracle"), K::fdFirebird);
}

TEST(DatabaseSwitch, ConfiguredPathsAndTheSameFile) {
  // Configured paths may carry backslashes, which are ordinary characters of a file name outside
  // Windows. They must become slashes, or the share would not count as absolute and demo would not
  // be split off as a folder.
  EXPECT_TRUE(ConfiguredPath("\\\\server\\share\\crops.db").is_absolute());
  EXPECT_EQ(ConfiguredPath("demo\\Korvana.db"), fs::path("demo/Korvana.db"));
  EXPECT_FALSE(ConfiguredPath("demo\\Korvana.db").is_absolute());

  const fs::path folder = dmtest::NewFolder("same");
  // The folder must really exist, since the file system resolves sub/.. only through an existing
  // one.
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "a.db") << "a";
  std::ofstream(folder / "b.db") << "a";
  fs::create_symlink(folder / "a.db", folder / "link.db");
  const fs::path a = folder / "a.db";
  EXPECT_TRUE(IsSameFile(a, folder / "sub" / ".." / "a.db")) << "spelled through a folder";
  EXPECT_TRUE(IsSameFile(a, folder / "link.db")) << "a link to it";
  EXPECT_FALSE(IsSameFile(a, folder / "b.db")) << "another file of the same content";
  // Being the same file requires a regular file that exists, so even a path compared with itself
  // can give false.
  EXPECT_FALSE(IsSameFile(folder / "none.db", folder / "none.db")) << "a missing file is no file";
  EXPECT_FALSE(IsSameFile(folder, folder)) << "a folder is no file";
}

TEST(DatabaseSwitch, FindsTheDataSourceOfAFile) {
  std::string dsn;
  EXPECT_TRUE(FindDsnForDbFile(swtest::CropFile().string(), dsn));
  EXPECT_EQ(dsn, swtest::kCropDsn);
  // Found however the path is spelled.
  dsn.clear();
  // The path goes out of the folder and back in, so its text differs from the registered one and
  // comparing strings would miss it. The name was cleared above, so the former result cannot pass
  // for a new one.
  const fs::path spelled = swtest::DsnFolder() / ".." / swtest::DsnFolder().filename() / "crops.mdb";
  EXPECT_TRUE(FindDsnForDbFile(spelled.string(), dsn));
  EXPECT_EQ(dsn, swtest::kCropDsn);
  // A file of no source, and the source whose file is gone.
  const fs::path other = dmtest::NewFolder("nodsn") / "crops.mdb";
  std::ofstream(other) << "x";
  // This file is also called crops.mdb, so a match on the file name alone would wrongly find the
  // source.
  EXPECT_FALSE(FindDsnForDbFile(other.string(), dsn));
  EXPECT_FALSE(FindDsnForDbFile(swtest::GoneFile().string(), dsn));

  std::vector<std::string> names;
  for (const TOdbcDataSource& s : ListOdbcDataSources()) names.push_back(s.Name);
  // The source whose file is gone is still listed: listing does not look at the files, while
  // FindDsnForDbFile does.
  EXPECT_EQ(names, (std::vector<std::string>{swtest::kCropDsn, swtest::kGoneDsn}));
  EXPECT_EQ(DataSourceFile({swtest::kCropDsn, "Microsoft Access Driver (*.mdb, *.accdb)"}), swtest::CropFile().string());
}

TEST(DatabaseSwitch, FilesOfAFolderByKind) {
  const fs::path folder = dmtest::NewFolder("files");
  // The names in mixed case must match their masks all the same, while x.db.bak must not match
  // *.db, because the mask has to fit the end of the name.
  for (const char* name : {"b.db", "a.DB3", "c.db", "notes.txt", "old.mdb", "new.accdb", "fb.FDB", "x.db.bak"})
    std::ofstream(folder / name) << "x";
  // A folder whose name fits the mask must not be listed as a file.
  fs::create_directories(folder / "dir.db");
  fs::copy_file(swtest::CropFile(), folder / "crops-copy.mdb");
  // The link leads to the registered file and is hidden like it. The copy above has the same
  // content but is a file of its own, so it stays in the list.
  fs::create_symlink(swtest::CropFile(), folder / "registered.mdb");
  using L = std::vector<std::string>;
  struct Case {
    const char* why;
    K kind;
    bool showDsn;
    L expected;
  };
  // The masks decide the order first: b.db and c.db come from *.db and stand before a.DB3 from
  // *.db3, although sorting by name alone would put a.DB3 first.
  const Case cases[] = {
      {"mask by mask, by name within a mask", K::fdSqlite, false, {"b.db", "c.db", "a.DB3"}},
      {"a file a data source points at is hidden", K::fdAccess, false, {"crops-copy.mdb", "old.mdb", "new.accdb"}},
      {"... until data sources are shown", K::fdAccess, true,
       {"crops-copy.mdb", "old.mdb", "registered.mdb", "new.accdb"}},
      {"Firebird", K::fdFirebird, false, {"fb.FDB"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListDatabaseFiles(folder, c.kind, c.showDsn), c.expected) << c.why;
  // A folder that does not exist gives an empty list and no exception.
  EXPECT_TRUE(ListDatabaseFiles(folder / "none", K::fdSqlite, false).empty());
}

TEST(DatabaseSwitch, KindsAndMasksFollowTheInstalledDrivers) {
  {
    // The block ends the probe's life, so the checks at the end of the test see the machine's own
    // drivers again. Without the Access driver the kind is no longer offered, but its masks still
    // hold *.mdb and lose only *.accdb.
    const TDriverProbe noAccess([](K k) { return k != K::fdAccess; });
    EXPECT_EQ(FileTypeEntries(), (std::vector<std::string>{kSqliteEntry, kFirebirdEntry}));
    EXPECT_EQ(GetFileMasks(K::fdAccess), std::vector<std::string>{"*.mdb"});
  }
  {
    const TDriverProbe none([](K) { return false; });
    EXPECT_TRUE(FileTypeEntries().empty());
    EXPECT_TRUE(GetFileMasks(K::fdSqlite).empty());
    EXPECT_TRUE(GetFileMasks(K::fdFirebird).empty());
  }
  // This machine: the stand-in Access driver, SQLite and the Firebird client.
  EXPECT_EQ(FileTypeEntries(), (std::vector<std::string>{kSqliteEntry, kAccessEntry, kFirebirdEntry}));
  EXPECT_EQ(GetFileMasks(K::fdAccess), (std::vector<std::string>{"*.mdb", "*.accdb"}));
}

TEST(DatabaseSwitch, IniLinesOfASavedSwitchHoldNoPassword) {
  using L = std::vector<std::string>;
  const auto lines = [](const TStringList& aList) {
    L result;
    for (int i = 0; i < aList.Count(); ++i) result.push_back(aList[i]);
    return result;
  };
  // With a data source only this one line changes; the path, the kind and the user name are left
  // out.
  EXPECT_EQ(lines(IniChanges(true, "/data/k.db", K::fdSqlite, "ann")), L{"UseDps=Y"});
  // The user name ann leaves no trace here: of these cases only the Firebird one writes a
  // TempUsername line. IniChanges is not given a password at all.
  EXPECT_EQ(lines(IniChanges(false, "/data/k.db", K::fdSqlite, "ann")),
            (L{"UseDps=N", "DbQualifier=/data/k.db", "TempDbms=Sqlite"}));
  EXPECT_EQ(lines(IniChanges(false, "/data/k.mdb", K::fdAccess, "")),
            (L{"UseDps=N", "DbQualifier=/data/k.mdb", "TempDbms=Access"}));
  EXPECT_EQ(lines(IniChanges(false, "/data/k.fdb", K::fdFirebird, "SYSDBA")),
            (L{"UseDps=N", "DbQualifier=/data/k.fdb", "TempDbms=Firebird", "TempUsername=SYSDBA"}));
}

// What cannot connect is told before anything is disconnected.
TEST(DatabaseSwitch, RefusesWhatCannotConnect) {
  struct Case {
    const char* why;
    // The values are the provider, user, password, kind, and whether the provider is the name of a
    // data source instead of a file path.
    TConnectionValues target;
    // Empty where the target is accepted, since ErrorOf gives an empty text when nothing is
    // thrown.
    std::string error;
  };
  // For a data source the message names the missing file behind it, not the source.
  const std::string gone = swtest::GoneFile().string();
  const Case cases[] = {
      {"a file that does not exist", {"/no/such/k.db", "", "", "Sqlite", false}, "File /no/such/k.db not found!"},
      {"a data source whose file does not exist", {swtest::kGoneDsn, "", "", "Access", true},
       "File " + gone + " not found!"},
      {"a registered data source", {swtest::kCropDsn, "", "", "Access", true}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { CheckConnectable(c.target); }), c.error) << c.why;
  // Created only after the loop, so that the cases above meet the installed drivers. The same
  // registered source that was accepted there is now refused for want of its driver.
  const TDriverProbe noAccess([](K k) { return k != K::fdAccess; });
  EXPECT_EQ(ErrorOf([&] { CheckConnectable({swtest::kCropDsn, "", "", "Access", true}); }),
            "Microsoft Access Driver (*.mdb, *.accdb) is required!");
}

class DatabaseSwitchOfBroker : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so the next test does not inherit this one's connection.
  void TearDown() override { dmtest::FreeSingletons(); }
  // Disconnects and then connects to aTarget. If that fails, the connection in aPrevious is
  // brought back and the error still reaches the caller; with nullptr the program stays
  // disconnected. Callers must read aPrevious with CurrentConnection before switching, and the
  // broker must be active, since Instance() throws otherwise.
  static void Switch(const TConnectionValues& aTarget, const TConnectionValues* aPrevious) {
    TDatabaseBroker::Instance().InActivate();
    ConnectOrRestore(aTarget, aPrevious);
  }
};

// SQLite file -> the data source -> Firebird -> the SQLite file again, each checked and read.
TEST_F(DatabaseSwitchOfBroker, SwitchesBetweenTheThreeKindsAndBack) {
  REQUIRE_FIREBIRD();
  const dbtest::TFixtureDb sqlite = dmtest::UseFixture(TDbmsType::Sqlite);
  dbtest::ExecOnFixture(sqlite, {"INSERT INTO REGION VALUES (9, 'KV9', 'Marker', 0, NULL)"});
  // BuildFixture only creates the database, while UseFixture above also connects the broker to it.
  // The current connection read next is therefore still the SQLite file.
  const dbtest::TFixtureDb firebird = dbtest::BuildFixture(TDbmsType::Firebird, dmtest::NewFolder("fb"));
  TConnectionValues first;
  ASSERT_TRUE(CurrentConnection(first));
  EXPECT_EQ(first.Provider, sqlite.Provider);
  EXPECT_EQ(first.Dbms, "Sqlite");

  const TConnectionValues dsn{swtest::kCropDsn, "", "", "Access", true};
  Switch(dsn, &first);
  // Fetched after the switch and used for this connection only; the checks after each later switch
  // call Instance() again.
  TDatabaseBroker& broker = TDatabaseBroker::Instance();
  EXPECT_EQ(broker.DatabaseMgmtSystem(), "Access");
  EXPECT_EQ(broker.DataSourceName(), swtest::kCropDsn);
  EXPECT_TRUE(broker.TestDatabase(TDbmsType::Access));
  EXPECT_EQ(Regions(), 3);

  TConnectionValues second;
  ASSERT_TRUE(CurrentConnection(second));
  Switch({firebird.Provider, firebird.User, firebird.Password, "Firebird", false}, &second);
  EXPECT_EQ(TDatabaseBroker::Instance().DatabaseMgmtSystem(), "Firebird");
  EXPECT_TRUE(TDatabaseBroker::Instance().TestDatabase(TDbmsType::Firebird));
  EXPECT_EQ(Regions(), 3);
  // The password of the connection is had again for a return to it.
  TConnectionValues third;
  ASSERT_TRUE(CurrentConnection(third));
  EXPECT_EQ(third.Password, firebird.Password);

  // The values read at the very start are enough to return, two switches later.
  Switch(first, &third);
  EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), sqlite.Provider);
  EXPECT_EQ(Regions(), 4) << "the marker row of the first database";
}

// A connection that fails leaves the broker on the database it had.
TEST_F(DatabaseSwitchOfBroker, AFailedConnectionReturnsToTheFormerDatabase) {
  REQUIRE_FIREBIRD();
  const dbtest::TFixtureDb firebird = dbtest::BuildFixture(TDbmsType::Firebird, dmtest::NewFolder("fb"));
  const dbtest::TFixtureDb sqlite = dmtest::UseFixture(TDbmsType::Sqlite);
  dbtest::ExecOnFixture(sqlite, {"INSERT INTO REGION VALUES (9, 'KV9', 'Marker', 0, NULL)"});
  TConnectionValues before;
  ASSERT_TRUE(CurrentConnection(before));
  struct Case {
    const char* why;
    TConnectionValues target;
  };
  const Case cases[] = {
      {"a wrong password", {firebird.Provider, firebird.User, "wrong-" + firebird.Password, "Firebird", false}},
      {"a data source that is not registered", {"No_Such_DB", "", "", "Access", true}},
      {"a file that is no database", {(dmtest::NewFolder("junk") / "junk.fdb").string(), "SYSDBA", "x", "Firebird", false}},
  };
  // Written only now because its path is made inside the table. The index ties this line to the
  // third case: if the order changed, the text could overwrite the Firebird fixture named in the
  // first.
  std::ofstream(cases[2].target.Provider) << "not a database";
  // Each round starts from the connection that the round before brought back, so the way back is
  // tested three times in a row.
  for (const Case& c : cases) {
    // Only the presence of an error is checked, since its wording differs from cause to cause.
    EXPECT_NE(ErrorOf([&] { Switch(c.target, &before); }), "") << c.why;
    EXPECT_EQ(TDatabaseBroker::Instance().DataSourceName(), sqlite.Provider) << c.why;
    // Reading the marker row shows that the old database really answers again and is not merely
    // named by the broker.
    EXPECT_EQ(Regions(), 4) << c.why;
  }
  // Without a former connection the program stays disconnected.
  EXPECT_NE(ErrorOf([&] { Switch(cases[0].target, nullptr); }), "");
  EXPECT_EQ(ErrorOf([] { TDatabaseBroker::Instance(); }), "DatabaseBroker was not activated!");
}

}  // namespace
