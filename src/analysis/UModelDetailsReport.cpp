/*
 * Turns report templates and computed values into HTML, and keeps the folder that report output
 * goes into. Template lines are scanned from left to right: a key token becomes its escaped value
 * from the key list, and a table token becomes the rows a callback returns. The row builders here
 * produce such rows from labels and columns of numbers, sending each number through a cell
 * formatter that picks decimals, exponent form or "*" by column. Heading spans can be matched to
 * the tables only on page text that already contains its rows. Nothing is remembered between
 * calls; the only shared state is on disk.
 */
#include "analysis/UModelDetailsReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "framework/UFixedFormat.h"
#include "framework/UModelHelpers.h"
#include "framework/UTextUtilities.h"

namespace fs = std::filesystem;

namespace {

bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '(' || c == ')';
}

// Length of the key token starting at aPos ('#' name '#'), 0 when none starts there.
std::size_t KeyTokenAt(const std::string& aLine, std::size_t aPos) {
  // A "#" without a closing partner, as in a colour value "#FFFFFF", yields 0 and stays ordinary
  // text, and so does "##". For "#Year#" at position 0, end stops at 5 and the length is 6, which
  // lets the caller cut out the name with len - 2.
  if (aLine[aPos] != '#') return 0;
  std::size_t end = aPos + 1;
  while (end < aLine.size() && IsKeyChar(aLine[end])) ++end;
  if (end == aPos + 1 || end >= aLine.size() || aLine[end] != '#') return 0;
  return end - aPos + 1;
}

const std::string TableOpen = "%TAB(\"";
const std::string TableClose = "\")%";

// Length of the table token starting at aPos, 0 when none starts there; its name in aName.
std::size_t TableTokenAt(const std::string& aLine, std::size_t aPos, std::string& aName) {
  if (aLine.compare(aPos, TableOpen.size(), TableOpen) != 0) return 0;
  const std::size_t nameStart = aPos + TableOpen.size();
  const std::size_t close = aLine.find(TableClose, nameStart);
  if (close == std::string::npos) return 0;
  aName = aLine.substr(nameStart, close - nameStart);
  // A quote inside the name means the closing mark found belongs to some later token, so this one
  // is rejected. aName is already overwritten by then and counts only when the result is not 0.
  if (aName.find('"') != std::string::npos) return 0;
  return close + TableClose.size() - aPos;
}

// NaN compares unequal to everything, itself included, so it needs its own test beside the
// MissingValue number.
bool IsMissing(double aValue) { return std::isnan(aValue) || aValue == MissingValue; }

std::string Fixed(double aValue, int aPrecision) { return Trim(FormatFixed(aValue, 0, aPrecision)); }

// Fixed decimals, or the exponent form when the absolute value is below aExpBelow.
std::string FixedOrExponent(double aValue, int aPrecision, double aExpBelow) {
  // The size is compared without its sign, so zero takes the exponent form too and shows as
  // "0.000E+0".
  if (std::fabs(aValue) < aExpBelow) return FormatReportExponent(aValue);
  return Fixed(aValue, aPrecision);
}

// Only the label is escaped here. The cells go in as they are, so callers must pass text that is
// already valid HTML.
std::string Row(const std::string& aLabel, bool aLabelCell, const std::vector<std::string>& aCells) {
  std::string row = "<TR>\r\n";
  if (aLabelCell) row += "    <TD>" + HtmlEscape(aLabel) + "</TD>\r\n";
  for (const std::string& cell : aCells) row += "    <TD ALIGN=\"right\">" + cell + "</TD>\r\n";
  return row + "</TR>\r\n";
}

