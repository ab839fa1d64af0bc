/*
 * Holds an ordered list of texts, each with an optional object pointer, and reads or writes it as
 * lines, delimited text, name=value pairs or a file. The readers clear the list and pass each item
 * through Add, so the sorting and duplicate rules apply to loaded text too. On a sorted list, Find
 * supplies both the lookup result and the insert position, which works only while the items stay
 * in the order that CompareStrings defines.
 */
#include "framework/UStringList.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Only ASCII letters are folded, whatever the locale; the bytes of other UTF-8 characters are
// compared as they are.
unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Without the cast, UTF-8 bytes above 127 would be negative where char is signed and would count
// as control characters.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int d = Lower(a[i]) - Lower(b[i]);
    if (d != 0) return d;
  }
  // With an equal common part the shorter text comes first: "ab" sorts before "ABC".
  return (a.size() < b.size()) ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
  // Names are mostly spelled alike: the byte comparison settles those at once.
  return a.size() == b.size() && (a == b || CompareText(a, b) == 0);
}

void TStringList::CheckIndex(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) throw EListError::IndexOutOfBounds(aIndex);
}

const std::string& TStringList::Get(int aIndex) const {
  CheckIndex(aIndex);
  return FItems[aIndex].Text;
}

void TStringList::Put(int aIndex, const std::string& aText) {
  CheckIndex(aIndex);
  FItems[aIndex].Text = aText;
}

TObject* TStringList::Objects(int aIndex) const {
  CheckIndex(aIndex);
  return FItems[aIndex].Object;
}

void TStringList::PutObject(int aIndex, TObject* aObject) {
  CheckIndex(aIndex);
  FItems[aIndex].Object = aObject;
}

int TStringList::Add(const std::string& aText) { return AddObject(aText, nullptr); }

int TStringList::AddObject(const std::string& aText, TObject* aObject) {
  if (!FSorted) {
    // An unsorted list takes the text as it comes; FDuplicates has a say only when the list is
    // sorted.
    FItems.push_back({aText, aObject});
    return Count() - 1;
  }
  int index = 0;
  if (Find(aText, index)) {
    // The existing item keeps its own object; aObject is dropped.
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EStringListError("String list does not allow duplicates");
  }
  // Find left the position that keeps the order: adding "b" to "a", "c" inserts at 1.
  FItems.insert(FItems.begin() + index, TItem{aText, aObject});
  return index;
}

void TStringList::AddStrings(const TStringList& aOther) {
  for (const auto& item : aOther.FItems) AddObject(item.Text, item.Object);
}

void TStringList::Insert(int aIndex, const std::string& aText) { InsertObject(aIndex, aText, nullptr); }

void TStringList::InsertObject(int aIndex, const std::string& aText, TObject* aObject) {
  // A caller's position could break the order that Find's binary search depends on.
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  // An index equal to Count() is allowed and appends.
  if (aIndex < 0 || aIndex > Count()) throw EListError::IndexOutOfBounds(aIndex);
  FItems.insert(FItems.begin() + aIndex, TItem{aText, aObject});
}

void TStringList::Delete(int aIndex) {
  CheckIndex(aIndex);
  FItems.erase(FItems.begin() + aIndex);
}

void TStringList::Exchange(int aIndex1, int aIndex2) {
  CheckIndex(aIndex1);
  CheckIndex(aIndex2);
  std::swap(FItems[aIndex1], FItems[aIndex2]);
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  if (FCaseSensitive) return a.compare(b);
  return CompareText(a, b);
}

// A sorted list is searched by halving, an unsorted one from the front, where the first match
// wins.
int TStringList::IndexOf(std::string_view aText) const {
  if (FSorted) {
    int index = 0;
    return Find(aText, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[i].Text, aText) == 0) return i;
  return -1;
}

int TStringList::IndexOfObject(const TObject* aObject) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].Object == aObject) return i;
  return -1;
}

