#pragma once
// The import of one file of indicator values, shared by the Zelta and the Vosk import. A file is
// read twice and never held in memory: the first pass checks every line and notes which keys
// (region, year, dekad) occur more than once, in a set that grows with the regions and years of
// the file, not with its lines; when any line is faulty, every fault is reported with its line and
// nothing of the file is written. Two values of the same key are reported (the file is read once
// more for their lines) and only the later one is written. The last pass writes the values
// through one TIndicatorValueWriter, so the file is stored whole or not at all. A file whose bytes
// differ from one pass to the next (replaced or appended to meanwhile) is not stored: the line
// numbers the first pass noted would no longer be those of the values written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "datamgmt/UImportReport.h"
#include "datamgmt/UImportUtils.h"
#include "datamgmt/ULineReader.h"
#include "framework/UDatabaseBroker.h"

// One value line of a file.
struct TImportedValue {
  long long Line = 0;
  int NutsCode = 0;
  int Year = 0;
  int Decade = 0;
  double Value = 0;
};

// A fault of a line: its number and what is wrong with it.
struct TLineFault {
  long long Line = 0;
  std::string Text;
};

// Reads the value lines of one file of a format. Faulty lines are noted and passed over. Blank
// lines are passed over where the format allows them (SkipsBlankLines); otherwise only at the end
// of a file, and a blank line before further lines is a fault.
class TValueFileReader {
 public:
  explicit TValueFileReader(const std::filesystem::path& aFile);
  virtual ~TValueFileReader() = default;
  // The next line that carries a value of the chosen kind; false at the end of the file.
  bool Next(TImportedValue& aValue);
  const std::vector<TLineFault>& Faults() const { return FFaults; }
  long long LinesRead() const { return FLines.LineNumber(); }
  // The fingerprint of the bytes read so far (see TLineReader).
  std::uint64_t Fingerprint() const { return FLines.Fingerprint(); }

 protected:
  enum class TLineKind { Value, Other, Fault };
  // Reads and checks the header, if the format has one; a header fault raises.
  virtual void ReadHeader() {}
  // Whether blank lines may stand anywhere in a file of the format.
  virtual bool SkipsBlankLines() const { return false; }
  // Reads one non-blank line: Value fills aValue (but Line), Other is a line of another kind
  // (another class or sensor), Fault sets aFault.
  virtual TLineKind ParseLine(std::string_view aLine, TImportedValue& aValue, std::string& aFault) = 0;
  bool NextRawLine(std::string_view& aLine) { return FLines.Next(aLine); }
  void AddFault(long long aLine, std::string aText) { FFaults.push_back({aLine, std::move(aText)}); }

 private:
  TLineReader FLines;
  bool FHeaderRead = false;
  long long FBlankLine = 0;  // the first blank line not yet followed by a non-blank one
  bool FBlankReported = false;
  std::vector<TLineFault> FFaults;
};

// The date form of both formats: eight digits yyyymmdd forming a calendar date of a year that
// the settings accept (1800 to 2200). Gives the year and the dekad.
bool ParseDekadDate(std::string_view aText, int& aYear, int& aDekad);
// Why ParseDekadDate refuses aText, as the fault of its line ('date "..." ...').
std::string DekadDateFault(std::string_view aText);
// Whole-number and decimal fields ('.' as decimal separator, blanks around allowed).
bool ParseInt(std::string_view aText, int& aValue);
bool ParseDouble(std::string_view aText, double& aValue);

// Where and how the values of an import are written.
struct TImportTarget {
  TDatabaseBroker* Broker = nullptr;
  TIndicatorTable Table = TIndicatorTable::IndicatorData;
  int CropNo = 0;  // 0 for INDICATOR_DATA
  std::string IndicatorCode;
  bool Overwrite = false;
  bool StoredCode = true;      // the table holds values of the code already
  double MissingCode = -999.999;
  bool ListValues = false;     // debugging: every value written is reported
};

struct TFileOutcome {
  bool Stored = false;
  long long Inserted = 0;
  long long Deleted = 0;    // stored values replaced by new ones
  long long Withdrawn = 0;  // stored values deleted because the file holds the missing-value code
};

// Imports one file. aOpen opens a new reader on the file (once per pass). Values of regions not
// in aRegions are passed over; their codes are added to aUnknownRegions when it is given, in
// the order met. Faults and database errors are reported with the file name (a database that
// cannot be written, its disk full or failing, in plain words and by its name); the outcome says
// whether the file was stored.
TFileOutcome ImportValueFile(const std::filesystem::path& aFile,
                             const std::function<std::unique_ptr<TValueFileReader>()>& aOpen,
                             const TImportTarget& aTarget, const std::unordered_set<int>& aRegions,
                             TImportObserver& aObserver, std::vector<int>* aUnknownRegions = nullptr);

// The faults of a file reported at most, the rest counted.
constexpr int kMaxFaultsReported = 20;
