#pragma once
// The plain ordered string list that name=value lists, comma lists and text files travel in.
// Positions count from 0. Each line may carry a borrowed object reference beside it.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/UObject.h"

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TObject {
 public:
  TStringList() = default;
  TStringList(const TStringList&) = default;
  TStringList& operator=(const TStringList&) = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }

  // Lines; an index outside 0..Count-1 raises EListError.
  const std::string& Get(int aIndex) const;
  const std::string& operator[](int aIndex) const { return Get(aIndex); }
  void Put(int aIndex, const std::string& aText);
  TObject* Objects(int aIndex) const;
  void PutObject(int aIndex, TObject* aObject);

  // Add appends (or, when sorted, inserts at the sorted position; a duplicate is then ignored,
  // accepted or refused as Duplicates says, and the answer is the position of the line).
  int Add(const std::string& aText);
  int AddObject(const std::string& aText, TObject* aObject);
  void AddStrings(const TStringList& aOther);
  // Insert at 0..Count; not allowed on a sorted list.
  void Insert(int aIndex, const std::string& aText);
  void InsertObject(int aIndex, const std::string& aText, TObject* aObject);
  void Delete(int aIndex);
  void Clear() { FItems.clear(); }
  void Exchange(int aIndex1, int aIndex2);
  void Assign(const TStringList& aOther) { *this = aOther; }

  // Searches compare without regard to case unless CaseSensitive is set; -1 when absent.
  int IndexOf(std::string_view aText) const;
  int IndexOfObject(const TObject* aObject) const;

  // name=value lines: the name stands before the first '=' (a line without '=' has no name).
  int IndexOfName(std::string_view aName) const;
  std::string Names(int aIndex) const;
  std::string ValueFromIndex(int aIndex) const;
  // Value of the first line with that name; empty text when there is none.
  std::string Values(std::string_view aName) const;
  // Replaces the value of the first line with that name or appends name=value; an empty value
  // deletes the line.
  void SetValues(const std::string& aName, const std::string& aValue);

  // Lines joined, each ending with CR LF; reading splits at CR LF, CR or LF.
  std::string Text() const;
  void SetText(std::string_view aText);

  // Delimited text: items may be quoted with QuoteChar (two quote characters inside stand for
  // one). Unless StrictDelimiter is set, blanks and control characters also end an item.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view aText);
  // Delimited text with ',' and '"', not strict, whatever Delimiter and StrictDelimiter say.
  std::string CommaText() const;
  void SetCommaText(std::string_view aText);

  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char aDelimiter) { FDelimiter = aDelimiter; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char aQuoteChar) { FQuoteChar = aQuoteChar; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool aStrict) { FStrictDelimiter = aStrict; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool aCaseSensitive);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool aSorted);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates aDuplicates) { FDuplicates = aDuplicates; }

  // Sorts in ascending order (by CompareStrings); Find is a binary search of a sorted list that
  // answers whether the text is held and where it is or would be inserted.
  void Sort();
  bool Find(std::string_view aText, int& aIndex) const;
  int CompareStrings(std::string_view a, std::string_view b) const;

  // The file's bytes are read as they are (UTF-8 expected); failures raise EStringListError.
  void LoadFromFile(const std::filesystem::path& aFileName);
  void SaveToFile(const std::filesystem::path& aFileName) const;

  std::vector<std::string> ToVector() const;

 private:
  struct TItem {
    std::string Text;
    TObject* Object = nullptr;
  };
  void CheckIndex(int aIndex) const;
  static std::string ItemsToDelimited(const std::vector<TItem>& aItems, char aDelimiter,
                                      char aQuote);
  void ReadDelimited(std::string_view aText, char aDelimiter, char aQuote, bool aStrict);

  std::vector<TItem> FItems;
  char FDelimiter = ',';
  char FQuoteChar = '"';
  bool FStrictDelimiter = false;
  bool FCaseSensitive = false;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
};

// Compares ASCII letters without regard to case (bytes above 127 as they are): <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