// Opens (creating when missing) the folder aName within aParent without following a link.
int OpenOwnFolder(int aParent, const std::string& aName, mode_t aMode, bool aMustBeOwn) {
  // The mode given to mkdirat is reduced by the process's umask, so a sticky folder gets its full
  // mode set again, but only when this call created it. An existing folder makes mkdirat fail,
  // which is no error here: the open below decides.
  if (mkdirat(aParent, aName.c_str(), aMode) == 0 && (aMode & S_ISVTX)) fchmodat(aParent, aName.c_str(), aMode, 0);
  const int fd = openat(aParent, aName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  // Ownership is read from the open descriptor rather than the path, so the folder checked is the
  // very one handed back. On success the caller owns the descriptor and must close it.
  if (fstat(fd, &st) != 0 || (aMustBeOwn && st.st_uid != geteuid())) {
    close(fd);
    return -1;
  }
  return fd;
}

// Names that pass stay one level below their parent: no separators, no "." or "..", not empty.
bool IsPlainName(const std::string& aName) {
  return !aName.empty() && aName != "." && aName != ".." && aName.find('/') == std::string::npos;
}

// Changes ASCII letters only and keeps the length, so a position found in the upper-case copy is
// valid in the original page as well.
std::string Upper(std::string aText) {
  for (char& c : aText)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return aText;
}

// The COLSPAN of the tag starting at aTag ("<TD ...>" in upper case), 1 without one.
int SpanOf(const std::string& aUpper, std::size_t aTag) {
  const std::size_t end = aUpper.find('>', aTag);
  const std::size_t span = aUpper.find("COLSPAN=", aTag);
  // A COLSPAN found beyond this tag's ">" belongs to a later tag and must not count for this one.
  if (span == std::string::npos || span > end) return 1;
  std::size_t digit = span + 8;
  while (digit < end && (aUpper[digit] == '"' || aUpper[digit] == '\'' || aUpper[digit] == ' ')) ++digit;
  int value = 0;
  while (digit < end && aUpper[digit] >= '0' && aUpper[digit] <= '9' && value < 10000) value = value * 10 + (aUpper[digit++] - '0');
  return std::max(value, 1);
}

bool TagAt(const std::string& aUpper, std::size_t aPos, const char* aName) {
  const std::size_t length = std::char_traits<char>::length(aName);
  if (aUpper.compare(aPos, length, aName) != 0) return false;
  // The character after the name must end it, so "<TH" does not match "<THEAD". A name at the very
  // end of the text counts as ended.
  const char next = aPos + length < aUpper.size() ? aUpper[aPos + length] : '>';
  return next == '>' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

// The most columns a row of the table holds from aFrom up to its end (its own rows only, not
// those of tables nested in its cells); aEnd receives where its "</TABLE>" starts.
int WidestRow(const std::string& aUpper, std::size_t aFrom, std::size_t& aEnd) {
  // aFrom must lie inside the table at depth 0. Nested tables raise the depth, and their rows and
  // cells are skipped until it is back at 0; the first "</TABLE" met at depth 0 is then the
  // table's own.
  int depth = 0, widest = 0, row = 0;
  for (std::size_t pos = aUpper.find('<', aFrom); pos != std::string::npos; pos = aUpper.find('<', pos + 1)) {
    if (TagAt(aUpper, pos, "<TABLE")) {
      ++depth;
    } else if (TagAt(aUpper, pos, "</TABLE")) {
      if (depth-- == 0) {
        aEnd = pos;
        return std::max(widest, row);
      }
    } else if (depth == 0 && TagAt(aUpper, pos, "<TR")) {
      // A row's width is settled only when the next row starts or the table ends, which is why
      // both returns compare the pending row once more.
      widest = std::max(widest, row);
      row = 0;
    } else if (depth == 0 && (TagAt(aUpper, pos, "<TD") || TagAt(aUpper, pos, "<TH"))) {
      row += SpanOf(aUpper, pos);
    }
  }
  aEnd = aUpper.size();
  return std::max(widest, row);
}

}  // namespace

// Rewrites the COLSPAN of a cell that fills a row alone to the width of the widest row below it:
// "<TH COLSPAN=3>" above rows of five cells becomes "<TH COLSPAN="5">". Tags are searched in the
// upper-case copy, while the output is cut from the original so that its letter case survives.
std::string MatchHeadingSpans(const std::string& aPage) {
  const std::string upper = Upper(aPage);
  std::string out;
  std::size_t copied = 0;
  for (std::size_t heading = upper.find("<TH COLSPAN="); heading != std::string::npos;
       heading = upper.find("<TH COLSPAN=", heading + 1)) {
    // A heading row: the row opens right before the cell and closes right after it.
    const std::size_t rowOpen = upper.rfind("<TR", heading);
    const std::size_t cellClose = upper.find("</TH>", heading);
    if (rowOpen == std::string::npos || cellClose == std::string::npos) continue;
    // The heading must be the first thing after the row's opening tag; a cell that shares its row
    // with others keeps its span.
    if (upper.find_first_not_of(" \t\r\n", upper.find('>', rowOpen) + 1) != heading) continue;
    const std::size_t rowClose = upper.find_first_not_of(" \t\r\n", cellClose + 5);
    if (rowClose == std::string::npos || !TagAt(upper, rowClose, "</TR")) continue;
    std::size_t tableEnd = 0;
    // Counting starts at the heading row's closing tag, so the old span cannot influence the
    // result. With no rows below, the span becomes 1.
    const int columns = std::max(WidestRow(upper, rowClose, tableEnd), 1);
    const std::size_t valueStart = heading + 12;
    const std::size_t tagEnd = upper.find('>', heading);
    std::size_t valueEnd = valueStart;
    while (valueEnd < tagEnd && upper[valueEnd] != ' ' && upper[valueEnd] != '>') ++valueEnd;
    // Text is copied only up to the old value and copied then moves past it. Headings skipped
    // above leave copied alone, so they pass through unchanged with the next piece or the final
    // remainder.
    out += aPage.substr(copied, valueStart - copied) + "\"" + std::to_string(columns) + "\"";
    copied = valueEnd;
  }
  return out + aPage.substr(copied);
}

std::string HtmlEscape(const std::string& aText) {
  std::string out;
  out.reserve(aText.size());
  for (char c : aText) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string HtmlKeyValue(const std::string& aKey, const std::string& aValue) {
  // The indicator names are joined with "<BR>" by ReportIndicators. Those breaks must reach the
  // page as tags, so only the text between them is escaped; other keys are escaped whole.
  if (!SameText(aKey, "IndicatorName")) return HtmlEscape(aValue);
  const std::string brk = "<BR>";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = aValue.find(brk, from)) != std::string::npos; from = at + brk.size())
    out += HtmlEscape(aValue.substr(from, at - from)) + brk;
  return out + HtmlEscape(aValue.substr(from));
}

