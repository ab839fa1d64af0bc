#pragma once
// The export of a model test's runs: one CSV line per regression model saved from a run id on,
// with the run's area, crop, dekad and target year, the model's trend order and indicators and its
// main statistics. Every field stands in double quotes (an inner quote doubled); real numbers in
// the shortest form of up to 15 significant digits with '.', whatever the locale.

#include <functional>
#include <string>
#include <vector>

class TDatabaseBroker;

// The header of the export file, in column order.
const std::vector<std::string>& ModelTestExportColumns();
// The fields, each in double quotes with inner quotes doubled, joined by ",".
std::string QuoteCsvFields(const std::vector<std::string>& aFields);
// Up to 15 significant digits, '.' as decimal separator, no thousands separator.
std::string RealText(double aValue);

// What the selection panel knows of areas and crops.
struct TExportSelection {
  // The name of an area the panel lists; empty when it does not know the area.
  std::function<std::string(int aNutsCode)> AreaName;
  std::string CurrentAreaName;
  int StatCropNo = 0;
  std::string StatCropName;
  int Decade = 0;
};

class TModelTestExport {
 public:
  TModelTestExport(TDatabaseBroker& aBroker, TExportSelection aSelection);

  // The ids of the runs saved from aRunId on, joined by ","; "0" when there are none.
  std::string RunsFrom(int aRunId);
  // Writes the export file (rewritten when it exists) with the regression models of the comma
  // list aRuns; answers the number of model lines. Raises "Delimited string is invalid!" for a
  // list that is no list of run ids.
  int ExportRunsToCsv(const std::string& aRuns, const std::string& aFileName);
  int ExportLastRunsToCsv(int aRunId, const std::string& aFileName);

 private:
  std::string CropName(int aStatCropNo);

  TDatabaseBroker& FBroker;
  TExportSelection FSelection;
};
