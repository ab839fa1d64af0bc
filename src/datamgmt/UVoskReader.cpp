/*
 * Turns comma-separated lines into region, date and value records, and finds which files of a
 * folder to read and which land-cover classes they hold. The reader class supplies only the
 * parsing of one line; its base class drives the loop, skips lines of other classes and collects
 * the faults. FilesByMask underlies the listing, the input selection and the class scan, so these
 * three share its mask rules and its refusal of "*.*", which InputFiles handles itself before
 * calling it. The splitter is shared by the reader and the string-list variant, but the reader
 * keeps views into the line instead of copies.
 */
#include "datamgmt/UVoskReader.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "datamgmt/ULineReader.h"
#include "framework/UUserMessage.h"
#include "framework/UTextUtilities.h"

namespace fs = std::filesystem;

// The views point into the text behind aLine, so they must not be used once that buffer is changed
// or released.
void SplitCommaFields(std::string_view aLine, std::vector<std::string_view>& aFields) {
  aFields.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = aLine.find(',', start);
    if (comma == std::string_view::npos) break;
    aFields.push_back(aLine.substr(start, comma - start));
    start = comma + 1;
  }
  const std::string_view last = aLine.substr(std::min(start, aLine.size()));
  // Empty fields between commas count, a blank tail does not: "1,,2" gives three fields, while
  // "1,2," gives two.
  if (!TrimView(last).empty()) aFields.push_back(last);
}

std::unique_ptr<TStringList> SplitCommaLine(const std::string& aLine) {
  std::vector<std::string_view> fields;
  SplitCommaFields(aLine, fields);
  auto result = std::make_unique<TStringList>();
  for (const auto f : fields) result->Add(std::string(f));
  return result;
}

// Field 1, the land-cover class, is not looked at, so a caller that wants one class has to select
// the lines itself.
std::unique_ptr<TIndicatorValue> VoskLineToValue(const TStringList& aFields) {
  if (aFields.Count() < 11)
    throw std::runtime_error("A line of " + std::to_string(aFields.Count()) +
                             " fields; at least 11 are needed");
  int region = 0, year = 0, dekad = 0;
  double value = 0;
  if (!ParseInt(aFields[0], region))
    throw std::runtime_error("'" + aFields[0] + "' is not a valid integer value");
  if (!ParseDekadDate(aFields[7], year, dekad))
    throw std::runtime_error("'" + aFields[7] + "' is not a valid date");
  if (!ParseDouble(aFields[10], value))
    throw std::runtime_error("'" + aFields[10] + "' is not a valid floating point value");
  auto result = std::make_unique<TIndicatorValue>();
  result->SetNutsCode(region);
  result->SetYear(year);
  result->SetDecade(dekad);
  result->SetIndicatorValue(value);
  return result;
}

// --- folders ------------------------------------------------------------------------------------

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Compares one character per call and recurses on the rest; an exhausted mask matches only an
// exhausted name.
bool Match(std::string_view aName, std::string_view aMask) {
  if (aMask.empty()) return aName.empty();
  if (aMask[0] == '*') {
    // The star is tried against every length, zero included, so "*.csv" matches both ".csv" and
    // "a.CSV"; for the latter k = 1 leaves ".CSV" to compare with ".csv".
    for (size_t k = 0; k <= aName.size(); ++k)
      if (Match(aName.substr(k), aMask.substr(1))) return true;
    return false;
  }
  if (aName.empty()) return false;
  if (aMask[0] != '?' && Lower(aMask[0]) != Lower(aName[0])) return false;
  return Match(aName.substr(1), aMask.substr(1));
}

std::string LowerText(std::string aText) {
  std::transform(aText.begin(), aText.end(), aText.begin(), Lower);
  return aText;
}

// Directory iteration has no defined order, so sorting keeps the order of files the same from run
// to run. The comparison is by bytes: "B.csv" comes before "a.csv".
std::vector<std::string> SortedNames(std::vector<std::string> aNames) {
  std::sort(aNames.begin(), aNames.end());
  return aNames;
}

}  // namespace

bool MatchesMask(const std::string& aName, const std::string& aMask) { return Match(aName, aMask); }

std::vector<std::string> FilesByMask(const fs::path& aFolder, const std::string& aMask,
                                     std::vector<TPassedOverEntry>* aPassedOver) {
  if (aMask == "*.*") throw std::runtime_error("Invalid extension given");
  std::error_code ec;
  if (!fs::is_directory(aFolder, ec)) throw std::runtime_error("Indicated folder does not exist");
  std::vector<std::string> names;
  std::vector<TPassedOverEntry> passedOver;
  for (const auto& entry : fs::directory_iterator(aFolder)) {
    const std::string name = entry.path().filename().string();
    if (name.find('.') == std::string::npos || !MatchesMask(name, aMask)) continue;
    // The status is that of a link's target. A missing target can show as an error code or as the
    // type not_found, hence both are tested before other errors.
    const fs::file_status status = entry.status(ec);
    if (ec == std::errc::no_such_file_or_directory || (!ec && status.type() == fs::file_type::not_found))
      passedOver.push_back({name, "it is a symbolic link to nothing"});
    else if (ec)
      passedOver.push_back({name, ec.message()});
    else if (status.type() != fs::file_type::directory)
      names.push_back(name);
  }
  // The caller's list is replaced, not appended to, and stays untouched when the listing raises.
  if (aPassedOver != nullptr) {
    std::sort(passedOver.begin(), passedOver.end(),
              [](const TPassedOverEntry& a, const TPassedOverEntry& b) { return a.Name < b.Name; });
    *aPassedOver = std::move(passedOver);
  }
  return SortedNames(std::move(names));
}

