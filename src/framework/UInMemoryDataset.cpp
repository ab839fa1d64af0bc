/*
 * Keeps a table as a vector of rows, with one cursor and one state that all its fields read and
 * write through. Defining the structure rebuilds the fields and opens the table empty; Append or
 * Edit then makes the current row writable, TField::SetValue converts a value into it, and Post,
 * or a move that posts by itself, ends the change. Navigation passes over rows that the filter
 * rejects. Loading a file takes the structure from the INI settings, maps the header to fields and
 * sends each line through the same Append, SetValue and Post. FRows and FRowLines must change
 * together, index for index.
 */
#include "framework/UInMemoryDataset.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/UIniObject.h"
#include "framework/UTextUtilities.h"

namespace {

constexpr int kDefaultSize = 50;        // no sizes given, or an unreadable size in a line
constexpr int kUnreadableSize = 110;    // an entry of FieldSizes that is no integer

// Indexed by the numeric value of TFieldType, so order and count must follow the enum.
constexpr std::array<const char*, 24> kTypeNames = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency",
    "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob",
    "ftMemo", "ftGraphic", "ftFmtMemo", "ftFixedChar", "ftWideString", "ftLargeint", "ftTimeStamp",
    "ftWideMemo"};

// Binary types count as text here, so their values are held as strings. Date and time types belong
// to none of the three groups and are stored unconverted.
bool IsText(TFieldType t) {
  return t == ftString || t == ftMemo || t == ftFmtMemo || t == ftFixedChar || t == ftWideString ||
         t == ftWideMemo || t == ftBlob || t == ftGraphic || t == ftBytes || t == ftVarBytes;
}
bool IsWhole(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint ||
         t == ftBoolean;
}
bool IsReal(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD; }

// The position of the first NUL byte of aText or of the first byte that does not belong to a
// well-formed UTF-8 character (overlong forms, surrogates and code points above U+10FFFF
// included), or npos.
std::size_t FirstRefusedByte(std::string_view aText) {
  // Plain char may be signed; without the cast, bytes from 0x80 up could compare as negative and
  // miss every range below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(aText[i]); };
  std::size_t i = 0;
  while (i < aText.size()) {
    const unsigned char lead = byte(i);
    int length = 0;
    // Only the second byte's range depends on the lead: E0 80 would start an overlong form, ED A0
    // a surrogate, F0 80 an overlong form again, and F4 90 a code point above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead == 0) return i;
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    for (int k = 1; k < length; ++k) {
      // A character cut off by the end of the text is reported at its lead byte, as is one with a
      // wrong later byte.
      if (i + k >= aText.size()) return i;
      const unsigned char next = byte(i + k);
      if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return i;
    }
    i += static_cast<std::size_t>(length);
  }
  return std::string_view::npos;
}

// At most aCount UTF-8 characters of aText (no character is cut in two).
std::string FirstCharacters(const std::string& aText, int aCount) {
  int seen = 0;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    if ((static_cast<unsigned char>(aText[i]) & 0xC0) == 0x80) continue;  // continuation byte
    // Only lead bytes are counted, so the cut falls just before character aCount + 1: "äbc" with a
    // count of 2 returns three bytes, "äb".
    if (seen++ == aCount) return aText.substr(0, i);
  }
  return aText;
}

std::string Quoted(const std::string& aValue) {
  std::string text = "\"";
  for (char c : aValue) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + "\"";
}

// A word of a written line back to its value: doubled quotes stand for one.
std::string Unquoted(std::string aWord) {
  // Searching on from p + 1 steps past the quote that was kept, so four quotes in a row become two
  // and not one.
  for (std::size_t p = aWord.find("\"\""); p != std::string::npos; p = aWord.find("\"\"", p + 1))
    aWord.erase(p, 1);
  return aWord;
}

std::string FixedThreeDecimals(double aValue) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::fixed, 3);
  return std::string(buffer, result.ptr);
}

bool StartsWithNoCase(std::string_view aText, std::size_t aAt, std::string_view aWord) {
  // Must come before substr, which throws when aAt lies beyond the end of the text.
  if (aText.size() < aAt + aWord.size()) return false;
  return SameText(aText.substr(aAt, aWord.size()), aWord);
}