int TStringList::IndexOfName(std::string_view aName) const {
  // The scan is linear even on a sorted list, because the order is that of whole texts and not of
  // names. Items without '=' are passed over.
  for (int i = 0; i < Count(); ++i) {
    const auto eq = FItems[i].Text.find('=');
    if (eq != std::string::npos &&
        CompareStrings(std::string_view(FItems[i].Text).substr(0, eq), aName) == 0)
      return i;
  }
  return -1;
}

std::string TStringList::Names(int aIndex) const {
  const std::string& s = Get(aIndex);
  const auto eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int aIndex) const {
  const std::string& s = Get(aIndex);
  const auto eq = s.find('=');
  // Only the first '=' separates: "a=b=c" has the name "a" and the value "b=c".
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

std::string TStringList::Values(std::string_view aName) const {
  const int i = IndexOfName(aName);
  // A missing name and an empty value both give empty text; IndexOfName tells them apart.
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(const std::string& aName, const std::string& aValue) {
  int i = IndexOfName(aName);
  // Setting an empty value removes the first item with that name, or does nothing when there is
  // none.
  if (aValue.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  if (i < 0) {
    Add(aName + "=" + aValue);
  } else {
    Put(i, aName + "=" + aValue);
  }
}

std::string TStringList::Text() const {
  std::string result;
  for (const auto& item : FItems) {
    result += item.Text;
    // The last item gets a line break too, and SetText adds no further item for it when reading
    // the text back.
    result += "\r\n";
  }
  return result;
}

void TStringList::SetText(std::string_view aText) {
  Clear();
  size_t start = 0;
  while (start < aText.size()) {
    size_t end = start;
    while (end < aText.size() && aText[end] != '\r' && aText[end] != '\n') ++end;
    Add(std::string(aText.substr(start, end - start)));
    // CR, LF and CR LF each end one line, so "a\r\nb\n\nc" gives "a", "b", an empty item and "c".
    if (end < aText.size() && aText[end] == '\r') ++end;
    if (end < aText.size() && aText[end] == '\n') ++end;
    start = end;
  }
}

std::string TStringList::ItemsToDelimited(const std::vector<TItem>& aItems, char aDelimiter,
                                          char aQuote) {
  // A single empty item is written as a pair of quotes, since empty text would read back as a list
  // without items.
  if (aItems.size() == 1 && aItems[0].Text.empty()) return std::string(2, aQuote);
  std::string result;
  for (size_t i = 0; i < aItems.size(); ++i) {
    const std::string& s = aItems[i].Text;
    // Items holding the delimiter, a quote, a blank or a control character would be split or
    // misread without quotes. Quotes inside are doubled: a"b becomes "a""b".
    const bool quote = std::any_of(s.begin(), s.end(), [&](char c) {
      return c == aDelimiter || c == aQuote || IsBlankOrControl(c);
    });
    if (i > 0) result += aDelimiter;
    if (!quote) {
      result += s;
      continue;
    }
    result += aQuote;
    for (char c : s) {
      if (c == aQuote) result += aQuote;
      result += c;
    }
    result += aQuote;
  }
  return result;
}

// Without aStrict, blanks around items are skipped and also separate them: a, "b c", gives "a", "b
// c" and an empty item. With aStrict only the delimiter separates, so a b remains one item. A
// quoted item without a closing quote runs to the end of the text.
void TStringList::ReadDelimited(std::string_view aText, char aDelimiter, char aQuote, bool aStrict) {
  Clear();
  size_t p = 0;
  const size_t n = aText.size();
  // Outside quotes every control character, NUL included, separates like a blank.
  auto skipBlanks = [&] {
    if (!aStrict)
      while (p < n && IsBlankOrControl(aText[p])) ++p;
  };
  skipBlanks();
  while (p < n) {
    const size_t itemStart = p;
    std::string item;
    if (aText[p] == aQuote) {
      ++p;  // a quoted item runs to the closing quote; two quotes stand for one
      while (p < n) {
        if (aText[p] == aQuote) {
          if (p + 1 < n && aText[p + 1] == aQuote) {
            item += aQuote;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += aText[p++];
      }
    } else {
      const size_t start = p;
      while (p < n && aText[p] != aDelimiter && (aStrict || !IsBlankOrControl(aText[p]))) ++p;
      item.assign(aText.substr(start, p - start));
    }
    Add(item);
    skipBlanks();
    if (p < n && aText[p] == aDelimiter) {
      if (p + 1 == n) Add(std::string());  // a trailing delimiter ends with an empty item
      ++p;
      skipBlanks();
    }
    if (p == itemStart) ++p;  // every item consumes at least one byte, whatever the text holds
  }
}

std::string TStringList::DelimitedText() const { return ItemsToDelimited(FItems, FDelimiter, FQuoteChar); }

void TStringList::SetDelimitedText(std::string_view aText) {
  ReadDelimited(aText, FDelimiter, FQuoteChar, FStrictDelimiter);
}

std::string TStringList::CommaText() const { return ItemsToDelimited(FItems, ',', '"'); }

// Comma text has fixed delimiter and quote characters and is never strict, whatever the list's own
// settings for delimited text are.
void TStringList::SetCommaText(std::string_view aText) { ReadDelimited(aText, ',', '"', false); }

void TStringList::SetCaseSensitive(bool aCaseSensitive) {
  if (aCaseSensitive == FCaseSensitive) return;
  FCaseSensitive = aCaseSensitive;
  // The other comparison can order the items differently, and Find needs them in the order it
  // compares by.
  if (FSorted) Sort();
}

void TStringList::SetSorted(bool aSorted) {
  if (aSorted && !FSorted) {
    FSorted = true;
    // Sorting moves items but removes none, so duplicates already present stay whatever
    // FDuplicates says. Switching sorting off later leaves the items where they are.
    Sort();
  }
  FSorted = aSorted;
}

void TStringList::Sort() {
  // A stable sort keeps items that compare equal, such as "A" and "a" without case sensitivity, in
  // their former order.
  std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem& a, const TItem& b) {
    return CompareStrings(a.Text, b.Text) < 0;
  });
}

// Binary search over items that must already be sorted. On a miss aIndex is the insert position,
// from 0 to Count(); an empty list gives 0.
bool TStringList::Find(std::string_view aText, int& aIndex) const {
  int lo = 0;
  int hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(FItems[mid].Text, aText);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates one match is enough, and lo = mid ends the loop there. With
        // dupAccept the search goes on to the left: for "b" in "a", "b", "b", "c" it ends at 1,
        // the first of the equals.
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  aIndex = lo;
  return found;
}

void TStringList::LoadFromFile(const std::filesystem::path& aFileName) {
  std::ifstream in(aFileName, std::ios::binary);
  // Thrown before SetText clears the list, so a file that cannot be opened leaves the items
  // unchanged.
  if (!in) throw EStringListError("Cannot open file \"" + aFileName.string() + "\"");
  std::ostringstream content;
  content << in.rdbuf();
  SetText(content.str());
}

void TStringList::SaveToFile(const std::filesystem::path& aFileName) const {
  // Binary mode writes the CR LF from Text() unchanged on every platform; an existing file is
  // emptied on opening.
  std::ofstream out(aFileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EStringListError("Cannot create file \"" + aFileName.string() + "\"");
  const std::string text = Text();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw EStringListError("Cannot write file \"" + aFileName.string() + "\"");
}

// Copies the texts in list order; the object pointers are left out.
std::vector<std::string> TStringList::ToVector() const {
  std::vector<std::string> result;
  result.reserve(FItems.size());
  for (const auto& item : FItems) result.push_back(item.Text);
  return result;
}
