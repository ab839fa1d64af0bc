#include "framework/UIndicatorWriteRecord.h"

#include <map>
#include <memory>
#include <string>

#include "framework/UDbmsKinds.h"
#include "framework/UPersistentObject.h"

namespace indicator_write_record {

namespace {

constexpr const char* kTable = "INDICATOR_WRITES_SINCE_CHECK";

// SQLite keeps each statement's text as written; Trusted compares it whole.
const std::map<std::string, std::string>& Objects() {
  static const std::map<std::string, std::string> objects = {
      {kTable,
       "CREATE TABLE INDICATOR_WRITES_SINCE_CHECK (REG_MAP_ID INTEGER NOT NULL, "
       "INDICATOR_CODE VARCHAR(20) NOT NULL, DECADE SMALLINT NOT NULL, IND_YEAR INTEGER NOT NULL, "
       "PRIMARY KEY (REG_MAP_ID, INDICATOR_CODE, DECADE, IND_YEAR)) WITHOUT ROWID"},
      // A crop's value is recorded only when the general table holds its key (one seek along that
      // table's key); a general value always, as a seek into the crop table needs its crop.
      {"INDICATOR_WRITES_CROP_INSERT",
       "CREATE TRIGGER INDICATOR_WRITES_CROP_INSERT AFTER INSERT ON CROP_INDICATOR_DATA "
       "WHEN EXISTS (SELECT 1 FROM INDICATOR_DATA i WHERE i.REG_MAP_ID = NEW.REG_MAP_ID AND "
       "i.INDICATOR_CODE = NEW.INDICATOR_CODE AND i.DECADE = NEW.DECADE AND i.IND_YEAR = NEW.IND_YEAR) "
       "BEGIN INSERT OR IGNORE INTO INDICATOR_WRITES_SINCE_CHECK VALUES "
       "(NEW.REG_MAP_ID, NEW.INDICATOR_CODE, NEW.DECADE, NEW.IND_YEAR); END"},
      {"INDICATOR_WRITES_CROP_UPDATE",
       "CREATE TRIGGER INDICATOR_WRITES_CROP_UPDATE AFTER UPDATE OF REG_MAP_ID, STAT_CROP_NO, "
       "INDICATOR_CODE, DECADE, IND_YEAR ON CROP_INDICATOR_DATA "
       "WHEN EXISTS (SELECT 1 FROM INDICATOR_DATA i WHERE i.REG_MAP_ID = NEW.REG_MAP_ID AND "
       "i.INDICATOR_CODE = NEW.INDICATOR_CODE AND i.DECADE = NEW.DECADE AND i.IND_YEAR = NEW.IND_YEAR) "
       "BEGIN INSERT OR IGNORE INTO INDICATOR_WRITES_SINCE_CHECK VALUES "
       "(NEW.REG_MAP_ID, NEW.INDICATOR_CODE, NEW.DECADE, NEW.IND_YEAR); END"},
      {"INDICATOR_WRITES_ALL_INSERT",
       "CREATE TRIGGER INDICATOR_WRITES_ALL_INSERT AFTER INSERT ON INDICATOR_DATA "
       "BEGIN INSERT OR IGNORE INTO INDICATOR_WRITES_SINCE_CHECK VALUES "
       "(NEW.REG_MAP_ID, NEW.INDICATOR_CODE, NEW.DECADE, NEW.IND_YEAR); END"},
      {"INDICATOR_WRITES_ALL_UPDATE",
       "CREATE TRIGGER INDICATOR_WRITES_ALL_UPDATE AFTER UPDATE OF REG_MAP_ID, INDICATOR_CODE, "
       "DECADE, IND_YEAR ON INDICATOR_DATA "
       "BEGIN INSERT OR IGNORE INTO INDICATOR_WRITES_SINCE_CHECK VALUES "
       "(NEW.REG_MAP_ID, NEW.INDICATOR_CODE, NEW.DECADE, NEW.IND_YEAR); END"},
  };
  return objects;
}

// The crops of each recorded region are found by stepping along the crop table's key (region,
// crop, ...) from one crop to the next, so that each recorded key is then sought per crop along
// the whole key instead of scanning the region's rows.
constexpr const char* kDuplicateSql =
    "WITH RECURSIVE regions(r) AS (SELECT DISTINCT REG_MAP_ID FROM INDICATOR_WRITES_SINCE_CHECK), "
    "crops(r, n) AS (SELECT r, (SELECT MIN(STAT_CROP_NO) FROM CROP_INDICATOR_DATA WHERE REG_MAP_ID = regions.r) "
    "FROM regions UNION ALL SELECT r, (SELECT MIN(STAT_CROP_NO) FROM CROP_INDICATOR_DATA "
    "WHERE REG_MAP_ID = crops.r AND STAT_CROP_NO > crops.n) FROM crops WHERE n IS NOT NULL) "
    "SELECT 1 FROM INDICATOR_WRITES_SINCE_CHECK w "
    "JOIN INDICATOR_DATA i ON i.REG_MAP_ID = w.REG_MAP_ID AND i.INDICATOR_CODE = w.INDICATOR_CODE "
    "AND i.DECADE = w.DECADE AND i.IND_YEAR = w.IND_YEAR "
    "JOIN crops k ON k.r = w.REG_MAP_ID "
    "JOIN CROP_INDICATOR_DATA c ON c.REG_MAP_ID = w.REG_MAP_ID AND c.STAT_CROP_NO = k.n "
    "AND c.INDICATOR_CODE = w.INDICATOR_CODE AND c.DECADE = w.DECADE AND c.IND_YEAR = w.IND_YEAR "
    "LIMIT 1";

bool AnswersARow(TSQLConnection& aConnection, const std::string& aSql) {
  const std::unique_ptr<TSQLCommand> command = aConnection.Prepare(aSql);
  command->Open();
  TDataRow row;
  return command->Fetch(row);
}

}  // namespace

bool Trusted(TSQLConnection& aConnection) {
  std::string names;
  for (const auto& [name, sql] : Objects()) names += (names.empty() ? "'" : ", '") + name + "'";
  const std::unique_ptr<TSQLCommand> command =
      aConnection.Prepare("SELECT name, sql FROM sqlite_master WHERE name IN (" + names + ")");
  command->Open();
  size_t matching = 0;
  for (TDataRow row; command->Fetch(row);) {
    if (row.Values.size() < 2) return false;
    const auto it = Objects().find(FieldValueToStr(row.Values[0]));
    if (it == Objects().end() || FieldValueToStr(row.Values[1]) != it->second) return false;
    ++matching;
  }
  return matching == Objects().size();
}

void Make(TSQLConnection& aConnection) {
  for (const auto& [name, sql] : Objects())
    if (name != kTable) aConnection.ExecuteDirect("DROP TRIGGER IF EXISTS " + name);
  aConnection.ExecuteDirect(std::string("DROP TABLE IF EXISTS ") + kTable);
  aConnection.ExecuteDirect(Objects().at(kTable));
  for (const auto& [name, sql] : Objects())
    if (name != kTable) aConnection.ExecuteDirect(sql);
}

bool HoldsDuplicates(TSQLConnection& aConnection) { return AnswersARow(aConnection, kDuplicateSql); }

void Clear(TSQLConnection& aConnection) {
  aConnection.ExecuteDirect(std::string("DELETE FROM ") + kTable);
}

// The start does not wait out the busy timeout behind another program's long write (an import):
// after a second it checks without the lock.
bool BeginWriteLock(TSQLConnection& aConnection) {
  bool locked = false;
  try {
    aConnection.ExecuteDirect("PRAGMA busy_timeout = 1000");
    aConnection.ExecuteDirect("BEGIN IMMEDIATE");
    locked = true;
  } catch (const std::exception&) {
  }
  aConnection.ExecuteDirect("PRAGMA busy_timeout = " + std::to_string(SqliteBusyTimeout() * 1000LL));
  return locked;
}

}  // namespace indicator_write_record