// "Line <n> of file <name>" (or "of the list" without a name): where a fault of a line lies.
std::string LineOf(int aLine, const std::string& aSourceName) {
  return "Line " + std::to_string(aLine) + " of " +
         (aSourceName.empty() ? std::string("the list") : "file " + aSourceName);
}

// A word of a line as the value of a field of type aType. Text stays as it is; numbers are read
// with '.' and may stand between blanks, an empty word counting 0. With aStrict an ftInteger holds
// 32 bits and an unreadable number gives false; else it is 0. Null for the types not converted.
bool FromWord(TFieldType aType, const std::string& aWord, bool aStrict, TFieldValue& aValue) {
  // Starts as null, so a type outside the three groups, such as ftDate, returns true with a null
  // value and the caller leaves the field unset.
  aValue = TFieldValue{};
  const bool empty = Trim(aWord).empty();
  if (IsText(aType)) {
    aValue = aWord;
  } else if (IsWhole(aType)) {
    long long value = 0;  // left so by a word that does not read
    // Strict reading refuses only a word with something in it; a blank one still counts as 0.
    if (!TryStrToIntFixed(aWord, value) && aStrict && !empty) return false;
    // 3000000000 fits a long long but not an ftInteger. The other whole types get no range check
    // here.
    if (aStrict && aType == ftInteger && (value < INT_MIN || value > INT_MAX)) return false;
    aValue = value;
  } else if (IsReal(aType)) {
    double value = 0;  // left so by a word that does not read
    if (!TryStrToFloatFixed(aWord, value) && aStrict && !empty) return false;
    aValue = value;
  }
  return true;
}

}  // namespace

std::string FieldTypeName(TFieldType aType) {
  const auto i = static_cast<std::size_t>(aType);
  // The cast to an unsigned type makes a negative value huge, so one comparison guards both ends
  // of the table.
  return i < kTypeNames.size() ? kTypeNames[i] : "ftUnknown";
}

TFieldType FieldTypeFromName(std::string_view aName) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i)
    if (SameText(kTypeNames[i], aName)) return static_cast<TFieldType>(i);
  throw EInMemoryDatasetError("Unknown field type: " + std::string(aName));
}

// --- TField ---------------------------------------------------------------------------------

TFieldValue TField::Value() const {
  const TFieldValue* value = FTable.CurrentValue(FIndex);
  return value ? *value : TFieldValue{};
}

bool TField::IsNull() const { return ::IsNull(Value()); }

// The right side is evaluated first: a value that does not convert raises EConvertError before the
// table's state is looked at, and the row keeps its old value.
void TField::SetValue(const TFieldValue& aValue) { FTable.WritableValue(FIndex) = Converted(aValue); }

TFieldValue TField::Converted(const TFieldValue& aValue) const {
  // Null goes in as it is, so a field of any type can be cleared.
  if (::IsNull(aValue)) return aValue;
  const TFieldType type = FDef.DataType;
  if (IsWhole(type)) {
    if (const auto* whole = std::get_if<long long>(&aValue)) return *whole;
    if (const auto* real = std::get_if<double>(&aValue)) {
      // Checked first because casting NaN or an infinity to an integer is undefined.
      if (!std::isfinite(*real)) throw EConvertError("Invalid floating point value for an integer field");
      // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
      return static_cast<long long>(std::nearbyint(*real));
    }
    if (const auto* text = std::get_if<std::string>(&aValue)) {
      long long value = 0;
      // Stricter than AsInteger, which answers 0 for text it cannot read.
      if (!TryStrToIntFixed(*text, value)) throw EConvertError("'" + *text + "' is not a valid integer value");
      return value;
    }
    throw EConvertError("Cannot assign a time stamp to an integer field");
  }
  if (IsReal(type)) {
    if (const auto* whole = std::get_if<long long>(&aValue)) return static_cast<double>(*whole);
    if (const auto* real = std::get_if<double>(&aValue)) return *real;
    if (const auto* text = std::get_if<std::string>(&aValue)) {
      double value = 0;
      if (!TryStrToFloatFixed(*text, value))
        throw EConvertError("'" + *text + "' is not a valid floating point value");
      return value;
    }
    throw EConvertError("Cannot assign a time stamp to a float field");
  }
  if (IsText(type)) {
    std::string text = FieldValueToStr(aValue);
    // Size counts characters, not bytes: with Size 3, "abcd" is stored as "abc". Only ftMemo and
    // ftBlob keep their full length whatever Size says.
    return FDef.Size > 0 && type != ftMemo && type != ftBlob ? FirstCharacters(text, FDef.Size) : text;
  }
  return aValue;
}

