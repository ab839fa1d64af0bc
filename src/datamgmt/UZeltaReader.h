#pragma once
// Zelta files: comma-separated values with a header of twelve names, one value per region,
// variable, sensor, land-cover class and date. The reading is that of CSV: a field may be enclosed
// in double quotes (then it may hold commas, and "" stands for one quote), blanks around a field
// do not count, lines may end with CRLF and the file may begin with a UTF-8 byte-order mark.
// Here are the line splitter, the header, the reader of the values of one combination of sensor,
// variable and class, and the scan that lists the combinations a file holds.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamgmt/UImportReport.h"
#include "datamgmt/UValueFileImport.h"

// The header's names, in their order.
extern const std::array<const char*, 12> kZeltaHeader;
enum TZeltaField {
  zfCountryId, zfCountryName, zfRegionId, zfRegionName, zfVariableId, zfVariableName, zfSensorId,
  zfSensorName, zfClassId, zfClassName, zfDate, zfValue
};

// Splits a CSV line into aFields (reused between calls), each trimmed of blanks and without its
// enclosing quotes. False, with aFault, when a quote is not closed or text follows a closing quote.
bool SplitCsvLine(std::string_view aLine, std::vector<std::string>& aFields, std::string& aFault);

// The values of one combination of sensor, variable and land-cover class. The header must be
// the twelve names exactly, else "Field names do not match!" is raised; empty lines are passed
// over wherever they stand, every other line must hold twelve fields, and the ids, date and
// value of the chosen lines must be well formed.
class TZeltaReader : public TValueFileReader {
 public:
  TZeltaReader(const std::filesystem::path& aFile, int aSensorNo, int aVariableNo, int aLandCoverNo);

 protected:
  void ReadHeader() override;
  bool SkipsBlankLines() const override { return true; }
  TLineKind ParseLine(std::string_view aLine, TImportedValue& aValue, std::string& aFault) override;

 private:
  int FSensorNo, FVariableNo, FLandCoverNo;
  std::vector<std::string> FFields;
};

// One combination of sensor, variable and land-cover class found in a file.
struct TSensorVarLccComb {
  int SensorNo = 0;
  int VarNo = 0;
  int LccNo = 0;
  bool operator==(const TSensorVarLccComb&) const = default;
};
using TSensorVarLccCombs = std::vector<TSensorVarLccComb>;

// What the scan of a file found: the sensors, variables and classes as "id=name" entries and
// the combinations, each in the order of first appearance.
struct TZeltaScan {
  std::vector<std::string> Sensors, Variables, LandCovers;
  TSensorVarLccCombs Combinations;
};
// Scans the header and the lines up to the first empty line, reporting what is wrong through
// aObserver. A scan that fails has no combinations.
TZeltaScan ScanZeltaFile(const std::filesystem::path& aFile, TImportObserver& aObserver);
// The ids of the variables that occur with a sensor, and of the classes that occur with a
// variable (under any sensor), in the order of the combinations.
std::vector<int> VariablesOfSensor(const TSensorVarLccCombs& aCombinations, int aSensorNo);
std::vector<int> LandCoversOfVariable(const TSensorVarLccCombs& aCombinations, int aVarNo);
// The id and the name of an "id=name" entry.
std::pair<std::string, std::string> SplitEntry(const std::string& aEntry);
