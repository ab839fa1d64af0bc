/*
 * Reads comma-separated value files in two ways that share one line splitter, SplitCsvLine.
 * ScanZeltaFile walks through a file and collects its sensors, variables, classes and their
 * combinations, which VariablesOfSensor and LandCoversOfVariable then narrow down to distinct ids.
 * TZeltaReader is built for one combination and supplies TValueFileReader with the header check
 * and the classification of a line. The reader tells of a bad line by its return value and of a
 * bad header by an exception, while the scan turns its findings, standard exceptions included,
 * into reports to the observer.
 */
#include "datamgmt/UZeltaReader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <utility>

#include "framework/UTextUtilities.h"

// The order must stay that of TZeltaField, whose values index both this array and the split
// fields. The names must stay in lower case, because the scan lowers a file's header before
// comparing.
const std::array<const char*, 12> kZeltaHeader = {
    "country_id", "country_name", "region_id", "region_name", "variable_id", "variable_name",
    "sensor_id",  "sensor_name",  "class_id",  "class_name",  "date",        "value"};

namespace {

const size_t kFields = kZeltaHeader.size();

// Joins the names with commas and no blanks, the single form of header that the scan accepts once
// case is levelled.
std::string HeaderText() {
  std::string text;
  for (const char* name : kZeltaHeader) text += (text.empty() ? "" : ",") + std::string(name);
  return text;
}

}  // namespace