std::string TField::AsString() const { return FieldValueToStr(Value()); }

int TInMemoryDataset::SourceLine() const {
  if (!FActive || FCursor < 0 || FCursor >= static_cast<int>(FRowLines.size())) return 0;
  return FRowLines[static_cast<std::size_t>(FCursor)];
}

long long TField::AsInteger() const {
  // Kept in a local variable because the get_if pointers below point into it.
  const TFieldValue value = Value();
  if (const auto* whole = std::get_if<long long>(&value)) return *whole;
  if (const auto* real = std::get_if<double>(&value)) return static_cast<long long>(std::nearbyint(*real));
  long long result = 0;
  // The outcome of the conversion is ignored on purpose of the default: null, time stamps and
  // unreadable text all leave result at 0.
  if (const auto* text = std::get_if<std::string>(&value)) TryStrToIntFixed(*text, result);
  return result;
}

double TField::AsFloat() const {
  const TFieldValue value = Value();
  if (const auto* whole = std::get_if<long long>(&value)) return static_cast<double>(*whole);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  double result = 0;
  if (const auto* text = std::get_if<std::string>(&value)) TryStrToFloatFixed(*text, result);
  return result;
}

// --- structure ------------------------------------------------------------------------------

TInMemoryDataset::TInMemoryDataset(TObject*) {}
TInMemoryDataset::~TInMemoryDataset() = default;

std::vector<std::string> TInMemoryDataset::StrToStringArray(const std::string& S) {
  TStringList list;
  list.SetCommaText(S);
  return list.ToVector();
}

std::vector<int> TInMemoryDataset::ParseFieldSizes(const std::string& aFieldSizes) {
  std::vector<int> sizes;
  for (const std::string& entry : StrToStringArray(aFieldSizes)) {
    long long size = 0;
    // An integer beyond the range of int counts as unreadable too, so "3000000000" gives 110.
    const bool readable = TryStrToIntFixed(entry, size) && size >= INT_MIN && size <= INT_MAX;
    sizes.push_back(readable ? static_cast<int>(size) : kUnreadableSize);
  }
  return sizes;
}

void TInMemoryDataset::DefineStructure(const std::string& FieldsList, const std::string& FieldSizes,
                                       const std::string& FieldTypes) {
  const std::vector<std::string> names = StrToStringArray(FieldsList);
  const std::vector<std::string> types = StrToStringArray(FieldTypes);
  const std::vector<int> sizes = ParseFieldSizes(FieldSizes);
  // Too few entries are an error, while surplus types or sizes are ignored.
  if (types.size() < names.size())
    throw EInMemoryDatasetError("FieldTypes names fewer types than FieldsList has fields");
  if (!Trim(FieldSizes).empty() && sizes.size() < names.size())
    throw EInMemoryDatasetError("FieldSizes names fewer sizes than FieldsList has fields");
  std::vector<TFieldDef> defs;
  for (std::size_t i = 0; i < names.size(); ++i)
    defs.push_back({names[i], FieldTypeFromName("ft" + types[i]), sizes.empty() ? kDefaultSize : sizes[i]});
  // Every type name has been resolved by now, so a bad list raises while the old table is still
  // intact.
  SetFieldDefs(std::move(defs));
  CreateTable();
}

void TInMemoryDataset::DefineStructure(const TStringList& FieldDefinitions) {
  std::vector<TFieldDef> defs;
  for (int i = 0; i < FieldDefinitions.Count(); ++i) {
    const std::string& line = FieldDefinitions[i];
    // The first '=' splits the line, so a name cannot contain one. "Code=ftString:20" gives the
    // name Code, the type ftString and the size 20.
    const auto equals = line.find('=');
    if (equals == std::string::npos) throw EInMemoryDatasetError("Invalid field definition: " + line);
    std::string type = line.substr(equals + 1);
    // Without a colon the size stays 0, which means no limit; that differs from the 50 given to an
    // unreadable size.
    int size = 0;
    if (const auto colon = type.find(':'); colon != std::string::npos) {
      long long value = 0;
      const bool readable = TryStrToIntFixed(type.substr(colon + 1), value) && value >= INT_MIN && value <= INT_MAX;
      size = readable ? static_cast<int>(value) : kDefaultSize;
      type.erase(colon);
    }
    defs.push_back({Trim(line.substr(0, equals)), FieldTypeFromName(Trim(type)), size});
  }
  SetFieldDefs(std::move(defs));
  CreateTable();
}

