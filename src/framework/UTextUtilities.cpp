/*
 * Formats, searches and sorts a list of integers, splits lines with respect for quotes, and holds
 * the substring and index sort helpers behind both. The splitter stores no words, only two
 * parallel integer lists of 1-based begin and end positions, from which GetWord later cuts the
 * text through CopyFromTo. SetLine refills both lists, so separators, quote character and the
 * repetitive switch must be set before it. TIntegerList::Sort lets IndexSort order positions and
 * then gathers the values through them. Broken argument preconditions go to Assert, list misuse
 * raises EIntegerListError.
 */
#include "framework/UTextUtilities.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr int kSQLInGroupSize = 200;

std::string Message(const char* aMethod, const char* aText) {
  return std::string("TIntegerList.") + aMethod + " : " + aText;
}

// True when aFormat holds exactly one conversion, an integer one ("%d", "%.2d", "%5i", ...),
// besides literal text and "%%": anything else would read an argument that is not there.
bool IsIntegerFormat(const std::string& aFormat) {
  int conversions = 0;
  for (std::size_t i = 0; i < aFormat.size(); ++i) {
    if (aFormat[i] != '%') continue;
    // The condition itself steps past the '%', so "%%" is consumed as a pair: "%%%d" counts one
    // conversion. A lone '%' at the end runs on to the refusal below.
    if (++i < aFormat.size() && aFormat[i] == '%') continue;
    while (i < aFormat.size() && std::string_view("-+ 0#").find(aFormat[i]) != std::string_view::npos) ++i;
    while (i < aFormat.size() && std::isdigit(static_cast<unsigned char>(aFormat[i]))) ++i;
    if (i < aFormat.size() && aFormat[i] == '.') {
      ++i;
      while (i < aFormat.size() && std::isdigit(static_cast<unsigned char>(aFormat[i]))) ++i;
    }
    // Length modifiers and '*' are refused as well, because FormatInteger passes exactly one
    // 32-bit value: "%ld" stops at 'l' and fails.
    if (i >= aFormat.size() || std::string_view("diuxXo").find(aFormat[i]) == std::string_view::npos)
      return false;
    ++conversions;
  }
  return conversions == 1;
}

std::string FormatInteger(const std::string& aFormat, std::int32_t aValue) {
  // This first call only measures. The length excludes the terminating zero, so "%.2d" with 7
  // gives 2 and the text becomes "07".
  const int length = std::snprintf(nullptr, 0, aFormat.c_str(), aValue);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, aFormat.c_str(), aValue);
  return text;
}

}  // namespace

void TIntegerList::RemoveLast() {
  if (FArray.empty()) throw EIntegerListError(Message("Remove", "Cannot remove anymore."));
  FArray.pop_back();
}

void TIntegerList::CheckIndex(int aIndex, const char* aMethod) const {
  if (aIndex < 0 || aIndex >= Count()) throw EIntegerListError(Message(aMethod, "Internal error."));
}

std::int32_t TIntegerList::Items(int aIndex) const {
  CheckIndex(aIndex, "Items");
  return FArray[static_cast<std::size_t>(aIndex)];
}

void TIntegerList::Replace(int aIndex, std::int32_t aInt) {
  CheckIndex(aIndex, "Replace");
  FArray[static_cast<std::size_t>(aIndex)] = aInt;
}

int TIntegerList::IndexOf(std::int32_t aValue) const {
  for (int i = 0; i < Count(); ++i)
    if (FArray[static_cast<std::size_t>(i)] == aValue) return i;
  return -1;
}

std::string TIntegerList::Text(const std::string& aSeparator, const std::string& aFormat) const {
  Assert(!Trim(aFormat).empty(), Message("Text", "Empty aFormat argument"));
  Assert(IsIntegerFormat(aFormat), Message("Text", "aFormat needs one integer placeholder"));
  std::string text;
  for (std::size_t i = 0; i < FArray.size(); ++i) {
    if (i > 0) text += aSeparator;
    text += FormatInteger(aFormat, FArray[i]);
  }
  return text;
}

std::string TIntegerList::SQLIn(const std::string& aField) const {
  Assert(!Trim(aField).empty(), Message("SQLIn", "Empty aField argument"));
  std::string text;
  for (std::size_t i = 0; i < FArray.size(); ++i) {
    // Every group opens two parentheses, closed by the next group or after the loop. With 201
    // values the break falls at i = 200, so the second group holds just the last value.
    if (i == 0) text += "(" + aField + " IN (";
    else if (i % kSQLInGroupSize == 0) text += ")) OR (" + aField + " IN (";
    else text += ",";
    text += std::to_string(FArray[i]);
  }
  if (!text.empty()) text += "))";
  return text;
}

void TIntegerList::Sort() {
  if (FArray.empty()) return;
  // The gathering loop overwrites FArray while it still needs the old positions, hence the copy:
  // 30, 10, 20 gives the index 1, 2, 0 and then 10, 20, 30.
  const T1DIntegerArray values = FArray;
  std::vector<int> index(values.size());
  const int high = Count() - 1;
  IndexSort(values, high, index, high);
  for (std::size_t k = 0; k < index.size(); ++k) FArray[k] = values[static_cast<std::size_t>(index[k])];
}

void TIntegerList::Clone(std::unique_ptr<TIntegerList>& aIntegerList, bool aReplace) const {
  if (!aIntegerList) aIntegerList = std::make_unique<TIntegerList>();
  else if (aReplace) aIntegerList->Clear();
  const T1DIntegerArray values = FArray;  // also right when cloning into itself
  for (std::int32_t v : values) aIntegerList->Add(v);
}

