#pragma once
// Small text utilities of the framework: Trim and its kin (platform/TextTrim.h, included here so
// that every unit finds them with the other text helpers), a list of integers that writes itself
// as text or as an SQL IN condition, a line splitter that honours a quote character, a checked
// substring and the heap sort of an index array. Violated preconditions are failed assertions
// (EAssertionFailed).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/UObject.h"
#include "platform/TextTrim.h"

using T1DIntegerArray = std::vector<std::int32_t>;

// Misuse of a TIntegerList that is not a programming error of the caller's arguments
// ("TIntegerList.Remove : Cannot remove anymore.", "TIntegerList.Items : Internal error.").
class EIntegerListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Positions count from 0.
class TIntegerList : public TObject {
 public:
  int Count() const { return static_cast<int>(FArray.size()); }
  void Add(std::int32_t aInt) { FArray.push_back(aInt); }
  void RemoveLast();
  std::int32_t Items(int aIndex) const;
  void Replace(int aIndex, std::int32_t aInt);
  void Clear() { FArray.clear(); }
  // Index of the first value equal to aValue, -1 when none.
  int IndexOf(std::int32_t aValue) const;
  // The values, each formatted with aFormat (a printf format with one integer conversion, such as
  // "%d" or "%.2d"), joined by aSeparator.
  std::string Text(const std::string& aSeparator, const std::string& aFormat) const;
  // "(F IN (1,2,...))", in groups of 200 values joined by ")) OR (F IN (" so that no list
  // exceeds what the databases accept; empty text for an empty list.
  std::string SQLIn(const std::string& aField) const;
  // Ascending; equal values end in no particular order (heap sort).
  void Sort();
  // Appends the values to aIntegerList: a new list when it holds none, emptied first when
  // aReplace is set.
  void Clone(std::unique_ptr<TIntegerList>& aIntegerList, bool aReplace) const;
  T1DIntegerArray GetArray() const { return FArray; }

 private:
  void CheckIndex(int aIndex, const char* aMethod) const;
  T1DIntegerArray FArray;
};

// Splits a line at any of the separator characters; separators between a pair of quote
// characters do not count. Words are trimmed and lose one quote character at either end.
class TLineParse : public TObject {
 public:
  TLineParse();
  ~TLineParse() override;

  const std::string& Separators() const { return FSeparators; }
  // Never empty and never holding the quote character.
  void SetSeparators(const std::string& aSeparators);
  std::string QuoteChar() const { return std::string(1, FQuoteChar); }
  // Exactly one character that is no separator.
  void SetQuoteChar(const std::string& aQuoteChar);
  // True: an empty field between two separators is an empty word; false: it is dropped.
  // Takes effect at the next SetLine.
  bool SeparateRepetitive() const { return FSeparateRepetitive; }
  void SetSeparateRepetitive(bool aValue) { FSeparateRepetitive = aValue; }

  const std::string& Line() const { return FLine; }
  // Stores the line and splits it.
  void SetLine(const std::string& aLine);
  int Count() const { return FBegins->Count(); }
  // Word aID, 0 .. Count - 1.
  std::string GetWord(int aID) const;

 private:
  std::string FSeparators = ",";
  char FQuoteChar = '"';
  bool FSeparateRepetitive = false;
  std::string FLine;
  // Per word its first and last position in the line (1-based), -1 in both for an empty word.
  std::unique_ptr<TIntegerList> FBegins;
  std::unique_ptr<TIntegerList> FEnds;
};

// Characters aFrom to aTo of aText, both counted from 1 and included; the text must not be empty
// and 1 <= aFrom <= aTo <= length.
std::string CopyFromTo(const std::string& aText, int aFrom, int aTo);

// Heap sort of an index array: aIndex becomes a permutation of 0 .. aHigh with
// aValues[aIndex[0]] <= ... <= aValues[aIndex[aHigh]]; aValues is not changed. aHigh must equal
// aHighIndex and both spans must hold aHigh + 1 elements.
void IndexSort(std::span<const std::int32_t> aValues, int aHigh, std::span<int> aIndex, int aHighIndex);
