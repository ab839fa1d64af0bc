#include "datamgmt/UValueFileImport.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "datamgmt/UIndicatorValueWriter.h"
#include "framework/UCalendar.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/UTextUtilities.h"

// --- reading ----------------------------------------------------------------------------------

TValueFileReader::TValueFileReader(const std::filesystem::path& aFile) : FLines(aFile) {}

bool TValueFileReader::Next(TImportedValue& aValue) {
  if (!FHeaderRead) {
    FHeaderRead = true;
    ReadHeader();
  }
  std::string_view line;
  std::string fault;
  while (FLines.Next(line)) {
    const long long number = FLines.LineNumber();
    if (TrimView(line).empty()) {
      if (FBlankLine == 0 && !FBlankReported && !SkipsBlankLines()) FBlankLine = number;
      continue;
    }
    if (FBlankLine != 0) {
      AddFault(FBlankLine, "empty line before the end of the file");
      FBlankLine = 0;
      FBlankReported = true;  // once a file
    }
    std::string why;
    if (!IsReadableText(line, why)) {
      AddFault(number, "the line cannot be read: " + why);
      continue;
    }
    fault.clear();
    switch (ParseLine(line, aValue, fault)) {
      case TLineKind::Value:
        aValue.Line = number;
        return true;
      case TLineKind::Other:
        break;
      case TLineKind::Fault:
        AddFault(number, fault);
        break;
    }
  }
  return false;
}

bool ParseInt(std::string_view aText, int& aValue) {
  long long v = 0;
  if (!TryStrToIntFixed(aText, v) || v < INT32_MIN || v > INT32_MAX) return false;
  aValue = static_cast<int>(v);
  return true;
}

bool ParseDouble(std::string_view aText, double& aValue) { return TryStrToFloatFixed(aText, aValue); }

namespace {

enum class TDateCheck { Ok, NoDate, OutOfYears };

TDateCheck CheckDekadDate(std::string_view aText, int& aYear, int& aDekad) {
  aText = TrimView(aText);
  if (aText.size() != 8) return TDateCheck::NoDate;
  for (char c : aText)
    if (c < '0' || c > '9') return TDateCheck::NoDate;
  auto number = [&](size_t aFrom, size_t aLength) {
    int v = 0;
    for (size_t i = aFrom; i < aFrom + aLength; ++i) v = v * 10 + (aText[i] - '0');
    return v;
  };
  const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return TDateCheck::NoDate;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return TDateCheck::NoDate;
  // Years the rest of the program cannot use (a year 0 from a broken export) are refused here,
  // before they are stored.
  if (year < kFirstSaneYear || year > kLastSaneYear) return TDateCheck::OutOfYears;
  aYear = year;
  aDekad = DateToDekad(std::string(aText));
  return TDateCheck::Ok;
}

}  // namespace

bool ParseDekadDate(std::string_view aText, int& aYear, int& aDekad) {
  return CheckDekadDate(aText, aYear, aDekad) == TDateCheck::Ok;
}

std::string DekadDateFault(std::string_view aText) {
  int year = 0, dekad = 0;
  const std::string quoted = "date \"" + std::string(aText) + "\"";
  switch (CheckDekadDate(aText, year, dekad)) {
    case TDateCheck::Ok: return "";
    case TDateCheck::OutOfYears:
      return quoted + " lies outside the years " + std::to_string(kFirstSaneYear) + " to " +
             std::to_string(kLastSaneYear);
    case TDateCheck::NoDate: break;
  }
  return quoted + " is not a date of the form yyyymmdd";
}

// --- importing one file -----------------------------------------------------------------------

namespace {

// Region, dekad and year in one number that sorts as the tables' keys do.
std::uint64_t KeyOf(const TImportedValue& aValue) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(aValue.NutsCode) ^ 0x80000000u) << 32) |
         (static_cast<std::uint64_t>(aValue.Decade & 0xFF) << 24) |
         (static_cast<std::uint64_t>(aValue.Year) & 0xFFFFFFu);
}

void FromKey(std::uint64_t aKey, TIndicatorValue& aRecord) {
  aRecord.SetNutsCode(static_cast<int>(static_cast<std::uint32_t>(aKey >> 32) ^ 0x80000000u));
  aRecord.SetDecade(static_cast<int>((aKey >> 24) & 0xFF));
  aRecord.SetYear(static_cast<int>(aKey & 0xFFFFFFu));
}

// Values are written in batches sorted by key: a file in date order would otherwise reach the
// tables' key index at as many places as it has regions and dekads, which costs the database
// several times the work. Keys are unique after the first pass, so the order changes nothing else.
constexpr size_t kWriteBatch = 1 << 18;

struct TKeyedValue {
  std::uint64_t Key;
  double Value;
  bool operator<(const TKeyedValue& o) const { return Key < o.Key; }
};

