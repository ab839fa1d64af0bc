#pragma once
// A table held in memory whose columns are defined at run time, loaded from and saved to a CSV
// file in which every value stands in double quotes (a quote inside a value is doubled). The
// settings broker keeps a whole settings file in one; the importers fill one line by line.
//
// Navigation follows the usual dataset pattern: First, Next, Eof; Append or Edit, set fields,
// Post; Delete moves to the next row. A filter of " AND "-joined equality tests
// (FIELD=12, FIELD='R') limits navigation and RecordCount to the matching rows.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/UObject.h"
#include "framework/UPersistentObject.h"
#include "framework/UStringList.h"

// The field data types. The table converts and writes ftString, ftInteger and ftFloat; the others
// can be defined and hold values but are written as text.
enum TFieldType : int {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftFixedChar, ftWideString, ftLargeint, ftTimeStamp, ftWideMemo
};

// "ftString" for ftString, ...
std::string FieldTypeName(TFieldType aType);
// The type of a full name such as "ftInteger" (without regard to case); raises
// EInMemoryDatasetError "Unknown field type: <name>" for any other text.
TFieldType FieldTypeFromName(std::string_view aName);

// Misuse of a table or a field (closed table, no current row, not in edit mode, unknown field,
// bad filter or structure lists).
class EInMemoryDatasetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A CSV file that cannot be loaded as a whole: an unknown column name, a line with fewer values
// than the header has columns, or a value that is no number of its number field (the message
// names the file and the line, and for a value the field).
class ECSVFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftString;
  int Size = 0;  // text fields: the maximum number of characters; 0: no limit
};

class TInMemoryDataset;

// A column of the table, reading and writing the value of the current row.
class TField {
 public:
  const std::string& FieldName() const { return FDef.Name; }
  TFieldType DataType() const { return FDef.DataType; }
  int Size() const { return FDef.Size; }
  int Index() const { return FIndex; }

  // Null when the table has no current row.
  TFieldValue Value() const;
  // Converts to the field's type (numbers from text with '.', whole numbers with halves to the
  // even neighbour, text cut to Size characters); EConvertError when it cannot. The table must
  // be in edit or append mode.
  void SetValue(const TFieldValue& aValue);
  bool IsNull() const;
  // Text: numbers with '.', null as empty text.
  std::string AsString() const;
  void SetAsString(const std::string& aValue) { SetValue(aValue); }
  // Null and unreadable text read as 0.
  long long AsInteger() const;
  void SetAsInteger(long long aValue) { SetValue(aValue); }
  double AsFloat() const;
  void SetAsFloat(double aValue) { SetValue(aValue); }

 private:
  friend class TInMemoryDataset;
  TField(TInMemoryDataset& aTable, TFieldDef aDef, int aIndex)
      : FTable(aTable), FDef(std::move(aDef)), FIndex(aIndex) {}
  TFieldValue Converted(const TFieldValue& aValue) const;

  TInMemoryDataset& FTable;
  TFieldDef FDef;
  int FIndex;
};

class TInMemoryDataset : public TObject {
 public:
  // The owner is not kept: the creator frees the table.
  explicit TInMemoryDataset(TObject* aOwner = nullptr);
  ~TInMemoryDataset() override;
  TInMemoryDataset(const TInMemoryDataset&) = delete;
  TInMemoryDataset& operator=(const TInMemoryDataset&) = delete;

  // --- structure
  // One field per entry of the comma list FieldsList, its type "ft" + the entry of FieldTypes at
  // the same position, its size from FieldSizes (empty: 50 for every field; an entry that is no
  // integer: 110). Leaves the table open and empty.
  void DefineStructure(const std::string& FieldsList, const std::string& FieldSizes,
                       const std::string& FieldTypes);
  // One field per line "name=ftType" or "name=ftType:size" (an unreadable size counts 50).
  void DefineStructure(const TStringList& FieldDefinitions);
  const std::vector<TFieldDef>& FieldDefs() const { return FFieldDefs; }
  void SetFieldDefs(std::vector<TFieldDef> aFieldDefs);
  // Creates the fields from the definitions; the table is then open and empty.
  void CreateTable();
  void Close();
  bool Active() const { return FActive; }
  // Deletes every row when open; nothing when closed.
  void EmptyTable();

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField& Fields(int aIndex) const;
  // Names compared without regard to case; FieldByName raises "Field '<name>' not found".
  TField* FindField(std::string_view aName) const;
  TField& FieldByName(std::string_view aName) const;

  // --- rows
  void Append();
  void Edit();
  void Post();
  void Cancel();
  // Deletes the current row; the cursor moves to the next matching row (Eof when there is none).
  void Delete();
  void First();
  void Next();
  bool Eof() const;
  // The line of its list or file that the current row was read from (AddLines, LoadFromCSVFile);
  // 0 for a row appended by code or when there is no current row.
  int SourceLine() const;
  // The number of rows the filter lets through.
  int RecordCount() const;
  bool IsEmpty() const { return RecordCount() == 0; }

