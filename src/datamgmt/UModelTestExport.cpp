/*
 * Turns a list of run ids into a CSV file. The list comes from the caller or from RunsFrom; it is
 * checked, rewritten as plain integers and passed to the query for the regression models. For each
 * model, further queries fetch its run, its indicators and, where the selection does not know it,
 * its crop name, while the selection fills in what the run does not give. The lines are gathered
 * in memory and saved in one step at the end, so an error on the way comes before the file is
 * touched.
 */
#include "datamgmt/UModelTestExport.h"

#include <charconv>
#include <memory>
#include <stdexcept>

#include "framework/UDatabaseBroker.h"
#include "framework/UEntities.h"
#include "framework/UStringList.h"
#include "framework/UTextUtilities.h"
#include "models/UModelIndicatifs.h"

namespace {

// The broker gets only the raw pointer, so callers keep the returned list in a local variable
// while the query runs.
std::unique_ptr<TAggregationList> IntegerParam(const char* aName, int aValue) {
  auto list = std::make_unique<TAggregationList>();
  list->add(new TSqlParameter(aName, std::to_string(aValue), "Integer"));
  return list;
}

// A comma list of run ids (blanks allowed around the ids); an empty list reads as "0".
std::string CheckedRunList(const std::string& aRuns) {
  std::string list;
  std::size_t start = 0;
  const std::string runs = Trim(aRuns);
  if (runs.empty()) return "0";
  // The test is <= so that a trailing comma is noticed: for "3," the start moves to 2, equal to
  // the size, the id read there is empty and the list is refused. With < it would pass as "3".
  while (start <= runs.size()) {
    // When no comma is left, find gives npos, larger than the size, and the minimum is the end of
    // the text.
    const std::size_t comma = std::min(runs.find(',', start), runs.size());
    const std::string id = Trim(runs.substr(start, comma - start));
    long long value = 0;
    if (id.empty() || !TryStrToIntFixed(id, value) || value < 0) throw std::runtime_error("Delimited string is invalid!");
    // The parsed number is written back and not the text typed, so only digits and commas go on to
    // the query: "7 , 12" becomes "7,12".
    list += (list.empty() ? "" : ",") + std::to_string(value);
    start = comma + 1;
  }
  return list;
}

}  // namespace

// The order must match that of the fields ExportRunsToCsv puts in each line, since nothing else
// ties a value to its heading.
const std::vector<std::string>& ModelTestExportColumns() {
  static const std::vector<std::string> columns = {"RUN_ID", "AREA_NAME", "CROP_NAME", "ANALYSIS",
                                                   "TARGET_YEAR", "TREND", "INDICATORS", "DEKAD",
                                                   "RSQ", "RSQ_ADJ", "RES_STD_DEV", "RMSQ_ERR_PRED"};
  return columns;
}

