#pragma once
// The settings broker keeps one settings file in memory and answers every question about the
// settings of the analyses: where the file lies, loading and saving it, the rows of settings
// objects in memory, turning rows into settings objects (from the file and from the settings
// saved with a run in the database) with their validation, and the folders of the program.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/UCollection.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/UStringList.h"

class TInMemoryDataset;

// One row of a settings statement: the setting DESCRIPTION of run RUN_ID with its text or number.
class TSingleSetting : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TSingleSetting)
 public:
  TSingleSetting();
  void Assign(const TPersistentObject& aSource) override;

  int GetRUN_ID() const { return FRunId; }
  void SetRUN_ID(int aValue) { FRunId = aValue; }
  int GetREG_MAP_ID() const { return FRegMapId; }
  void SetREG_MAP_ID(int aValue) { FRegMapId = aValue; }
  int GetSTAT_CROP_NO() const { return FStatCropNo; }
  void SetSTAT_CROP_NO(int aValue) { FStatCropNo = aValue; }
  int GetDECADE() const { return FDecade; }
  void SetDECADE(int aValue) { FDecade = aValue; }
  // Writing "N" leaves the former letter in place.
  const std::string& GetANALYSIS() const { return FAnalysis; }
  void SetANALYSIS(const std::string& aValue);
  const std::string& GetDESCRIPTION() const { return FDescription; }
  void SetDESCRIPTION(const std::string& aValue) { FDescription = aValue; }
  const std::string& GetSTRVALUE() const { return FStrValue; }
  void SetSTRVALUE(const std::string& aValue) { FStrValue = aValue; }
  // Single precision, as the column holds it.
  float GetNUMVALUE() const { return FNumValue; }
  void SetNUMVALUE(double aValue) { FNumValue = static_cast<float>(aValue); }
  // The value a settings object is given: STRVALUE, or NUMVALUE as text when STRVALUE is empty.
  std::string ValueText() const;

 private:
  int FRunId = 0;
  int FRegMapId = 0;
  int FStatCropNo = 0;
  int FDecade = 0;
  std::string FAnalysis;
  std::string FDescription;
  std::string FStrValue;
  float FNumValue;
  int FTargetYear = 0;
};

class TSettingsBroker : public TObject {
 public:
  TSettingsBroker();
  ~TSettingsBroker() override;
  TSettingsBroker(const TSettingsBroker&) = delete;
  TSettingsBroker& operator=(const TSettingsBroker&) = delete;

  // --- folders of the program. Every folder ends with a path delimiter, except the value of
  // the environment variable Home, which is returned unchanged.
  // The running program's file name up to its first ".".
  static std::string GetAppName();
  // The user's folder for saved files: the documents folder when it is local, else Home, else
  // the local application-data folder followed by "Moswick/".
  static std::string GetHomeFolder();
  // The common documents folder, "Moswick/", the program's short name and a delimiter.
  static std::string GetAppDataFolder();
  static std::string GetCommonDocumentsFolder();
  static std::string GetUserAppDataFolder();
  static std::string GetCommonAppDataFolder();
  // Whether aPath names a network share ("\\server\share" or "//server/share") that exists.
  static bool IsUncPath(const std::string& aPath);
  // Whether aPath lies on a file system mounted from the network; "Path too short!" for fewer
  // than two characters, "Unable to check path" when the test itself fails.
  static bool IsRemoteDrive(const std::string& aPath);
  // Makes sure the application-data folder exists (a fatal error dialog and the program asked
  // to end when it cannot be made) and makes it the current location.
  void CheckAppDataFolder();