  // --- filter
  // Raises EInMemoryDatasetError for a text that is no conjunction of equality tests.
  void SetFilter(const std::string& aFilter);
  const std::string& Filter() const { return FFilterText; }
  void SetFiltered(bool aFiltered);
  bool Filtered() const { return FFiltered; }
  // Text tests compare without regard to case.
  void SetFilterCaseInsensitive(bool aValue) { FFilterCaseInsensitive = aValue; }

  // --- CSV
  // Empties the table, defines it from the INI keys Fields, FieldSizes and FieldTypes, and loads
  // the file (a missing or empty file loads no row). Columns are matched to fields by the
  // header's names. Raises ECSVFileError for bytes that are no UTF-8 text (CheckTextLines), an
  // unknown column, a short line or a value that is no number of its field; the table is then empty, so that no caller saves a part of the file over
  // the whole.
  void LoadFromCSVFile(const std::string& aFileName);
  // Writes a header and one line per row (all rows, whatever the filter), CR LF line ends: every
  // value in double quotes with inner quotes doubled; text without trailing blanks, integers in
  // decimal, floats with three decimals and '.'. With FieldList, only the first field and the
  // listed ones.
  void SaveToCSVFile(const std::string& aFileName, const std::vector<const TField*>* FieldList = nullptr) const;
  // The fields of the header's names in column order; ECSVFileError
  // "invalid column name (<name>) in file <file>" for a name that is no field.
  std::vector<TField*> FieldIndexOfHeader(const std::vector<std::string>& aHeader,
                                          const std::string& aFileName) const;
  // What AddLines does with a word that is no number of its number field: store 0 (the lists of
  // outside data rely on it), or refuse the lines (a settings file, whose keys are numbers).
  enum class TUnreadableNumber { AsZero, Refused };
  // Appends one row per non-blank line from the second on (the first is the header): word i goes
  // into aFieldIndex[i], converted by that field's type (numbers with '.', an empty word as 0).
  // A line with fewer words than aFieldIndex raises ECSVFileError naming aSourceName and the line;
  // with Refused, so does a word that is no number of its field (or, for an ftInteger, lies
  // beyond 32 bits), naming the field as well. The rows this call appended are then removed.
  void AddLines(const TStringList& aList, const std::vector<TField*>& aFieldIndex,
                const std::string& aSourceName = "",
                TUnreadableNumber aUnreadable = TUnreadableNumber::AsZero);
  // Refuses lines that are no UTF-8 text: ECSVFileError naming aSourceName and the line of the
  // first NUL byte (a UTF-16 or damaged file) or of the first byte that is no UTF-8.
  static void CheckTextLines(const TStringList& aLines, const std::string& aSourceName);
  // Splits a comma text: items may stand in double quotes; blanks outside quotes also separate.
  static std::vector<std::string> StrToStringArray(const std::string& S);
  // Sizes of a comma list: each entry as an integer, 110 for one that is no integer.
  static std::vector<int> ParseFieldSizes(const std::string& aFieldSizes);

  // Lines for the line-list form of DefineStructure.
  static std::string MakeFieldDef(const std::string& aFieldName, TFieldType aFieldType);
  static std::string MakeStringFieldDef(const std::string& aFieldName, int aLength);
  static std::string MakeIntegerFieldDef(const std::string& aFieldName);
  static std::string MakeFloatFieldDef(const std::string& aFieldName);
  static std::string MakeBooleanFieldDef(const std::string& aFieldName);
  static std::string MakeMemoFieldDef(const std::string& aFieldName);
  static std::string MakeBlobFieldDef(const std::string& aFieldName);

 private:
  friend class TField;
  enum class TState { Inactive, Browse, Edit, Insert };
  struct TFilterTerm {
    std::string Field;
    std::string Literal;
    bool Quoted = false;
  };
  using TRow = std::vector<TFieldValue>;

  void CheckActive() const;
  void PostPending();
  bool Matches(std::size_t aRow) const;
  bool TermMatches(const TFilterTerm& aTerm, const TRow& aRow) const;
  int NextMatch(int aFrom) const;      // first matching row >= aFrom, or -1
  int PreviousMatch(int aFrom) const;  // last matching row <= aFrom, or -1
  const TFieldValue* CurrentValue(int aField) const;
  TFieldValue& WritableValue(int aField);
  void DefineFromIni();

  std::vector<TFieldDef> FFieldDefs;
  std::vector<std::unique_ptr<TField>> FFields;
  std::vector<TRow> FRows;
  std::vector<int> FRowLines;  // beside FRows: the line each row was read from, 0 for none
  bool FActive = false;
  TState FState = TState::Inactive;
  int FCursor = -1;
  bool FEof = true;
  TRow FEditBackup;
  std::string FFilterText;
  std::vector<TFilterTerm> FFilterTerms;
  bool FFiltered = false;
  bool FFilterCaseInsensitive = false;
};
