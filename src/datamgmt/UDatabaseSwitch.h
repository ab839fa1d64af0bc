#pragma once
// What the database switcher decides without its window: which file kinds can be used here, the
// entries of its file-type list, the files of a folder it shows, the INI lines a saved switch
// writes, and the switch of the broker itself. A switch that cannot connect leaves the broker on
// the database it had; the password of either connection is held in memory only.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datamgmt/UOdbcHelpers.h"
#include "framework/UStringList.h"

// The entries of the file-type list.
constexpr const char* kSqliteEntry = "SQLite3 Databases (*.db, *.db3)";
constexpr const char* kAccessEntry = "MS Access Databases (*.mdb, *.accdb)";
constexpr const char* kFirebirdEntry = "Firebird Databases (*.fdb)";

// The kind of a file-type entry: its text in lower case holds "access" or "sqlite"; any other
// entry is Firebird.
TFileBasedDbSystem KindOfEntry(const std::string& aEntryText);
// The kind a database-kind name of the INI stands for ("sqlite", "access" in any case; any other
// name is Firebird).
TFileBasedDbSystem KindOfDbmsName(const std::string& aName);

// The kind can be used on this machine: Access when an ODBC driver whose name holds
// "(*.mdb, *.accdb)" is installed, SQLite always (the program carries it), Firebird when the
// Firebird client library can be loaded.
bool IsDriverInstalled(TFileBasedDbSystem aKind);
// Test seam: decides in place of the machine; empty restores the real probe.
void SetDriverProbeForTesting(std::function<bool(TFileBasedDbSystem)> aProbe);

// The entries of the usable kinds, SQLite, Access, Firebird in this order.
std::vector<std::string> FileTypeEntries();
// "*.mdb" and "*.accdb" with the Access driver, else "*.mdb"; SQLite "*.db", "*.db3" and Firebird
// "*.fdb" when usable, else none.
std::vector<std::string> GetFileMasks(TFileBasedDbSystem aKind);

// The file names of aFolder that the grid shows for aKind: mask by mask, by name within a mask
// (extensions compared without regard to case). An Access file that a data source points at is
// left out unless aShowDsnFiles.
std::vector<std::string> ListDatabaseFiles(const std::filesystem::path& aFolder, TFileBasedDbSystem aKind,
                                           bool aShowDsnFiles);

// The INI lines of a saved switch: "UseDps=Y" for the preconfigured database; for a file
// "UseDps=N", "DbQualifier=<path>", "TempDbms=<kind>" and, for Firebird, "TempUsername=<user>".
// Never a password.
TStringList IniChanges(bool aPreconfigured, const std::string& aPath, TFileBasedDbSystem aKind,
                       const std::string& aUsername);

// The values the broker is activated with.
struct TConnectionValues {
  std::string Provider;  // data source, file or connection section
  std::string Username;
  std::string Password;  // memory only
  std::string Dbms;      // "Access", "Sqlite", "Firebird", "Oracle"
  bool UseDps = false;
};

// The values of the broker's current connection; false when it has none.
bool CurrentConnection(TConnectionValues& aValues);

// Raises what can be told before anything is disconnected: a file that does not exist ("File
// <path> not found!"), a missing Access driver, a data source for Access files whose file does
// not exist.
void CheckConnectable(const TConnectionValues& aTarget);

// Whether the program can write a database file: the file and, as SQLite writes its journal beside
// it, its folder are writable, and the file is not marked read-only for its owner (which the
// system administrator could still write).
bool IsWritableDatabaseFile(const std::filesystem::path& aFile);

// Activates the broker with aTarget (an active broker is made inactive first). When that fails
// and aPrevious names a connection, the broker is activated with aPrevious again before the error
// is raised again.
void ConnectOrRestore(const TConnectionValues& aTarget, const TConnectionValues* aPrevious);
