/*
 * Lists the stored forecasting runs of one analysis type for a region, crop and dekad as rows of
 * ready-to-show text, and changes or deletes single runs. LoadSavedModels lets the analysis type
 * choose a query and record class, then looks up the TSavedModel record of each run by its RUN_ID
 * and formats the pair through the local text helpers. SavedModelAnchor goes back from a run to
 * the short identifier of its model. Updates and deletions go through the shared TResultsManager,
 * whose database broker is initialised before each of them.
 */
#include "analysis/USavedModels.h"

#include <algorithm>
#include <cctype>

#include "framework/UArrayManager.h"
#include "framework/UFixedFormat.h"
#include "framework/UModelHelpers.h"
#include "framework/UTextUtilities.h"
#include "models/UModelIndicatifs.h"
#include "models/UMovingAverageModel.h"
#include "models/UResultsManager.h"

namespace {

const char* const kQrySavedModel = ".\\Queries\\SavedModel.sql";
const char* const kQryIncludedIndicator = ".\\Queries\\IncludedIndicator.sql";

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can have.
std::string Lower(std::string aText) {
  for (char& c : aText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return aText;
}

// Formats to three decimals in a field of width 7 and trims the padding, so 5.25 becomes "5.250".
std::string Number3(double aValue) { return Trim(FormatFixed(aValue, 7, 3)); }

// Any order other than 0 or 1 is worded as quadratic, negative values included.
std::string TrendWord(int aOrder) {
  switch (aOrder) {
    case 0: return "no trend";
    case 1: return "linear";
    default: return "quadr.";
  }
}

// Both per-run queries, the one for the saved model and the one for its indicators, get their run
// through this same "RunId" parameter.
std::unique_ptr<TAggregationList> RunIdParams(int aRunId) {
  auto params = std::make_unique<TAggregationList>();
  params->add(new TSqlParameter("RunId", std::to_string(aRunId), "Integer"));
  return params;
}

// The distinct indicator codes of a run, in their order.
std::vector<std::string> IncludedCodes(TDatabaseBroker& aBroker, int aRunId) {
  const auto params = RunIdParams(aRunId);
  auto rows = aBroker.GetObjects(TIncludedIndicator::ClassType(), kQryIncludedIndicator, params.get());
  std::vector<std::string> codes;
  for (int i = 1; i <= rows->size(); ++i) {
    // Items count from 1 here, unlike the vector. The reference points into an object held by
    // rows; push_back copies the text, so the result outlives rows.
    const std::string& code = rows->getItemAs<TIncludedIndicator>(i)->GetINDICATOR_CODE();
    // Keeps the first occurrence only: codes A, B, A give A, B.
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return codes;
}

// An empty text counts as not numeric, which keeps it away from a later std::stoi.
bool AllDigits(const std::string& aText) {
  return !aText.empty() && std::all_of(aText.begin(), aText.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fields of a time stamp of 14 digits that make a date and time; false otherwise.
bool SplitTimestamp(const std::string& aTimestamp, std::string aPart[6]) {
  const std::string t = Trim(aTimestamp);
  // With exactly 14 digits ensured, no substr below can run past the end and no std::stoi can
  // throw.
  if (t.size() != 14 || !AllDigits(t)) return false;
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  const int limits[6][2] = {{1, 9999}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};
  std::size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    // "20240315093000" is cut into 2024, 03, 15, 09, 30 and 00; the parts stay text, so leading
    // zeros survive. Parts are written before their range check, so after a false return aPart may
    // be partly filled and must not be used.
    aPart[i] = t.substr(at, widths[i]);
    at += widths[i];
    const int value = std::stoi(aPart[i]);
    if (value < limits[i][0] || value > limits[i][1]) return false;
  }
  return true;
}

// Gives texts such as "linear + 3 + 7" for a regression with indicators 3 and 7, or the trend
// word, a comma and the model type for the other analyses. aType must match the real class of
// aRecord, because the downcasts are unchecked; LoadSavedModels ensures this by choosing the
// record class from the same type.
std::string ModelText(TAnalysisType aType, TModelIndicatifs& aRecord, const std::vector<std::string>& aCodes) {
  std::string text = TrendWord(aRecord.GetORDER_OF_TIMETREND());
  if (aType == atRegression) {
    for (const std::string& code : aCodes) text += " + " + TArrayManager::Instance().GetIndicatorNumber(code);
  } else if (aType == atScenario) {
    text += ", " + Lower(static_cast<TScenarioIndicatifs&>(aRecord).GetSCEN_MODEL_TYPE());
  } else {
    const std::string type = static_cast<TMovingAvgIndicatifs&>(aRecord).GetModelType();
    text += ", " + (type == "None" ? std::string("no moving windows") : Lower(type));
  }
  return text;
}

// The same match between aType and the class of aRecord is required here. aMethodOf may be empty
// and is then not called.
std::string ExtraInformation(TAnalysisType aType, TModelIndicatifs& aRecord, const TModellingMethodOf& aMethodOf) {
  if (aType == atRegression)
    return "obtained with " + BlankBeforeCapitals(aMethodOf ? aMethodOf(aRecord.GetRUN_ID()) : "") + " method";
  if (aType == atScenario)
    return "prediction based on \"" + Lower(static_cast<TScenarioIndicatifs&>(aRecord).GetSCEN_MODEL_TYPE()) + "\"";
  // The word "Simple" anywhere in the model type, in this exact case, selects the averaging text;
  // every other type is described as a fitted time trend.
  return static_cast<TMovingAvgIndicatifs&>(aRecord).GetModelType().find("Simple") != std::string::npos
             ? "obtained by averaging over the years."
             : "obtained by fitting a time trend.";
}

}  // namespace

// --- TSavedModel ---------------------------------------------------------------------------------

TSavedModel::TSavedModel() : FForecastedYield(MissingValue) {}

const TPropertyTable& TSavedModel::ClassProperties() {
  using T = TSavedModel;
  // Built once, on the first call, and shared by all objects. It starts from the base class's
  // properties and ties each name to a getter and setter pair.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("RUN_ID", &T::GetRUN_ID, &T::SetRUN_ID)
      .String("Username", &T::GetUsername, &T::SetUsername)
      .String("Description", &T::GetDescription, &T::SetDescription)
      .String("Timestamp", &T::GetTimestamp, &T::SetTimestamp)
      .Integer("TARGET_YEAR", &T::GetTARGET_YEAR, &T::SetTARGET_YEAR)
      .Float("FORECASTED_YIELD", &T::GetFORECASTED_YIELD, &T::SetFORECASTED_YIELD)
      .Build();
  return table;
}

// Copies field by field when the source is a TSavedModel and leaves any other source to the base
// class. A field added to the class has to be added here too, or copies will silently lack it.
void TSavedModel::Assign(const TPersistentObject& aSource) {
  const auto* s = dynamic_cast<const TSavedModel*>(&aSource);
  if (s == nullptr) {
    TPersistentObject::Assign(aSource);
    return;
  }
  FRunId = s->FRunId;
  FUsername = s->FUsername;
  FDescription = s->FDescription;
  FTimestamp = s->FTimestamp;
  FTargetYear = s->FTargetYear;
  FForecastedYield = s->FForecastedYield;
}

// --- texts ---------------------------------------------------------------------------------------

std::vector<std::string> SavedModelHeaders(TAnalysisType aType) {
  // Only the first heading depends on the type. The eleven texts stand in the order in which
  // LoadSavedModels fills the cells, so a change to one needs the same change in the other.
  const char* model = aType == atRegression ? "Model (trend + used indicators)"
                      : aType == atScenario ? "Model (trend & use of residuals)"
                                            : "Model (trend & moving window type)";
  return {model,       "Date saved", "Author",    "Target year", "Prediction",       "RMSEp",
          "R-squared", "Std. err.",  "No. of yrs", "Description", "Extra information"};
}

// "20240315093000" becomes "15/03/2024"; a stamp that SplitTimestamp rejects becomes "-".
std::string SavedModelDate(const std::string& aTimestamp) {
  std::string p[6];
  if (!SplitTimestamp(aTimestamp, p)) return "-";
  return p[2] + "/" + p[1] + "/" + p[0];
}

std::string SavedModelDateTime(const std::string& aTimestamp) {
  std::string p[6];
  if (!SplitTimestamp(aTimestamp, p)) return "-";
  return p[2] + "/" + p[1] + "/" + p[0] + " " + p[3] + ":" + p[4] + ":" + p[5];
}

std::string SingleBlanks(const std::string& aText) {
  std::string out = aText;
  // Each pass removes one blank of the first pair found and searches again from the start, so a
  // run of any length shrinks to one: three blanks become two, then one. Single blanks at either
  // end stay.
  for (std::size_t at; (at = out.find("  ")) != std::string::npos;) out.erase(at, 1);
  return out;
}

std::string BlankBeforeCapitals(const std::string& aText) {
  std::string out;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    // The first character never gets a blank before it: "SingleFree" becomes "Single Free".
    // Adjacent capitals are separated too, so "ABC" becomes "A B C".
    if (i > 0 && std::isupper(static_cast<unsigned char>(aText[i]))) out += ' ';
    out += aText[i];
  }
  return out;
}

// The match is exact and case-sensitive. Anything else gives atNone, for which LoadSavedModels
// returns no rows and DeleteSavedModel deletes nothing.
TAnalysisType AnalysisTypeOfLetter(const std::string& aLetter) {
  if (aLetter == "R") return atRegression;
  if (aLetter == "S") return atScenario;
  if (aLetter == "M") return atMovingAverage;
  return atNone;
}

// --- loading -------------------------------------------------------------------------------------

std::vector<TSavedModelRow> LoadSavedModels(TDatabaseBroker& aBroker, TAnalysisType aType, int aNutsCode,
                                            int aStatCropNo, int aDecade,
                                            const TModellingMethodOf& aModellingMethodOf) {
  std::vector<TSavedModelRow> rows;
  const TPersistentObjectClass* recordClass = nullptr;
  const char* query = nullptr;
  // Class and query are set as a pair, since the records are later downcast according to aType. An
  // unlisted type returns before any database access.
  switch (aType) {
    case atRegression: recordClass = &TRegressionIndicatifs::ClassType(); query = ".\\Queries\\RegressionModels.sql"; break;
    case atScenario: recordClass = &TScenarioIndicatifs::ClassType(); query = ".\\Queries\\ScenarioModels.sql"; break;
    case atMovingAverage: recordClass = &TMovingAvgIndicatifs::ClassType(); query = ".\\Queries\\MovingAverageResults.sql"; break;
    default: return rows;
  }
  TAggregationList params;
  params.add(new TSqlParameter("NutsCode", std::to_string(aNutsCode), "Integer"));
  params.add(new TSqlParameter("StatCropNo", std::to_string(aStatCropNo), "Integer"));
  params.add(new TSqlParameter("DekadInYear", std::to_string(aDecade), "Integer"));
  auto records = aBroker.GetObjects(*recordClass, query, &params);
  for (int i = 1; i <= records->size(); ++i) {
    auto* record = records->getItemAs<TModelIndicatifs>(i);
    const int runId = record->GetRUN_ID();
    std::vector<std::string> codes;
    if (aType != atMovingAverage) codes = IncludedCodes(aBroker, runId);
    const auto runParams = RunIdParams(runId);
    // found owns the object and saved merely points into it, so found has to live until the row is
    // filled.
    const std::unique_ptr<TPersistentObject> found = aBroker.GetObject(TSavedModel::ClassType(), kQrySavedModel, runParams.get());
    const auto* saved = dynamic_cast<const TSavedModel*>(found.get());
    // Covers both a missing record and one of another class. Such a run is skipped, so there can
    // be fewer rows than records.
    if (saved == nullptr) continue;
    TSavedModelRow row;
    row.RunId = runId;
    row.Timestamp = saved->GetTimestamp();
    row.Username = saved->GetUsername();
    row.Description = saved->GetDescription();
    row.TargetYear = saved->GetTARGET_YEAR();
    row.Cells[smcModel] = ModelText(aType, *record, codes);
    row.Cells[smcDate] = SavedModelDate(saved->GetTimestamp());
    row.Cells[smcAuthor] = saved->GetUsername();
    row.Cells[smcTargetYear] = std::to_string(saved->GetTARGET_YEAR());
    // MissingValue is the marker a new TSavedModel starts with, so an unset forecast shows as "*"
    // and not as a number.
    row.Cells[smcPrediction] = saved->GetFORECASTED_YIELD() == MissingValue ? "*" : Number3(saved->GetFORECASTED_YIELD());
    row.Cells[smcRmsep] = Number3(record->GetRMSQ_ERR_PRED());
    row.Cells[smcRsq] = aType == atMovingAverage ? "-" : Number3(record->GetRSQ());
    row.Cells[smcStdErr] = Number3(record->GetSTD_ERR_PRED_NEW());
    row.Cells[smcNumYears] = std::to_string(record->GetNUMBER_OF_YEARS());
    // The cell gets the description with blanks collapsed, while row.Description keeps the stored
    // text unchanged.
    row.Cells[smcDescription] = SingleBlanks(saved->GetDescription());
    row.Cells[smcExtraInfo] = ExtraInformation(aType, *record, aModellingMethodOf);
    rows.push_back(std::move(row));
  }
  return rows;
}

// For a regression, indicators 3 and 7 give "03,07" and a run without indicators gives "0", the
// same form as the model identifiers of the regression output. The other types give the position
// of their model type in a fixed list.
std::string SavedModelAnchor(TDatabaseBroker& aBroker, TAnalysisType aType, int aRunId) {
  if (aType == atRegression) {
    TStringList used;
    TModelIndicatifs::RetrieveUsedIndicators(aBroker, aRunId, &used);
    std::string anchor;
    for (int i = 0; i < used.Count(); ++i) {
      const std::string number = TArrayManager::Instance().GetIndicatorNumber(used[i]);
      // std::stoi throws when the indicator number is not numeric text, so each used code must be
      // known to the array manager.
      anchor += (anchor.empty() ? "" : ",") + TArrayManager::EnsureTwoDigits(static_cast<float>(std::stoi(number)));
    }
    return anchor.empty() ? "0" : anchor;
  }
  std::vector<std::string> names;
  std::string type;
  if (aType == atScenario) {
    // The order of these names is the result: "plain residuals" gives "1". Reordering them changes
    // the anchors.
    names = {"none", "plain residuals", "weighed residuals"};
    type = TScenarioIndicatifs::RetrieveUsedModelType(aBroker, aRunId);
  } else if (aType == atMovingAverage) {
    names = {Lower(MovingAverageModelTypeName(maNone)), Lower(MovingAverageModelTypeName(maSimple))};
    type = TMovingAvgIndicatifs::RetrieveUsedModelType(aBroker, aRunId);
  }
  const auto at = std::find(names.begin(), names.end(), Lower(type));
  // An unknown model type gives an empty anchor, as does any other analysis type, because names is
  // then empty.
  return at == names.end() ? "" : std::to_string(at - names.begin());
}

std::string DeleteConfirmationText(TAnalysisType aType, const TSavedModelRow& aRow) {
  const char* kind = aType == atRegression ? "regression" : aType == atScenario ? "scenario" : "moving average";
  // An empty cell is shown as "-" so that the line in the dialog is not left blank.
  const std::string extra = aRow.Cells[smcExtraInfo].empty() ? "-" : aRow.Cells[smcExtraInfo];
  return "Please confirm that you want to delete the following model:\n"
         "Description: " + SingleBlanks(aRow.Description) + "\n"
         "Analysis type: " + kind + "\n"
         "Trend and other info given: " + aRow.Cells[smcModel] + "\n"
         "Extra information: " + extra + "\n"
         "Date and time saved: " + SavedModelDateTime(aRow.Timestamp) + "\n"
         "Target year: " + std::to_string(aRow.TargetYear) + "\n"
         "RUN_ID: " + std::to_string(aRow.RunId);
}

// --- writing -------------------------------------------------------------------------------------

void UpdateSavedModelDescription(int aRunId, const std::string& aDescription) {
  TResultsManager& manager = TResultsManager::Instance();
  manager.InitDatabaseBroker();
  manager.UpdateModelDescription(aRunId, aDescription);
}

void DeleteSavedModel(TAnalysisType aType, int aRunId) {
  TResultsManager& manager = TResultsManager::Instance();
  manager.InitDatabaseBroker();
  switch (aType) {
    case atRegression: manager.DeleteRegressionModel(aRunId); break;
    case atScenario: manager.DeleteScenarioModel(aRunId); break;
    case atMovingAverage: manager.DeleteMovingAvgResult(aRunId); break;
    // Returning here skips the message below, so removal is reported only after a delete call has
    // come back without an exception.
    default: return;
  }
  GetUserMessage().setText("Model with RUN_ID " + std::to_string(aRunId) + " was removed from database", umtWarning);
}