// The fields a"b and c give "a""b","c"; an empty list gives an empty line.
std::string QuoteCsvFields(const std::vector<std::string>& aFields) {
  std::string line;
  for (std::size_t i = 0; i < aFields.size(); ++i) {
    line += i ? ",\"" : "\"";
    for (const char c : aFields[i]) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line;
}

// to_chars writes no terminating null, so the text ends at the pointer it returns. Fifteen digits
// with sign, point and exponent stay far below 64 characters; 0.30000000000000004 comes out as
// 0.3.
std::string RealText(double aValue) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

TModelTestExport::TModelTestExport(TDatabaseBroker& aBroker, TExportSelection aSelection)
    : FBroker(aBroker), FSelection(std::move(aSelection)) {}

// The list counts from 1. The "0" for no runs is itself a valid id to CheckedRunList, so the
// export goes on with it instead of raising.
std::string TModelTestExport::RunsFrom(int aRunId) {
  const auto params = IntegerParam("LastRunId", aRunId);
  auto runs = FBroker.GetObjects(TForecastRun::ClassType(), ".\\Queries\\LastFewRuns.sql", params.get());
  std::string list;
  for (int i = 1; i <= runs->size(); ++i)
    list += (list.empty() ? "" : ",") + std::to_string(runs->getItemAs<TForecastRun>(i)->GetRUN_ID());
  return list.empty() ? "0" : list;
}

// The panel's own crop needs no query. A missing connection or a crop not found gives "Unknown",
// but a failing query raises and so ends the export.
std::string TModelTestExport::CropName(int aStatCropNo) {
  if (aStatCropNo == FSelection.StatCropNo) return FSelection.StatCropName;
  if (!FBroker.Connected()) return "Unknown";
  try {
    const auto params = IntegerParam("StatCropNo", aStatCropNo);
    auto crop = FBroker.GetObject(TStatCrop::ClassType(), ".\\Queries\\StatCrop.sql", params.get());
    const auto* statCrop = dynamic_cast<const TStatCrop*>(crop.get());
    return statCrop ? statCrop->GetStatCropName() : "Unknown";
  } catch (const std::exception&) {
    throw std::runtime_error("Unable to retrieve crop name!");
  }
}

int TModelTestExport::ExportRunsToCsv(const std::string& aRuns, const std::string& aFileName) {
  TStringList lines;
  lines.Add(QuoteCsvFields(ModelTestExportColumns()));
  TStringList params;
  params.Add("Instr=" + CheckedRunList(aRuns));
  auto models = FBroker.GetObjects(TRegressionIndicatifs::ClassType(), ".\\Queries\\SelectedModelRegrIndicatifs.sql", &params);
  for (int i = 1; i <= models->size(); ++i) {
    const auto* model = models->getItemAs<TRegressionIndicatifs>(i);
    const auto runParams = IntegerParam("RunId", model->GetRUN_ID());
    auto object = FBroker.GetObject(TForecastRun::ClassType(), ".\\Queries\\Run.sql", runParams.get());
    // Null both for a run that was not found and for an object of another class.
    const auto* run = dynamic_cast<const TForecastRun*>(object.get());
    TStringList used;
    TModelIndicatifs::RetrieveUsedIndicators(FBroker, model->GetRUN_ID(), &used);
    std::string indicators;
    for (int k = 0; k < used.Count(); ++k) indicators += (k ? "+" : "") + used[k];
    // Quotes inside the indicator text are dropped here, as QuoteCsvFields would double them:
    // "A"+"B" is exported as A+B.
    std::string unquoted;
    for (const char c : indicators)
      if (c != '"') unquoted += c;
    // The selection's values serve as defaults. A model without its run keeps them, with analysis
    // "R" and target year 0.
    std::string area = FSelection.CurrentAreaName;
    std::string crop = FSelection.StatCropName, analysis = "R";
    int dekad = FSelection.Decade, targetYear = 0;
    if (run != nullptr) {
      // The function may be unset, and calling an empty std::function throws. An area it does not
      // know keeps the current area's name.
      if (FSelection.AreaName) {
        const std::string known = FSelection.AreaName(run->GetNUTS_CODE());
        if (!known.empty()) area = known;
      }
      crop = CropName(run->GetSTAT_CROP_NO());
      dekad = run->GetDECADE();
      targetYear = run->GetTARGET_YEAR();
      analysis = run->GetANALYSIS();
    }
    lines.Add(QuoteCsvFields({std::to_string(model->GetRUN_ID()), area, crop, analysis, std::to_string(targetYear),
                              std::to_string(model->GetORDER_OF_TIMETREND()), unquoted, std::to_string(dekad),
                              RealText(model->GetRSQ()), RealText(model->GetRSQ_ADJ()),
                              RealText(model->GetRES_STD_DEV()), RealText(model->GetRMSQ_ERR_PRED())}));
  }
  lines.SaveToFile(aFileName);
  // The heading is not counted: three models make four lines and the answer 3.
  return lines.Count() - 1;
}

int TModelTestExport::ExportLastRunsToCsv(int aRunId, const std::string& aFileName) {
  return ExportRunsToCsv(RunsFrom(aRunId), aFileName);
}
