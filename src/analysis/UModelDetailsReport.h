#pragma once
// The widget-free engine of the model-details reports: a report's template is filled from its
// key=value list and the HTML rows of its tables, numbers take the report's formats, and the page
// and its graph bitmaps go into a folder of their own per user and per report kind.
//
// Tokens: a key token is '#', one or more of A-Z a-z 0-9 '_' '(' ')', and '#'; it becomes the value
// of that key (empty when the key is absent). A table token is %TAB("name")%; the first one of a
// line becomes the rows the report produces for that name. Expansion is one pass: what a token
// inserts is never scanned for tokens again, so a value holding its own token cannot loop.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/UStringList.h"

// Text made safe inside an HTML page: & < > " become their entities.
std::string HtmlEscape(const std::string& aText);
// A key's value as it enters a page: escaped; the value of "IndicatorName" keeps its line breaks
// "<BR>" (the list's separator of the names), each name escaped on its own.
std::string HtmlKeyValue(const std::string& aKey, const std::string& aValue);

// The HTML a report produces for a table token's name ("" for a name it does not define).
using TReportTableRows = std::function<std::string(const std::string& aTableName)>;

// One template line with its key tokens and its first table token replaced.
std::string ExpandReportLine(const std::string& aLine, const TStringList& aKeyValues,
                             const TReportTableRows& aTableRows);
std::vector<std::string> ExpandReportTemplate(const std::vector<std::string>& aLines,
                                              const TStringList& aKeyValues,
                                              const TReportTableRows& aTableRows);

// The page with each table's heading cell (a heading row of one cell with a COLSPAN, as
// <TH COLSPAN="31">) spanning as many columns as the table's other rows hold, so that a viewer
// draws no empty columns beside the values. A table with no other row keeps a span of 1.
std::string MatchHeadingSpans(const std::string& aPage);

// The excluded years set from a comma list; 1900 (standing for "none") is dropped when the list
// holds more than one entry.
TStringList ExcludedYearsFromCommaList(const std::string& aCommaList);

// The "IndicatorName" value of a report and the included indicators it keeps: the codes in order,
// repeats and "00" skipped, each name (from aNameOf) followed by "<BR>"; "None" when none is left.
struct TReportIndicators {
  std::string IndicatorName;
  std::vector<std::string> Codes;
};
TReportIndicators ReportIndicators(const std::vector<std::string>& aCodes,
                                   const std::function<std::string(const std::string&)>& aNameOf);

// "%5.3e" as the reports write it: upper-case E, the exponent without leading zeros
// and its sign (0.0004 -> "4.000E-4", 1.234E-12, 0 -> "0.000E+0").
std::string FormatReportExponent(double aValue);
// A number of the key=value list: shortest general form, up to 15 significant digits, '.'.
std::string FormatKeyNumber(double aValue);
// A cell of a statistics table (columns from 1): "*" for the missing value; columns 1 to 3 three
// decimals (exponent form below 0.001), columns 4 and 5 two decimals (exponent form below 0.01).
std::string FormatTableCell(double aValue, int aColumn);
// A cell of a coefficient table (columns 1 to 5): columns 1, 2 and 4 three decimals (exponent form
// below 0.01), column 3 two decimals, column 5 three decimals; "*" for the missing value.
std::string FormatCoefficientCell(double aValue, int aColumn);

// Table rows from labels and a column-wise matrix (aColumns[c][r]); each line ends with CR LF.
// Rows: the fewer of labels and first-column values; at most five columns; an empty label gives
// no label cell. Labels are escaped.
std::string GetHtmlTableRows(const std::vector<std::string>& aLabels,
                             const std::vector<std::vector<double>>& aColumns);
// The rows of a table whose first column holds years: the years as integers, the other columns
// as GetHtmlTableRows writes them; one row per year.
std::string GetHtmlYearTableRows(const std::vector<std::vector<double>>& aColumns);
// One row per label, the label cell always there and five value cells (absent values "*").
std::string GetHtmlCoefficientRows(const std::vector<std::string>& aLabels,
                                   const std::vector<std::vector<double>>& aColumns);

// The folder of one report kind of one user: <aBase>/Temp/<aUser>/<aReportKind>. aBase (the INI
// file's folder) is created with its parents; the three folders below it are created one by one
// and opened without following symbolic links, the user's two only when they are the running
// user's own, so that a planted link or another user's folder is refused. Throws
// std::runtime_error aFailure + folder.
std::filesystem::path ReportFolder(const std::filesystem::path& aBase, const std::string& aUser,
                                   const std::string& aReportKind,
                                   const std::string& aFailure = "Cannot create directory ");
// Deletes "graph<n>.bmp" for each number from the folder (absent files are fine).
void DeleteOldGraphs(const std::filesystem::path& aFolder, const std::vector<int>& aGraphNumbers);