bool SplitCsvLine(std::string_view aLine, std::vector<std::string>& aFields, std::string& aFault) {
  // Counts the fields of this line. Strings left from an earlier call are overwritten in place to
  // reuse their memory, so aFields has its true size only after the resize before each return.
  size_t count = 0;
  auto field = [&]() -> std::string& {
    if (aFields.size() <= count) aFields.emplace_back();
    std::string& f = aFields[count++];
    f.clear();
    return f;
  };
  size_t i = 0;
  const size_t n = aLine.size();
  for (;;) {
    while (i < n && (aLine[i] == ' ' || aLine[i] == '\t')) ++i;
    // The reference holds only until the next call of field(), which may grow the vector and move
    // its strings.
    std::string& f = field();
    // A quote opens a quoted field only as the first character after blanks; in a"b it is ordinary
    // text.
    if (i < n && aLine[i] == '"') {
      ++i;
      for (;;) {
        // The text up to the next quote in one piece.
        const size_t quote = aLine.find('"', i);
        if (quote == std::string_view::npos) {
          aFault = "a double quote is not closed";
          aFields.resize(count);
          return false;
        }
        f.append(aLine.data() + i, quote - i);
        i = quote;
        // Two quotes in a row stand for one and the field goes on: "a ""b""" gives a "b". Blanks
        // inside the quotes are kept, unlike those of an unquoted field.
        if (i + 1 < n && aLine[i + 1] == '"') {
          f += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      while (i < n && (aLine[i] == ' ' || aLine[i] == '\t')) ++i;
      if (i < n && aLine[i] != ',') {
        aFault = "text follows a closing double quote";
        aFields.resize(count);
        return false;
      }
    } else {
      const size_t start = i;
      while (i < n && aLine[i] != ',') ++i;
      f.assign(TrimView(aLine.substr(start, i - start)));
    }
    // The end is tested after a field is stored, so a line ending in a comma has a last, empty
    // field: "a," gives two fields, and an empty line gives one.
    if (i >= n) break;
    ++i;  // the comma
  }
  aFields.resize(count);
  return true;
}

// --- the reader of one combination ---------------------------------------------------------

TZeltaReader::TZeltaReader(const std::filesystem::path& aFile, int aSensorNo, int aVariableNo,
                           int aLandCoverNo)
    : TValueFileReader(aFile), FSensorNo(aSensorNo), FVariableNo(aVariableNo),
      FLandCoverNo(aLandCoverNo) {}

// Compares names after splitting, so quotes or blanks around a name pass, but the case must match.
// The count is tested first, which keeps the indexing below within FFields.
void TZeltaReader::ReadHeader() {
  std::string_view line;
  std::string fault;
  if (!NextRawLine(line) || !SplitCsvLine(line, FFields, fault) || FFields.size() != kFields)
    throw std::runtime_error("Field names do not match!");
  for (size_t i = 0; i < kFields; ++i)
    if (FFields[i] != kZeltaHeader[i]) throw std::runtime_error("Field names do not match!");
}

// Sorts a line into fault, other combination or value. The four ids are parsed before the
// combination is compared, so a malformed id is a fault in a line of another combination too,
// whereas date and value are looked at only in lines of the chosen one.
TValueFileReader::TLineKind TZeltaReader::ParseLine(std::string_view aLine, TImportedValue& aValue,
                                                    std::string& aFault) {
  if (!SplitCsvLine(aLine, FFields, aFault)) return TLineKind::Fault;
  if (FFields.size() != kFields) {
    aFault = "it has " + std::to_string(FFields.size()) + " fields, 12 expected";
    return TLineKind::Fault;
  }
  auto id = [&](TZeltaField aField, int& aId) {
    if (ParseInt(FFields[aField], aId)) return true;
    aFault = std::string(kZeltaHeader[aField]) + " \"" + FFields[aField] + "\" is not a whole number";
    return false;
  };
  int sensor = 0, variable = 0, lcc = 0;
  if (!id(zfRegionId, aValue.NutsCode) || !id(zfVariableId, variable) || !id(zfSensorId, sensor) ||
      !id(zfClassId, lcc))
    return TLineKind::Fault;
  // By now aValue.NutsCode is already written, so aValue means something only when the result is
  // Value.
  if (sensor != FSensorNo || variable != FVariableNo || lcc != FLandCoverNo) return TLineKind::Other;
  if (!ParseDekadDate(FFields[zfDate], aValue.Year, aValue.Decade)) {
    aFault = DekadDateFault(FFields[zfDate]);
    return TLineKind::Fault;
  }
  if (!ParseDouble(FFields[zfValue], aValue.Value)) {
    aFault = "value \"" + FFields[zfValue] + "\" is not a number";
    return TLineKind::Fault;
  }
  return TLineKind::Value;
}

// --- the scan ---------------------------------------------------------------------------------

std::pair<std::string, std::string> SplitEntry(const std::string& aEntry) {
  // The first equals sign divides, so a name may hold others: "12=a=b" gives "12" and "a=b".
  // Without one, the whole text is the id and the name is empty.
  const size_t eq = aEntry.find('=');
  if (eq == std::string::npos) return {aEntry, ""};
  return {aEntry.substr(0, eq), aEntry.substr(eq + 1)};
}

namespace {

// Adds id=name to aList unless the id is there; false when it is there with another name.
bool NoteEntry(std::vector<std::string>& aList, const std::string& aId, const std::string& aName) {
  for (const auto& entry : aList) {
    const auto [id, name] = SplitEntry(entry);
    if (id == aId) return name == aName;
  }
  aList.push_back(aId + "=" + aName);
  return true;
}

}  // namespace

// Two kinds of failure are kept apart: a return through rejected() drops what was found, while a
// break or an exception ends the reading and keeps the combinations gathered so far.
TZeltaScan ScanZeltaFile(const std::filesystem::path& aFile, TImportObserver& aObserver) {
  TZeltaScan scan;
  const std::string name = aFile.filename().string();
  auto rejected = [&] {
    scan = TZeltaScan{};
    aObserver.Report("File " + name + " rejected!", umtError);
    return scan;
  };
  try {
    std::error_code ec;
    // When the size cannot be had, file_size gives the largest value instead of 0, so such a file
    // goes on to the line reader.
    if (std::filesystem::file_size(aFile, ec) == 0 && !ec) {
      aObserver.Report("Empty file detected!", umtError);
      return rejected();
    }
    TLineReader lines(aFile);
    std::string_view line;
    if (!lines.Next(line)) {
      aObserver.Report("Empty file detected!", umtError);
      return rejected();
    }
    // A copy, since the text is lowered below. Trimming comes first, so only spaces within the
    // header count against it.
    std::string header(TrimView(line));
    if (header.find(' ') != std::string::npos) {
      aObserver.Report("Header is invalid because it contains spaces!", umtError);
      return rejected();
    }
    if (header.find(';') != std::string::npos) {
      aObserver.Report("Semicolons detected in header instead of commas!", umtError);
      return rejected();
    }
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(header.begin(), header.end(), header.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (header != HeaderText()) {
      aObserver.Report("Invalid header detected!", umtError);
      return rejected();
    }
    std::vector<std::string> fields;
    std::string fault;
    while (lines.Next(line) && !TrimView(line).empty()) {
      if (!SplitCsvLine(line, fields, fault)) {
        aObserver.Report("Double begin quote detected without matching end quote!", umtError);
        break;
      }
      if (fields.size() != kFields) {
        aObserver.Report("Line " + std::to_string(lines.LineNumber()) + " of file " + name +
                             " has " + std::to_string(fields.size()) + " fields, 12 expected!",
                         umtError);
        break;
      }
      // A date of eight characters whose year, month or day is no number ends the scan with the
      // conversion's error and keeps what was found; any other bad date rejects the file.
      const std::string& date = fields[zfDate];
      int year = 0, dekad = 0;
      // Holds the first part that fails: "2010a121" is cut into "2010", "a1" and "21", and the
      // message names 'a1'.
      std::string notNumber;
      if (date.size() == 8)
        for (const auto& [from, length] : {std::pair<size_t, size_t>{0, 4}, {4, 2}, {6, 2}})
          if (int part = 0; notNumber.empty() && !ParseInt(std::string_view(date).substr(from, length), part))
            notNumber = date.substr(from, length);
      if (!notNumber.empty()) {
        aObserver.Report("'" + notNumber + "' is not a valid integer value", umtError);
        break;
      }
      if (!ParseDekadDate(date, year, dekad)) {
        aObserver.Report("Invalid date detected!", umtError);
        return rejected();
      }
      struct TKind { TZeltaField Id, Name; const char* What; std::vector<std::string>* List; };
      const TKind kinds[] = {{zfVariableId, zfVariableName, "variable", &scan.Variables},
                             {zfSensorId, zfSensorName, "sensor", &scan.Sensors},
                             {zfClassId, zfClassName, "land cover", &scan.LandCovers}};
      // After the first mismatch the other kinds are not noted, so a line gives one message at
      // most. If id 1 came first as "A", a later line with 1 as "B" is skipped and the scan goes
      // on.
      bool consistent = true;
      for (const auto& k : kinds)
        if (consistent && !NoteEntry(*k.List, fields[k.Id], fields[k.Name])) {
          aObserver.Report(std::string("Inconsistent key-value combination detected for ") + k.What +
                               " \"" + fields[k.Name] + "\". Line ignored",
                           umtInfo);
          consistent = false;
        }
      if (!consistent) continue;
      TSensorVarLccComb comb;
      // Pairs each target with the field at the same place in idFields; the two arrays must keep
      // the same order.
      int* ids[] = {&comb.SensorNo, &comb.VarNo, &comb.LccNo};
      const TZeltaField idFields[] = {zfSensorId, zfVariableId, zfClassId};
      bool numbers = true;
      for (int k = 0; k < 3 && numbers; ++k)
        if (!ParseInt(fields[idFields[k]], *ids[k])) {
          aObserver.Report("'" + fields[idFields[k]] + "' is not a valid integer value", umtError);
          numbers = false;
        }
      if (!numbers) break;
      if (std::find(scan.Combinations.begin(), scan.Combinations.end(), comb) == scan.Combinations.end())
        scan.Combinations.push_back(comb);
    }
  } catch (const std::exception& e) {
    aObserver.Report(e.what(), umtError);
  }
  // Also catches a file with a good header and no usable line, and a scan that broke off before
  // its first combination.
  if (scan.Combinations.empty()) return rejected();
  return scan;
}

// Each id is taken once, at its first match: from sensor/variable pairs 1/10, 2/11, 1/10, sensor 1
// gives just 10. An unknown sensor gives an empty list.
std::vector<int> VariablesOfSensor(const TSensorVarLccCombs& aCombinations, int aSensorNo) {
  std::vector<int> result;
  for (const auto& c : aCombinations)
    if (c.SensorNo == aSensorNo && std::find(result.begin(), result.end(), c.VarNo) == result.end())
      result.push_back(c.VarNo);
  return result;
}

// The sensor plays no part here, so classes that occur with the variable under different sensors
// are merged.
std::vector<int> LandCoversOfVariable(const TSensorVarLccCombs& aCombinations, int aVarNo) {
  std::vector<int> result;
  for (const auto& c : aCombinations)
    if (c.VarNo == aVarNo && std::find(result.begin(), result.end(), c.LccNo) == result.end())
      result.push_back(c.LccNo);
  return result;
}
