#include "analysis/UScenarioReportRows.h"

namespace {

std::string HtmlEscape(const std::string& aText) {
  std::string out;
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

}  // namespace

std::string HindcastTableRows(const std::vector<TTblRowJkResults>& aRows) {
  std::string html;
  for (const TTblRowJkResults& row : aRows)
    html += "<TR><TD>" + HtmlEscape(row.Year) + "</TD><TD>" + HtmlEscape(row.Similar) +
            "</TD><TD ALIGN=\"right\">" + HtmlEscape(row.Distance) + "</TD></TR>\r\n";
  return html;
}