std::string ExpandReportLine(const std::string& aLine, const TStringList& aKeyValues,
                             const TReportTableRows& aTableRows) {
  std::string out;
  bool tableDone = false;
  std::size_t pos = 0;
  while (pos < aLine.size()) {
    if (const std::size_t len = KeyTokenAt(aLine, pos)) {
      const std::string key = aLine.substr(pos + 1, len - 2);
      // The value goes straight to the output and is not scanned again, so a "#" or table token
      // inside it is never expanded.
      out += HtmlKeyValue(key, aKeyValues.Values(key));
      pos += len;
      continue;
    }
    std::string name;
    if (!tableDone) {
      if (const std::size_t len = TableTokenAt(aLine, pos, name)) {
        // Rows from the callback are inserted unescaped. Without a callback the token simply
        // disappears. Only the first table token of a line is handled; later ones stay as literal
        // text.
        if (aTableRows) out += aTableRows(name);
        tableDone = true;
        pos += len;
        continue;
      }
    }
    out += aLine[pos++];
  }
  return out;
}

std::vector<std::string> ExpandReportTemplate(const std::vector<std::string>& aLines,
                                              const TStringList& aKeyValues,
                                              const TReportTableRows& aTableRows) {
  std::vector<std::string> out;
  out.reserve(aLines.size());
  for (const std::string& line : aLines) out.push_back(ExpandReportLine(line, aKeyValues, aTableRows));
  return out;
}

TStringList ExcludedYearsFromCommaList(const std::string& aCommaList) {
  TStringList years;
  years.SetCommaText(aCommaList);
  // "1900" is dropped only when the list has other entries: "1900,1985" becomes "1985", while
  // "1900" alone stays. Walking backwards keeps the remaining indexes valid after a deletion.
  if (years.Count() > 1)
    for (int i = years.Count() - 1; i >= 0; --i)
      if (years.Get(i) == "1900") years.Delete(i);
  return years;
}

TReportIndicators ReportIndicators(const std::vector<std::string>& aCodes,
                                   const std::function<std::string(const std::string&)>& aNameOf) {
  TReportIndicators result;
  for (const std::string& code : aCodes) {
    // Code "00" and repeated codes are left out, and the first occurrence fixes the order. If no
    // name text results, the name becomes "None".
    if (code == "00" || std::find(result.Codes.begin(), result.Codes.end(), code) != result.Codes.end())
      continue;
    result.Codes.push_back(code);
    result.IndicatorName += aNameOf(code) + "<BR>";
  }
  if (result.IndicatorName.empty()) result.IndicatorName = "None";
  return result;
}

std::string FormatReportExponent(double aValue) {
  if (!std::isfinite(aValue)) return FormatFixed(aValue, 0, 3);
  char buf[64];
  // to_chars ignores the locale, so the decimal separator is always a point. 0.000123 gives
  // "1.230e-04", which the steps below turn into "1.230E-4".
  const auto res = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::scientific, 3);
  std::string text(buf, res.ptr);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) {
    sign = exponent.substr(0, 1);
    exponent.erase(0, 1);
  }
  // Leading zeros of the exponent go, but its last digit is kept, so "00" becomes "0" and not an
  // empty text.
  const std::size_t firstDigit = std::min(exponent.find_first_not_of('0'), exponent.size() - 1);
  return mantissa + "E" + sign + exponent.substr(firstDigit);
}

std::string FormatKeyNumber(double aValue) {
  if (!std::isfinite(aValue)) return FormatFixed(aValue, 0, 0);
  char buf[64];
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as "0.3".
  const auto res = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::general, 15);
  return std::string(buf, res.ptr);
}