  // --- the settings file and the memory table.
  static constexpr int NUM_LINES_RS() { return 30; }
  // Loads a settings file into the memory table; an empty name loads the default file of the
  // application-data folder. False after a reported failure; a file that failed to load is never
  // saved over (see Save).
  bool LoadSettings(const std::string& aFileName);
  bool LoadSettings();
  // Writes the memory table to the current location and file name. Failures, and a file whose
  // load failed, are reported as error messages; false then.
  bool Save();
  // Writes the rows of one object as a settings file of its own (current location and name).
  void ExportSettings(const TSettings* aSettings);
  void AddToMemTable(const TSettings* aSettings);
  void UpdateMemTable(const TSettings* aSettings);
  bool SettingsExist(char aAnalysis, int aNutsCode, int aStatCropNo, int aDecade);
  // Deletes the rows of the matching sets: region 0 or crop 0 or less match every one.
  bool Delete(int aAnalysisNo, int aNutsCode, int aStatCropNo, int aDecade);
  // Deletes the sets of the oldest objects of aSettings until at most maxNum remain.
  void PruneSettings(TIndexedCollection& ASettings, int maxNum);
  void EmptyMemTable();
  // Creates the memory table when missing and loads the user's copy of the shipped default
  // settings file, copying the shipped file there first when the user has none.
  void CheckMemTable();
  void AddFromCSVFile(const std::string& aFileName);
  bool IsActive() const { return FMemTable != nullptr; }
  bool HasSettings();
  void GetKeyValues(int& aNutsCode, int& aStatCropNo, int& aDecade, std::string& aAnalysis);
  int GetSizeOfSet();
  std::string GetFilename() const;
  void SetFilename(const std::string& aFileName);
  std::string GetCurrentLocation() const;
  void SetCurrentLocation(const std::string& aFolder);
  const std::string& GetSettingsFileExt() const { return FSettingsFileExt; }
  bool GetDirty() const { return FDirty; }
  void SetDirty(bool aDirty) { FDirty = aDirty; }
  static std::int64_t FileSize(const std::string& fileName);
  // Clears the indicator reference list so that it is read anew from the database.
  void Reset();
  // The memory table, for the settings tools that browse it; nullptr until created.
  TInMemoryDataset* MemTable() const { return FMemTable.get(); }

  // --- settings objects from rows.
  // Every set of one kind (0 regression, 1 scenario, 2 moving average, 3 none), validated. A set
  // whose dekad lies outside 1 to 36 or that holds a value its setting cannot read is left out,
  // with an error message naming the file, the line and, for a value, the setting.
  std::unique_ptr<TAggregationList> RetrieveAll(int aAnalysisNo);
  // The number of sets the last RetrieveAll left out.
  int RefusedSets() const { return FRefusedSets; }
  // The set of one kind for a region, crop and dekad (0 takes the value of the first matching
  // row); nullptr for kind 3. A dekad outside 1 to 36, or a value its setting cannot read, raises
  // an error naming the file and the line.
  std::unique_ptr<TSettings> RetrieveFromFile(int aAnalysisNo, int aNutsCode, int aStatCropNo,
                                              int aDecade);
  // The settings of every saved run of a region and crop: regression, scenario, moving average.
  // A run saved for a dekad outside 1 to 36 is passed over with a warning.
  std::unique_ptr<TAggregationList> RetrieveFromDb(int aNutsCode, int aStatCropNo);
  // The settings of one saved run; nullptr when it has no settings rows. A run saved for a dekad
  // outside 1 to 36 raises an error.
  std::unique_ptr<TSettings> RetrieveFromDb(int aRunId);
  // Compares regression settings with the known statistics and indicators and corrects them
  // where it can, with a message for each finding; other settings pass unchanged.
  void ValidateSettings(TSettings* aSettings);

  // The reference lists (statistic name=label, indicator code=name), filled on first need.
  static const TStringList& StatisticNames();
  static const TStringList& IndicatorNames();

 private:
  std::string DefaultFileName() const;
  std::string SettingsFilePath() const;
  void CreateMemTable();
  void DefineFromIni(TInMemoryDataset& aTable) const;
  static void AppendRows(TInMemoryDataset& aTable, const TSettings& aSettings);
  static std::string SetFilter(int aNutsCode, int aStatCropNo, int aDecade, char aLetter);
  void ConvertOldSettingNames();
  void CheckLineCount(const TSettings* aSettings, int aRowCount, int aNumProps) const;
  static void LoadStatisticNames();
  static void LoadIndicatorNames();
  // The setting properties: from the seventh on, readable, of a kind that makes a row.
  static bool IsSettingProperty(const TPropertyInfo& aProperty);
  static const TPropertyInfo* FindSettingProperty(const TPersistentObject& aObject, const std::string& aName);
  // Writes aValue through the writer of the setting named aName (names compared exactly); a name
  // that is no setting is passed over.
  static void ApplySetting(TSettings& aSettings, const std::string& aName, const std::string& aValue);
  // Applies the current row of the memory table; an error names the file, line and setting.
  void ApplyMemTableRow(TSettings& aSettings) const;
  // "Line <n> of file <file>" of the current row.
  std::string RowPlace() const;
  std::string BadDekadText(int aNutsCode, int aStatCropNo, int aDecade) const;

  bool FDirty = true;
  // The file whose last load failed; Save refuses to write over it.
  std::string FFailedFile;
  std::string FCurrentLocation;
  std::string FFileName;
  std::string FSettingsFileExt;
  std::unique_ptr<TInMemoryDataset> FMemTable;
  int FRefusedSets = 0;
};