struct TKeyLine {
  std::uint64_t Key;
  long long Line;
  bool operator<(const TKeyLine& o) const { return Key != o.Key ? Key < o.Key : Line < o.Line; }
};

// The keys met so far: per region, one word of dekad bits for each year an import accepts, so
// the set grows with the regions of a file and not with its lines. A key outside those years (no
// reader passes one) is held apart.
class TSeenKeys {
 public:
  // Adds the value's key; false when it was there already.
  bool Insert(const TImportedValue& aValue) {
    if (aValue.Year < kFirstSaneYear || aValue.Year > kLastSaneYear || aValue.Decade < 1 || aValue.Decade > 36)
      return FOthers.insert(KeyOf(aValue)).second;
    auto [at, added] = FRegions.try_emplace(aValue.NutsCode, FWords.size());
    if (added) FWords.resize(FWords.size() + kYears, 0);
    std::uint64_t& word = FWords[at->second + static_cast<size_t>(aValue.Year - kFirstSaneYear)];
    const std::uint64_t bit = std::uint64_t{1} << aValue.Decade;
    if (word & bit) return false;
    word |= bit;
    return true;
  }

 private:
  static constexpr size_t kYears = kLastSaneYear - kFirstSaneYear + 1;
  std::unordered_map<int, size_t> FRegions;  // the first word of each region
  std::vector<std::uint64_t> FWords;
  std::unordered_set<std::uint64_t> FOthers;
};

// Reports progress after every thousand lines and at the end of a pass.
class TProgressCounter {
 public:
  TProgressCounter(TImportObserver& aObserver, std::string aFile, bool aWriting)
      : FObserver(aObserver), FProgress{std::move(aFile), aWriting, 0, false} {
    FObserver.Progress(FProgress);
  }
  void At(long long aLines) {
    if (aLines / 1000 == FProgress.Lines / 1000) return;
    FProgress.Lines = aLines;
    FObserver.Progress(FProgress);
  }
  void Finish(long long aLines) {
    FProgress.Lines = aLines;
    FProgress.Finished = true;
    FObserver.Progress(FProgress);
  }

 private:
  TImportObserver& FObserver;
  TImportProgress FProgress;
};

void ReportFaults(const std::string& aFile, const std::vector<TLineFault>& aFaults,
                  TImportObserver& aObserver) {
  const int shown = std::min<int>(kMaxFaultsReported, static_cast<int>(aFaults.size()));
  for (int i = 0; i < shown; ++i)
    aObserver.Report("File " + aFile + ", line " + std::to_string(aFaults[i].Line) + ": " +
                         aFaults[i].Text,
                     umtError);
  if (static_cast<int>(aFaults.size()) > shown)
    aObserver.Report("File " + aFile + ": " + std::to_string(aFaults.size() - shown) +
                         " more faulty lines",
                     umtError);
}

std::string NothingStored(const std::string& aFile) {
  return "Nothing of file " + aFile + " was stored.";
}

// Whether a database error means that the database could not be written: its disk is full or
// failing (the texts of SQLite, Firebird and the ODBC drivers).
bool IsWriteFailure(std::string aMessage) {
  std::transform(aMessage.begin(), aMessage.end(), aMessage.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* sign : {"disk is full", "disk full", "database is full", "no space left", "i/o error"})
    if (aMessage.find(sign) != std::string::npos) return true;
  return false;
}

}  // namespace