std::string PassedOverText(const TPassedOverEntry& aEntry) {
  return "File " + aEntry.Name + " is passed over: " + aEntry.Reason;
}

std::string ListFilesByMask(const std::string& aFolder, const std::string& aMask) {
  if (aMask == "*.*") throw std::runtime_error("Invalid extension given");
  std::error_code ec;
  if (!fs::is_directory(aFolder, ec)) throw std::runtime_error("Indicated folder does not exist");
  std::vector<std::string> names;
  // FilesByMask repeats the two checks above; they stand outside the try so that they reach the
  // caller as exceptions instead of ending as a message and an empty text.
  try {
    names = FilesByMask(aFolder, aMask);
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
    return "";
  }
  std::string result;
  for (const auto& name : names) result += (result.empty() ? "" : ",") + name;
  return result;
}

std::vector<std::string> ExtensionMasks(const fs::path& aFolder) {
  std::vector<std::string> masks;
  std::set<std::string> seen;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(aFolder)) names.push_back(entry.path().filename().string());
  // Sorted first so that the spelling kept does not depend on the directory order: "a.CSV" and
  // "b.csv" give the single mask "*.CSV".
  for (const auto& name : SortedNames(names)) {
    if (name.empty() || name[0] == '.') continue;
    const std::string ext = fs::path(name).extension().string();
    if (ext.empty() || ext == ".") continue;
    if (seen.insert(LowerText(ext)).second) masks.push_back("*" + ext);
  }
  std::sort(masks.begin(), masks.end(),
            [](const std::string& a, const std::string& b) { return LowerText(a) < LowerText(b); });
  // Added after the sort, so it stays last whatever the extensions are.
  masks.push_back("*.*");
  return masks;
}

std::vector<std::string> InputFiles(const fs::path& aFolder, const std::string& aMask) {
  if (aMask != "*.*") return FilesByMask(aFolder, aMask);
  std::vector<std::string> names;
  std::error_code ec;
  // An entry whose type cannot be determined counts as a file here, and names without a '.' are
  // taken too, unlike in FilesByMask.
  for (const auto& entry : fs::directory_iterator(aFolder))
    if (!entry.is_directory(ec)) names.push_back(entry.path().filename().string());
  return SortedNames(std::move(names));
}

std::vector<int> ScanVoskLandCovers(const fs::path& aFolder, const std::string& aMask,
                                    TImportObserver& aObserver) {
  std::set<int> classes;
  std::vector<TPassedOverEntry> passedOver;
  const std::vector<std::string> files = FilesByMask(aFolder, aMask, &passedOver);
  for (const auto& entry : passedOver) aObserver.Report(PassedOverText(entry), umtWarning);
  for (const auto& name : files) {
    // One try per file: a bad class ends only that file, and the classes it gave before that line
    // stay in the result.
    try {
      TLineReader lines(aFolder / name);
      std::string_view line;
      while (lines.Next(line)) {
        const size_t first = line.find(',');
        if (first == std::string_view::npos) continue;
        const size_t second = line.find(',', first + 1);
        if (second == std::string_view::npos) continue;
        // For "101,3,x" the commas are at 3 and 5, so one character from position 4 is taken: "3".
        const std::string_view text = line.substr(first + 1, second - first - 1);
        int lcc = 0;
        if (!ParseInt(text, lcc))
          throw std::runtime_error("'" + std::string(text) + "' is not a valid integer value");
        classes.insert(lcc);
      }
    } catch (const std::exception& e) {
      aObserver.Report(e.what(), umtError);
    }
  }
  return {classes.begin(), classes.end()};
}

// --- the reader -----------------------------------------------------------------------------

TVoskReader::TVoskReader(const fs::path& aFile, int aLandCoverNo)
    : TValueFileReader(aFile), FLandCoverNo(aLandCoverNo) {}

TValueFileReader::TLineKind TVoskReader::ParseLine(std::string_view aLine, TImportedValue& aValue,
                                                   std::string& aFault) {
  SplitCommaFields(aLine, FFields);
  // The highest index used is 10. A line whose eleventh field is last and blank counts ten fields,
  // so it is reported here and not as a bad value.
  if (FFields.size() < 11) {
    aFault = "it has " + std::to_string(FFields.size()) + " fields, at least 11 expected";
    return TLineKind::Fault;
  }
  int lcc = 0;
  if (!ParseInt(FFields[0], aValue.NutsCode)) {
    aFault = "region \"" + std::string(FFields[0]) + "\" is not a whole number";
    return TLineKind::Fault;
  }
  if (!ParseInt(FFields[1], lcc)) {
    aFault = "land-cover class \"" + std::string(FFields[1]) + "\" is not a whole number";
    return TLineKind::Fault;
  }
  // Tested before date and value, so a malformed date on a line of another class is no fault. The
  // region is already in aValue by then, which does no harm because Next returns only after a
  // Value line.
  if (lcc != FLandCoverNo) return TLineKind::Other;
  if (!ParseDekadDate(FFields[7], aValue.Year, aValue.Decade)) {
    aFault = DekadDateFault(FFields[7]);
    return TLineKind::Fault;
  }
  if (!ParseDouble(FFields[10], aValue.Value)) {
    aFault = "value \"" + std::string(FFields[10]) + "\" is not a number";
    return TLineKind::Fault;
  }
  return TLineKind::Value;
}