void TInMemoryDataset::SetFieldDefs(std::vector<TFieldDef> aFieldDefs) {
  // Rows and fields of the old layout go first. The table then stays closed until CreateTable is
  // called.
  Close();
  FFieldDefs = std::move(aFieldDefs);
}

void TInMemoryDataset::CreateTable() {
  // Destroys the old fields, so TField pointers and references taken before this call must not be
  // used again. The filter is kept: while it is on, its names must exist among the new fields, or
  // testing a row raises an error.
  FFields.clear();
  // The index given to each field is also its column in every row. The constructor is private to
  // the friend class, hence new instead of make_unique.
  for (std::size_t i = 0; i < FFieldDefs.size(); ++i)
    FFields.push_back(std::unique_ptr<TField>(new TField(*this, FFieldDefs[i], static_cast<int>(i))));
  FRows.clear();
  FRowLines.clear();
  FActive = true;
  FState = TState::Browse;
  FCursor = -1;
  FEof = true;
}

// A pending change is lost with the rows. FFieldDefs is kept, so CreateTable can open the same
// structure again.
void TInMemoryDataset::Close() {
  FRows.clear();
  FRowLines.clear();
  FFields.clear();
  FActive = false;
  FState = TState::Inactive;
  FCursor = -1;
  FEof = true;
}

void TInMemoryDataset::EmptyTable() {
  if (!FActive) return;
  // The fields survive, unlike in Close, so pointers to them stay usable. A row still being edited
  // or appended is dropped.
  FRows.clear();
  FRowLines.clear();
  FState = TState::Browse;
  FCursor = -1;
  FEof = true;
}

TField& TInMemoryDataset::Fields(int aIndex) const {
  if (aIndex < 0 || aIndex >= FieldCount()) throw EListError::IndexOutOfBounds(aIndex);
  return *FFields[static_cast<std::size_t>(aIndex)];
}

TField* TInMemoryDataset::FindField(std::string_view aName) const {
  // With duplicate names the first field in definition order wins.
  for (const auto& field : FFields)
    if (SameText(field->FieldName(), aName)) return field.get();
  return nullptr;
}

TField& TInMemoryDataset::FieldByName(std::string_view aName) const {
  if (TField* field = FindField(aName)) return *field;
  throw EInMemoryDatasetError("Field '" + std::string(aName) + "' not found");
}

// --- rows -----------------------------------------------------------------------------------

void TInMemoryDataset::CheckActive() const {
  if (!FActive) throw EInMemoryDatasetError("Cannot perform this operation on a closed dataset");
}

void TInMemoryDataset::PostPending() {
  if (FState == TState::Edit || FState == TState::Insert) Post();
}

const TFieldValue* TInMemoryDataset::CurrentValue(int aField) const {
  // The pointer leads into FRows and holds only until rows are added or removed.
  if (!FActive || FCursor < 0 || FCursor >= static_cast<int>(FRows.size())) return nullptr;
  return &FRows[static_cast<std::size_t>(FCursor)][static_cast<std::size_t>(aField)];
}

TFieldValue& TInMemoryDataset::WritableValue(int aField) {
  CheckActive();
  if (FState != TState::Edit && FState != TState::Insert)
    throw EInMemoryDatasetError("Dataset not in edit or insert mode");
  // The cursor needs no check: Append and Edit enter their states only with a current row.
  return FRows[static_cast<std::size_t>(FCursor)][static_cast<std::size_t>(aField)];
}

void TInMemoryDataset::Append() {
  CheckActive();
  PostPending();
  // Builds a row with one null value per field, so columns that are never set stay null.
  FRows.emplace_back(FFields.size());
  FRowLines.push_back(0);
  // The new row becomes current even if the filter would hide it; the filter is applied at the
  // next move.
  FCursor = static_cast<int>(FRows.size()) - 1;
  FEof = false;
  FState = TState::Insert;
}