TFileOutcome ImportValueFile(const std::filesystem::path& aFile,
                             const std::function<std::unique_ptr<TValueFileReader>()>& aOpen,
                             const TImportTarget& aTarget, const std::unordered_set<int>& aRegions,
                             TImportObserver& aObserver, std::vector<int>* aUnknownRegions) {
  const std::string name = aFile.filename().string();
  TFileOutcome outcome;
  std::vector<long long> superseded;  // lines whose value a later line of the same key replaces
  std::uint64_t checked = 0;           // the fingerprint of the file as the first pass read it
  const auto unchanged = [&](const TValueFileReader& aReader) {
    if (!aReader.Faults().empty() || aReader.Fingerprint() != checked)
      throw std::runtime_error("the file changed while it was imported");
  };
  try {
    // First pass: every line checked, and the keys met twice noted. Only those keys are held, so
    // the memory does not grow with the file.
    std::unordered_set<std::uint64_t> repeatedKeys;
    std::unordered_set<int> unknown;
    {
      auto reader = aOpen();
      TProgressCounter progress(aObserver, name, false);
      TSeenKeys seen;
      TImportedValue value;
      while (reader->Next(value)) {
        progress.At(reader->LinesRead());
        if (!aRegions.contains(value.NutsCode)) {
          if (aUnknownRegions != nullptr && unknown.insert(value.NutsCode).second)
            aUnknownRegions->push_back(value.NutsCode);
          continue;
        }
        if (!seen.Insert(value)) repeatedKeys.insert(KeyOf(value));
      }
      progress.Finish(reader->LinesRead());
      if (!reader->Faults().empty()) {
        ReportFaults(name, reader->Faults(), aObserver);
        aObserver.Report(NothingStored(name), umtError);
        return outcome;
      }
      checked = reader->Fingerprint();
    }
    // The lines of the repeated keys, from one more reading (none when no key repeats).
    std::vector<TKeyLine> keys;
    if (!repeatedKeys.empty()) {
      auto reader = aOpen();
      TImportedValue value;
      while (reader->Next(value)) {
        if (!aRegions.contains(value.NutsCode)) continue;
        const std::uint64_t key = KeyOf(value);
        if (repeatedKeys.contains(key)) keys.push_back({key, value.Line});
      }
      unchanged(*reader);
    }
    std::sort(keys.begin(), keys.end());
    int repeats = 0;
    // One run of equal keys at a time, its last line found once: every earlier line of the run
    // is superseded by it.
    for (size_t first = 0; first < keys.size();) {
      size_t last = first;
      while (last + 1 < keys.size() && keys[last + 1].Key == keys[first].Key) ++last;
      for (size_t i = first; i < last; ++i) {
        superseded.push_back(keys[i].Line);
        if (++repeats <= kMaxFaultsReported)
          aObserver.Report("File " + name + ", line " + std::to_string(keys[i].Line) +
                               ": the same region, year and dekad as line " +
                               std::to_string(keys[last].Line) + "; only line " +
                               std::to_string(keys[last].Line) + " is written",
                           umtWarning);
      }
      first = last + 1;
    }
    if (repeats > kMaxFaultsReported)
      aObserver.Report("File " + name + ": " + std::to_string(repeats - kMaxFaultsReported) +
                           " more lines repeat a region, year and dekad",
                       umtWarning);
    keys.clear();
    keys.shrink_to_fit();
    std::sort(superseded.begin(), superseded.end());
  } catch (const std::exception& e) {
    aObserver.Report("File " + name + ": " + e.what(), umtError);
    aObserver.Report(NothingStored(name), umtError);
    return outcome;
  }

  // Second pass: the values written in one transaction.
  TIndicatorValueWriter writer(*aTarget.Broker, aTarget.Table, aTarget.Overwrite, aTarget.StoredCode);
  try {
    auto reader = aOpen();
    TProgressCounter progress(aObserver, name, true);
    writer.Begin();
    TIndicatorValue record;
    record.SetStatCropNo(aTarget.CropNo);
    record.SetIndicatorCode(aTarget.IndicatorCode);
    record.SetIncluded(0);
    std::vector<TKeyedValue> batch;
    batch.reserve(kWriteBatch);
    auto flush = [&] {
      std::sort(batch.begin(), batch.end());
      for (const auto& v : batch) {
        FromKey(v.Key, record);
        record.SetIndicatorValue(v.Value);
        if (aTarget.ListValues) aObserver.Report(record.ToString(), umtInfo);
        writer.Write(record, IsMissingValue(v.Value, aTarget.MissingCode));
      }
      batch.clear();
    };
    size_t next = 0;
    TImportedValue value;
    while (reader->Next(value)) {
      progress.At(reader->LinesRead());
      if (!aRegions.contains(value.NutsCode)) continue;
      while (next < superseded.size() && superseded[next] < value.Line) ++next;
      if (next < superseded.size() && superseded[next] == value.Line) continue;
      batch.push_back({KeyOf(value), value.Value});
      if (batch.size() == kWriteBatch) flush();
    }
    flush();
    // Checked before the commit: a file changed between the passes stores nothing.
    unchanged(*reader);
    progress.Finish(reader->LinesRead());
    outcome.Inserted = writer.Inserted();
    outcome.Deleted = writer.Deleted();
    outcome.Withdrawn = writer.Withdrawn();
    writer.Commit();
    outcome.Stored = true;
  } catch (const std::exception& e) {
    try {
      writer.Rollback();
    } catch (const std::exception& r) {
      aObserver.Report("File " + name + ": " + r.what(), umtError);
    }
    if (IsWriteFailure(e.what())) {
      const std::string database = aTarget.Broker->GetDataSourceName();
      aObserver.Report("File " + name + " was not stored, because the database " +
                           (database.empty() ? std::string() : database + " ") +
                           "could not be written (disk full or I/O error).",
                       umtError);
      aObserver.Report(std::string("The database reported: ") + e.what(), umtInfo);
    } else {
      aObserver.Report("File " + name + ": " + e.what(), umtError);
      aObserver.Report(NothingStored(name), umtError);
    }
    outcome = TFileOutcome{};
  }
  return outcome;
}
