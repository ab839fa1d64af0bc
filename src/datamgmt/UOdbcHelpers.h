#pragma once
// The kinds of file database the database switcher offers, their names, and the ODBC helpers that
// find the data source registered for a database file, so that the switcher can warn before a
// file that a data source already points at is opened directly. The data sources are those of
// the driver manager (user and system); a source's file is its "DBQ" attribute for an Access
// driver and its "Database" attribute otherwise.

#include <filesystem>
#include <string>
#include <vector>

#include "framework/UUserMessage.h"  // TFileBasedDbSystem, TFileBasedExtension

// "none", "access", "sqlite", "firebird".
std::string DbSystemName(TFileBasedDbSystem aKind);
// The database-kind name of the broker: "Access", "Sqlite", "Firebird" ("None" for fdNone).
std::string DbmsNameOf(TFileBasedDbSystem aKind);
// "mdb", "accdb", "db", "db3", "fdb".
std::string ExtensionName(TFileBasedExtension aExtension);
// The extensions the switcher lists, by their names; false for any other.
bool IsFileBasedExtension(const std::string& aLowerCaseName);

// A path of the configuration or of odbc.ini with '\' turned into '/'. "//server/share/x.db"
// (from "\\server\share\x.db") is absolute; a relative path is taken from the current folder.
std::filesystem::path ConfiguredPath(const std::string& aText);

// Both names lead to the same existing file (links and spelling of the path aside); false when
// either does not exist.
bool IsSameFile(const std::filesystem::path& aFirst, const std::filesystem::path& aSecond);

struct TOdbcDataSource {
  std::string Name;
  std::string Driver;  // the driver's description
};
// The data sources, user and system, in the driver manager's order; none when no ODBC environment
// can be had.
std::vector<TOdbcDataSource> ListOdbcDataSources();
// The database file a data source names: "DBQ" for a driver whose description holds "access",
// "Database" otherwise, whole however long; empty when the source names none.
std::string DataSourceFile(const TOdbcDataSource& aSource);
// The data source of a driver for Access or SQLite files whose file is aFile; true and its name in
// aDsn when there is one. False when no ODBC environment can be had.
bool FindDsnForDbFile(const std::string& aFile, std::string& aDsn);