void TInMemoryDataset::Edit() {
  CheckActive();
  // A second Edit must not take a new backup, or Cancel would restore half-changed values.
  if (FState == TState::Edit || FState == TState::Insert) return;
  if (FCursor < 0) throw EInMemoryDatasetError("Cannot edit: the dataset has no current row");
  FEditBackup = FRows[static_cast<std::size_t>(FCursor)];
  FState = TState::Edit;
}

void TInMemoryDataset::Post() {
  CheckActive();
  // Values were written straight into the row, so posting only ends the state and drops the
  // backup.
  FState = TState::Browse;
  FEditBackup.clear();
}

void TInMemoryDataset::Cancel() {
  CheckActive();
  if (FState == TState::Insert) {
    // An appended row is the last one and the cursor is on it, so erasing it shifts no other row.
    FRows.erase(FRows.begin() + FCursor);
    FRowLines.erase(FRowLines.begin() + FCursor);
    // Goes to the last matching row, which need not be the row that was current before Append.
    FCursor = PreviousMatch(static_cast<int>(FRows.size()) - 1);
    FEof = FCursor < 0;
  } else if (FState == TState::Edit) {
    FRows[static_cast<std::size_t>(FCursor)] = FEditBackup;
  }
  FState = TState::Browse;
  FEditBackup.clear();
}

void TInMemoryDataset::Delete() {
  CheckActive();
  if (FState == TState::Insert) return Cancel();
  // A pending edit needs no restoring, since its row is about to go.
  FState = TState::Browse;
  if (FCursor < 0 || FCursor >= static_cast<int>(FRows.size()))
    throw EInMemoryDatasetError("Cannot delete: the dataset has no current row");
  FRows.erase(FRows.begin() + FCursor);
  FRowLines.erase(FRowLines.begin() + FCursor);
  // The row after the deleted one has moved into its place, so the search starts at FCursor
  // itself: after deleting row 1, the former row 2 is row 1. A loop that deletes must therefore
  // not call Next as well, or it passes over a row.
  const int next = NextMatch(FCursor);
  if (next >= 0) {
    FCursor = next;
    FEof = false;
  } else {
    // Nothing matches further on, so the cursor falls back to an earlier matching row, or -1,
    // while Eof ends a running loop.
    FCursor = PreviousMatch(FCursor - 1);
    FEof = true;
  }
}

void TInMemoryDataset::First() {
  CheckActive();
  PostPending();
  FCursor = NextMatch(0);
  FEof = FCursor < 0;
}

void TInMemoryDataset::Next() {
  CheckActive();
  PostPending();
  if (FEof) return;
  const int next = NextMatch(FCursor + 1);
  // At the end only the flag changes; the cursor stays where it was, so that row can still be read
  // after Eof.
  if (next >= 0) FCursor = next;
  else FEof = true;
}

bool TInMemoryDataset::Eof() const { return !FActive || FEof || FCursor < 0; }

int TInMemoryDataset::RecordCount() const {
  if (!FActive) return 0;
  int count = 0;
  // Walks all rows on each call and tests the filter on each, so the cost grows with the table. A
  // row not yet posted counts too.
  for (std::size_t i = 0; i < FRows.size(); ++i)
    if (Matches(i)) ++count;
  return count;
}

int TInMemoryDataset::NextMatch(int aFrom) const {
  for (int i = std::max(aFrom, 0); i < static_cast<int>(FRows.size()); ++i)
    if (Matches(static_cast<std::size_t>(i))) return i;
  return -1;
}

int TInMemoryDataset::PreviousMatch(int aFrom) const {
  // Clamped to the last row, so a start beyond the end works; a negative start gives -1.
  for (int i = std::min(aFrom, static_cast<int>(FRows.size()) - 1); i >= 0; --i)
    if (Matches(static_cast<std::size_t>(i))) return i;
  return -1;
}

// --- filter ---------------------------------------------------------------------------------