// aColumn counts from 1. In columns 1 to 3, 0.005 shows as "0.005"; from column 4 on, where the
// limit is 0.01, it shows as "5.000E-3".
std::string FormatTableCell(double aValue, int aColumn) {
  if (IsMissing(aValue)) return "*";
  return aColumn <= 3 ? FixedOrExponent(aValue, 3, 0.001) : FixedOrExponent(aValue, 2, 0.01);
}

std::string FormatCoefficientCell(double aValue, int aColumn) {
  if (IsMissing(aValue)) return "*";
  // Columns 3 and 5 keep fixed decimals however small the value, so 0.001 in column 3 shows as
  // "0.00"; the other columns switch to exponent form below 0.01.
  switch (aColumn) {
    case 3: return Fixed(aValue, 2);
    case 5: return Fixed(aValue, 3);
    default: return FixedOrExponent(aValue, 3, 0.01);
  }
}

std::string GetHtmlTableRows(const std::vector<std::string>& aLabels,
                             const std::vector<std::vector<double>>& aColumns) {
  if (aColumns.empty()) return "";
  // The shorter of the labels and the first column sets the number of rows. Later columns may be
  // shorter and are filled with "*". A row with an empty label gets no label cell at all.
  const std::size_t rows = std::min(aLabels.size(), aColumns[0].size());
  const std::size_t cols = std::min<std::size_t>(aColumns.size(), 5);
  std::string html;
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < cols; ++c)
      cells.push_back(r < aColumns[c].size() ? FormatTableCell(aColumns[c][r], static_cast<int>(c) + 1) : "*");
    html += Row(aLabels[r], !aLabels[r].empty(), cells);
  }
  return html;
}

std::string GetHtmlYearTableRows(const std::vector<std::vector<double>>& aColumns) {
  if (aColumns.empty()) return "";
  const std::size_t cols = std::min<std::size_t>(aColumns.size(), 5);
  std::string html;
  for (std::size_t r = 0; r < aColumns[0].size(); ++r) {
    const double year = aColumns[0][r];
    // The first column holds the years and is written without decimals, bypassing the exponent
    // rule. It counts towards the limit of five columns.
    std::vector<std::string> cells{IsMissing(year) ? "*" : Fixed(year, 0)};
    for (std::size_t c = 1; c < cols; ++c)
      cells.push_back(r < aColumns[c].size() ? FormatTableCell(aColumns[c][r], static_cast<int>(c) + 1) : "*");
    html += Row("", false, cells);
  }
  return html;
}

std::string GetHtmlCoefficientRows(const std::vector<std::string>& aLabels,
                                   const std::vector<std::vector<double>>& aColumns) {
  std::string html;
  for (std::size_t r = 0; r < aLabels.size(); ++r) {
    std::vector<std::string> cells;
    // Each label yields a row of five cells, with "*" wherever a column or value is absent, so the
    // table keeps its shape even when aColumns is empty.
    for (std::size_t c = 0; c < 5; ++c) {
      const bool present = c < aColumns.size() && r < aColumns[c].size();
      cells.push_back(present ? FormatCoefficientCell(aColumns[c][r], static_cast<int>(c) + 1) : "*");
    }
    html += Row(aLabels[r], true, cells);
  }
  return html;
}

fs::path ReportFolder(const fs::path& aBase, const std::string& aUser, const std::string& aReportKind,
                      const std::string& aFailure) {
  const fs::path folder = aBase / "Temp" / aUser / aReportKind;
  const std::runtime_error failure(aFailure + folder.string());
  if (!IsPlainName(aUser) || !IsPlainName(aReportKind)) throw failure;
  std::error_code ec;
  // An error here is ignored because the open that follows fails if the base folder is not there.
  fs::create_directories(aBase, ec);
  int fd = open(aBase.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw failure;
  // Temp may be shared by the users of the INI folder; each user's folder is their own.
  const struct {
    std::string Name;
    mode_t Mode;
    bool Own;
  } steps[] = {{"Temp", 01777, false}, {aUser, 0700, true}, {aReportKind, 0700, true}};
  for (const auto& step : steps) {
    // Each folder is opened relative to the descriptor of its parent, so the path is not resolved
    // again from the top between steps. The parent is closed before the result is tested, which
    // leaves no descriptor open when the failure is thrown.
    const int next = OpenOwnFolder(fd, step.Name, step.Mode, step.Own);
    close(fd);
    if (next < 0) throw failure;
    fd = next;
  }
  close(fd);
  return folder;
}

void DeleteOldGraphs(const fs::path& aFolder, const std::vector<int>& aGraphNumbers) {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing, and a graph that does not exist
  // is no error. Number 7 removes "graph7.bmp".
  for (int n : aGraphNumbers) fs::remove(aFolder / ("graph" + std::to_string(n) + ".bmp"), ec);
}