TLineParse::TLineParse()
    : FBegins(std::make_unique<TIntegerList>()), FEnds(std::make_unique<TIntegerList>()) {}

TLineParse::~TLineParse() = default;

void TLineParse::SetSeparators(const std::string& aSeparators) {
  // Each of the two setters checks against the other's current value, so when both change, their
  // order can decide whether the assertion holds.
  Assert(!aSeparators.empty() && aSeparators.find(FQuoteChar) == std::string::npos,
         "TLineParse.Separators : empty or holding the quote character");
  FSeparators = aSeparators;
}

void TLineParse::SetQuoteChar(const std::string& aQuoteChar) {
  Assert(aQuoteChar.size() == 1 && FSeparators.find(aQuoteChar[0]) == std::string::npos,
         "TLineParse.QuoteChar : not one character apart from the separators");
  FQuoteChar = aQuoteChar[0];
}

void TLineParse::SetLine(const std::string& aLine) {
  FLine = aLine;
  FBegins->Clear();
  FEnds->Clear();
  const int n = static_cast<int>(aLine.size());
  // Positions 0 and n + 1 act as separators outside the line, so the first and last fields need no
  // special case. "a,,b" gives 0, 2, 3, 5: the fields 1..1, an empty one, and 4..4.
  std::vector<int> positions{0};
  bool quoted = false;
  for (int p = 1; p <= n; ++p) {
    const char c = aLine[static_cast<std::size_t>(p - 1)];
    // A doubled quote toggles twice and changes nothing; an unclosed one hides all separators up
    // to the end of the line.
    if (c == FQuoteChar) quoted = !quoted;
    else if (!quoted && FSeparators.find(c) != std::string::npos) positions.push_back(p);
  }
  positions.push_back(n + 1);
  for (std::size_t k = 0; k + 1 < positions.size(); ++k) {
    const int p = positions[k];
    const int q = positions[k + 1];
    // At least one character lies between the two positions. An empty line has the positions 0 and
    // 1, so it yields one empty word or none, depending on FSeparateRepetitive.
    if (q >= p + 2) {
      FBegins->Add(p + 1);
      FEnds->Add(q - 1);
    } else if (FSeparateRepetitive) {
      // Both lists get an entry so that the same index keeps addressing one word in each.
      FBegins->Add(-1);
      FEnds->Add(-1);
    }
  }
}

std::string TLineParse::GetWord(int aID) const {
  Assert(aID >= 0 && aID < Count(), "TLineParse.GetWord : no word " + std::to_string(aID));
  const int begin = FBegins->Items(aID);
  if (begin < 0) return "";
  // Trimming comes before the quotes are dropped, so blanks inside them survive. A word that is a
  // single quote is empty after the first removal, which is why the second tests again.
  std::string word = Trim(CopyFromTo(FLine, begin, FEnds->Items(aID)));
  if (!word.empty() && word.front() == FQuoteChar) word.erase(0, 1);
  if (!word.empty() && word.back() == FQuoteChar) word.pop_back();
  return word;
}

std::string CopyFromTo(const std::string& aText, int aFrom, int aTo) {
  const int length = static_cast<int>(aText.size());
  Assert(!aText.empty(), "CopyFromTo : empty text");
  Assert(aFrom >= 1 && aFrom <= length, "CopyFromTo : from outside the text");
  Assert(aTo >= 1 && aTo <= length, "CopyFromTo : to outside the text");
  Assert(aFrom <= aTo, "CopyFromTo : from after to");
  return aText.substr(static_cast<std::size_t>(aFrom - 1), static_cast<std::size_t>(aTo - aFrom + 1));
}

void IndexSort(std::span<const std::int32_t> aValues, int aHigh, std::span<int> aIndex, int aHighIndex) {
  Assert(aHigh == aHighIndex, "IndexSort : high differs from highIndex");
  Assert(aHigh < 0 || (static_cast<std::size_t>(aHigh) < aValues.size() &&
                       static_cast<std::size_t>(aHigh) < aIndex.size()),
         "IndexSort : arrays shorter than high");
  for (int k = 0; k <= aHigh; ++k) aIndex[static_cast<std::size_t>(k)] = k;
  // A single element is already in order, and the loop below ends only at ir == 1, which it would
  // never meet when starting from 0.
  if (aHigh <= 0) return;
  auto value = [&](int i) { return aValues[static_cast<std::size_t>(i)]; };
  auto at = [&](int i) -> int& { return aIndex[static_cast<std::size_t>(i)]; };
  // The children of node i sit at 2i + 1 and 2i + 2. While l is above 0, the loop sifts the
  // parents from last to first into a max heap: with aHigh = 4, nodes 1 and then 0.
  int l = (aHigh + 1) / 2;
  int ir = aHigh;
  while (true) {
    int t;
    if (l > 0) {
      --l;
      t = at(l);
    } else {
      // The heap stands: its largest entry moves from the root to the end of the shrinking range,
      // and the entry displaced there is sifted down from the root.
      t = at(ir);
      at(ir) = at(0);
      if (ir == 1) {
        at(0) = t;
        return;
      }
      --ir;
    }
    int i = l;
    int j = 2 * l + 1;
    while (j <= ir) {
      // Picks the larger child; j < ir guards a node that has only one.
      if (j < ir && value(at(j)) < value(at(j + 1))) ++j;
      if (value(t) < value(at(j))) {
        at(i) = at(j);
        i = j;
        j = 2 * j + 1;
      } else {
        break;
      }
    }
    at(i) = t;
  }
}