void TInMemoryDataset::SetFilter(const std::string& aFilter) {
  // Terms are gathered here and stored only at the end, so an invalid text leaves the previous
  // filter in force.
  std::vector<TFilterTerm> terms;
  const std::string_view text = aFilter;
  std::size_t start = 0;
  auto invalid = [&] { return EInMemoryDatasetError("Invalid filter: " + aFilter); };
  // The text never changes, so this condition merely lets a blank filter skip the loop, which
  // otherwise ends by break or by an error. A blank filter has no terms and lets every row
  // through.
  while (!Trim(text).empty()) {
    // One term: NAME = 12 or NAME = 'text' ('' inside quotes stands for one quote).
    const std::size_t equals = text.find('=', start);
    if (equals == std::string_view::npos) throw invalid();
    TFilterTerm term;
    term.Field = Trim(text.substr(start, equals - start));
    std::size_t p = equals + 1;
    while (p < text.size() && text[p] == ' ') ++p;
    std::size_t end;
    if (p < text.size() && text[p] == '\'') {
      term.Quoted = true;
      // Two quotes in a row add one to the literal and the loop moves past both; a single one ends
      // it, so 'O''Hara' is read as O'Hara.
      for (end = p + 1;; ++end) {
        if (end >= text.size()) throw invalid();
        if (text[end] != '\'') {
          term.Literal += text[end];
        } else if (end + 1 < text.size() && text[end + 1] == '\'') {
          term.Literal += '\'';
          ++end;
        } else {
          break;
        }
      }
      // Steps over the closing quote, so that end points behind the term in both branches.
      ++end;
    } else {
      end = p;
      while (end < text.size() && text[end] != ' ') ++end;
      term.Literal = std::string(text.substr(p, end - p));
      long long ignored = 0;
      // An unquoted literal must be an integer, which lets TermMatches convert it later without
      // checking.
      if (!TryStrToIntFixed(term.Literal, ignored)) throw invalid();
    }
    if (term.Field.empty()) throw invalid();
    terms.push_back(term);
    while (end < text.size() && text[end] == ' ') ++end;
    if (end >= text.size()) break;
    // Traced on "A=1 AND B='x'": the literal ends at 3, blanks are skipped to 4, "AND " is found
    // there, and the next term starts at 8.
    if (!StartsWithNoCase(text, end, "AND ")) throw invalid();
    start = end + 4;
  }
  // Field names are not looked up here and the cursor does not move; SetFiltered does both.
  FFilterText = aFilter;
  FFilterTerms = std::move(terms);
}

void TInMemoryDataset::SetFiltered(bool aFiltered) {
  // Runs before anything changes, so an unknown name leaves filter state and cursor alone. A
  // closed table has no fields, so a filter with terms can only be switched on while the table is
  // open.
  if (aFiltered)
    for (const auto& term : FFilterTerms) FieldByName(term.Field);  // unknown names fail here
  PostPending();
  FFiltered = aFiltered;
  if (FActive) {
    // Even a call that repeats the current setting moves back to the first matching row.
    FCursor = NextMatch(0);
    FEof = FCursor < 0;
  }
}

bool TInMemoryDataset::Matches(std::size_t aRow) const {
  if (!FFiltered) return true;
  for (const auto& term : FFilterTerms)
    if (!TermMatches(term, FRows[aRow])) return false;
  return true;
}

bool TInMemoryDataset::TermMatches(const TFilterTerm& aTerm, const TRow& aRow) const {
  const TField& field = FieldByName(aTerm.Field);
  const TFieldValue& value = aRow[static_cast<std::size_t>(field.Index())];
  // Null matches no term, not even a comparison with an empty quoted text.
  if (::IsNull(value)) return false;
  if (!aTerm.Quoted) {
    long long wanted = 0;
    TryStrToIntFixed(aTerm.Literal, wanted);
    if (const auto* whole = std::get_if<long long>(&value)) return *whole == wanted;
    // An exact comparison: 12.0 matches 12, while 12.5 does not.
    if (const auto* real = std::get_if<double>(&value)) return *real == static_cast<double>(wanted);
    long long held = 0;
    return TryStrToIntFixed(FieldValueToStr(value), held) && held == wanted;
  }
  // A quoted literal is compared with the value's text, whatever the field's type.
  const std::string held = FieldValueToStr(value);
  return FFilterCaseInsensitive ? SameText(held, aTerm.Literal) : held == aTerm.Literal;
}

// --- CSV ------------------------------------------------------------------------------------

void TInMemoryDataset::DefineFromIni() {
  const TIniObject& ini = TIniObject::Instance();
  DefineStructure(ini.getValue("Fields"), ini.getValue("FieldSizes"), ini.getValue("FieldTypes"));
}

