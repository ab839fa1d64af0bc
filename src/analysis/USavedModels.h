#pragma once
// What the saved-models page shows and does, without widgets: the saved runs of a region, crop
// and dekad as the rows of the page's three grids (regression models, scenario models and
// moving-average results), the model link that opens a saved run again, the confirmation text of
// a delete, and the delete and the new description of a run, written through the results
// manager. Texts of the database (descriptions, user names) are shown as they are, as plain text.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/UDatabaseBroker.h"
#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"

class TSettings;

// One row of "SavedModel.sql": who saved the run, its description and time stamp (the run code
// as 14 digits: year, month, day, hour, minute, second), its target year and its forecast (the
// missing value until read).
class TSavedModel : public TPersistentObject {
  KORVANA_PERSISTENT_CLASS(TSavedModel)
 public:
  TSavedModel();
  void Assign(const TPersistentObject& aSource) override;

  int GetRUN_ID() const { return FRunId; }
  void SetRUN_ID(int aValue) { FRunId = aValue; }
  const std::string& GetUsername() const { return FUsername; }
  void SetUsername(const std::string& aValue) { FUsername = aValue; }
  const std::string& GetDescription() const { return FDescription; }
  void SetDescription(const std::string& aValue) { FDescription = aValue; }
  const std::string& GetTimestamp() const { return FTimestamp; }
  void SetTimestamp(const std::string& aValue) { FTimestamp = aValue; }
  int GetTARGET_YEAR() const { return FTargetYear; }
  void SetTARGET_YEAR(int aValue) { FTargetYear = aValue; }
  double GetFORECASTED_YIELD() const { return FForecastedYield; }
  void SetFORECASTED_YIELD(double aValue) { FForecastedYield = aValue; }

 private:
  int FRunId = 0;
  std::string FUsername;
  std::string FDescription;
  std::string FTimestamp;
  int FTargetYear = 0;
  double FForecastedYield;
};

// Columns of the grids.
enum TSavedModelColumn : int {
  smcModel = 1, smcDate = 2, smcAuthor = 3, smcTargetYear = 4, smcPrediction = 5, smcRmsep = 6,
  smcRsq = 7, smcStdErr = 8, smcNumYears = 9, smcDescription = 10, smcExtraInfo = 11, smcRunId = 14
};
inline constexpr int kSavedModelColumns = 15;

// The headers of columns 1 to 11 of the grid of an analysis type.
std::vector<std::string> SavedModelHeaders(TAnalysisType aType);

struct TSavedModelRow {
  int RunId = 0;
  std::array<std::string, 12> Cells;  // columns 1 .. 11 (element 0 unused)
  std::string Timestamp;              // as stored
  std::string Username;
  std::string Description;            // as stored
  int TargetYear = 0;
};

// "dd/mm/yyyy" of a time stamp of 14 digits; "-" for anything else.
std::string SavedModelDate(const std::string& aTimestamp);
// "dd/mm/yyyy hh:nn:ss" of a time stamp of 14 digits; "-" for anything else.
std::string SavedModelDateTime(const std::string& aTimestamp);
// Every run of two blanks made one.
std::string SingleBlanks(const std::string& aText);
// A blank before each capital letter after the first ("BestSubset" -> "Best Subset").
std::string BlankBeforeCapitals(const std::string& aText);

// The modelling method of a regression run from its stored settings (empty when unknown).
using TModellingMethodOf = std::function<std::string(int aRunId)>;

// The rows of the saved runs of one analysis type (regression, scenario or moving average) for
// the selection, in the query's order; atNone gives none.
std::vector<TSavedModelRow> LoadSavedModels(TDatabaseBroker& aBroker, TAnalysisType aType, int aNutsCode,
                                            int aStatCropNo, int aDecade,
                                            const TModellingMethodOf& aModellingMethodOf);

// The analysis type of the letter "R", "S" or "M"; atNone for any other.
TAnalysisType AnalysisTypeOfLetter(const std::string& aLetter);

// The model link part that opens a saved run: regression the two-digit numbers of its used
// indicators joined by ',' ("0" with none); scenario the index of its model type among "none",
// "plain residuals", "weighed residuals"; moving average the index of its model type among the
// moving-average model types. Empty when it cannot be told.
std::string SavedModelAnchor(TDatabaseBroker& aBroker, TAnalysisType aType, int aRunId);

// The lines of the delete confirmation of a row.
std::string DeleteConfirmationText(TAnalysisType aType, const TSavedModelRow& aRow);

// The saved run's new description, written through the results manager in one transaction.
void UpdateSavedModelDescription(int aRunId, const std::string& aDescription);
// Removes every row of the run of the analysis type through the results manager (one
// transaction); the warning "Model with RUN_ID <id> was removed from database" is told only
// after the commit.
void DeleteSavedModel(TAnalysisType aType, int aRunId);