std::vector<TField*> TInMemoryDataset::FieldIndexOfHeader(const std::vector<std::string>& aHeader,
                                                          const std::string& aFileName) const {
  std::vector<TField*> index;
  for (const std::string& name : aHeader) {
    // The header may list fields in any order and leave some out, which then stay null in the
    // loaded rows. A name given twice yields the same field twice, and the later column wins.
    TField* field = FindField(name);
    if (field == nullptr) throw ECSVFileError("invalid column name (" + name + ") in file " + aFileName);
    index.push_back(field);
  }
  return index;
}

void TInMemoryDataset::CheckTextLines(const TStringList& aLines, const std::string& aSourceName) {
  for (int n = 0; n < aLines.Count(); ++n) {
    const std::string& line = aLines[n];
    const std::size_t at = FirstRefusedByte(line);
    if (at == std::string_view::npos) continue;
    // Told apart from other bad bytes because plain Latin text in UTF-16 has a NUL in every
    // character.
    if (line[at] == '\0')
      throw ECSVFileError(LineOf(n + 1, aSourceName) + " holds a NUL byte; the file is no text file " +
                          "(perhaps UTF-16) and is not read");
    char code[8];
    // Going through unsigned char first keeps 0xC3 from being sign-extended to 0xFFFFFFC3, which
    // would not fit the buffer.
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(line[at])));
    throw ECSVFileError(LineOf(n + 1, aSourceName) + " holds the byte " + code +
                        " that is no UTF-8 text; the file is not read");
  }
}

void TInMemoryDataset::LoadFromCSVFile(const std::string& aFileName) {
  EmptyTable();
  // Rebuilds the fields, so the header is matched only after this, and TField pointers from before
  // the load are no longer valid.
  DefineFromIni();
  TStringList lines;
  std::vector<std::string> header;
  // Passing it selects the overloads that report a failure instead of throwing, so a missing file
  // takes the else branch.
  std::error_code error;
  if (std::filesystem::is_regular_file(aFileName, error) && std::filesystem::file_size(aFileName, error) > 0) {
    lines.LoadFromFile(aFileName);
    // A byte order mark would otherwise stick to the first column name, which would then match no
    // field.
    if (lines.Count() > 0 && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines.Put(0, lines[0].substr(3));
    CheckTextLines(lines, aFileName);
    header = StrToStringArray(lines.Count() > 0 ? lines[0] : std::string());
  } else {
    // The lines stay empty here, so AddLines adds nothing and the table ends up defined but
    // without rows.
    header = StrToStringArray(TIniObject::Instance().getValue("Fields"));
  }
  const std::vector<TField*> index = FieldIndexOfHeader(header, aFileName);
  while (lines.Count() > 1 && Trim(lines[lines.Count() - 1]).empty()) lines.Delete(lines.Count() - 1);
  try {
    AddLines(lines, index, aFileName, TUnreadableNumber::Refused);
  } catch (...) {
    EmptyTable();
    throw;
  }
}

void TInMemoryDataset::AddLines(const TStringList& aList, const std::vector<TField*>& aFieldIndex,
                                const std::string& aSourceName, TUnreadableNumber aUnreadable) {
  CheckActive();
  PostPending();
  // Marks where to cut back on failure. It is taken after posting, so a row the caller had pending
  // is kept.
  const std::size_t rowsBefore = FRows.size();
  TLineParse parser;
  try {
    for (int n = 1; n < aList.Count(); ++n) {
      if (Trim(aList[n]).empty()) continue;
      parser.SetLine(aList[n]);
      // Only too few words are refused; surplus words at the end of a line are ignored.
      if (parser.Count() < static_cast<int>(aFieldIndex.size()))
        throw ECSVFileError(LineOf(n + 1, aSourceName) + " has " + std::to_string(parser.Count()) +
                            " values where " + std::to_string(aFieldIndex.size()) + " are expected");
      Append();
      for (std::size_t i = 0; i < aFieldIndex.size(); ++i) {
        TField& field = *aFieldIndex[i];
        const std::string word = Unquoted(parser.GetWord(static_cast<int>(i)));
        TFieldValue value;
        if (!FromWord(field.DataType(), word, aUnreadable == TUnreadableNumber::Refused, value))
          throw ECSVFileError(LineOf(n + 1, aSourceName) + ": '" + word + "' is not a valid " +
                              (IsReal(field.DataType()) ? "floating point" : "integer") + " value for field " +
                              field.FieldName());
        // SetValue converts once more, which is where text is cut to the field's Size.
        if (!::IsNull(value)) field.SetValue(value);
      }
      Post();
      // Append stored 0 for this row; the true line number replaces it once the row is complete.
      FRowLines.back() = n + 1;
    }
  } catch (...) {
    // Cuts both vectors to the same length, which also removes the row that was being filled when
    // the error came.
    FRows.resize(rowsBefore);
    FRowLines.resize(rowsBefore);
    FState = TState::Browse;
    // The cursor goes to the last row kept, without regard to the filter or to where it stood
    // before the call.
    FCursor = rowsBefore > 0 ? static_cast<int>(rowsBefore) - 1 : -1;
    FEof = FCursor < 0;
    throw;
  }
}

void TInMemoryDataset::SaveToCSVFile(const std::string& aFileName,
                                     const std::vector<const TField*>* FieldList) const {
  CheckActive();
  std::vector<const TField*> fields;
  for (const auto& field : FFields) {
    // The empty test always admits the first field, listed or not. Columns follow the table's
    // order, not that of FieldList.
    const bool listed = FieldList == nullptr || fields.empty() ||
                        std::find(FieldList->begin(), FieldList->end(), field.get()) != FieldList->end();
    if (listed) fields.push_back(field.get());
  }
  TStringList lines;
  std::string header;
  for (std::size_t i = 0; i < fields.size(); ++i) header += (i ? "," : "") + Quoted(fields[i]->FieldName());
  lines.Add(header);
  // Reads the rows directly, so the cursor stays put and a row still being edited is written as it
  // stands.
  for (const TRow& row : FRows) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const TField& field = *fields[i];
      const TFieldValue& value = row[static_cast<std::size_t>(field.Index())];
      std::string text;
      // The first column is written as plain text even when it is a number, so a float there does
      // not get three decimals.
      if (i == 0 || !(IsWhole(field.DataType()) || IsReal(field.DataType()))) {
        text = TrimRight(FieldValueToStr(value));
      } else if (IsWhole(field.DataType())) {
        const auto* whole = std::get_if<long long>(&value);
        // Null in a later number column is written as 0, and loading the file again gives 0, not
        // null.
        text = std::to_string(whole ? *whole : 0);
      } else {
        const auto* real = std::get_if<double>(&value);
        // 2.5 is written as 2.500, and null as 0.000.
        text = FixedThreeDecimals(real ? *real : 0.0);
      }
      line += (i ? "," : "") + Quoted(text);
    }
    lines.Add(line);
  }
  lines.SaveToFile(aFileName);
}

// --- field definition lines -------------------------------------------------------------------

std::string TInMemoryDataset::MakeFieldDef(const std::string& aFieldName, TFieldType aFieldType) {
  // Produces the "name=ftType" form that the line-list DefineStructure splits at '='.
  return aFieldName + "=" + FieldTypeName(aFieldType);
}
std::string TInMemoryDataset::MakeStringFieldDef(const std::string& aFieldName, int aLength) {
  // Adds the size behind a colon: Code with length 20 gives "Code=ftString:20". The helpers below
  // add none, so their fields get size 0.
  return MakeFieldDef(aFieldName, ftString) + ":" + std::to_string(aLength);
}
std::string TInMemoryDataset::MakeIntegerFieldDef(const std::string& aFieldName) {
  return MakeFieldDef(aFieldName, ftInteger);
}
std::string TInMemoryDataset::MakeFloatFieldDef(const std::string& aFieldName) {
  return MakeFieldDef(aFieldName, ftFloat);
}
std::string TInMemoryDataset::MakeBooleanFieldDef(const std::string& aFieldName) {
  return MakeFieldDef(aFieldName, ftBoolean);
}
std::string TInMemoryDataset::MakeMemoFieldDef(const std::string& aFieldName) {
  return MakeFieldDef(aFieldName, ftMemo);
}
std::string TInMemoryDataset::MakeBlobFieldDef(const std::string& aFieldName) {
  return MakeFieldDef(aFieldName, ftBlob);
}
