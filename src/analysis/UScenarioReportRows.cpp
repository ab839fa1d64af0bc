/*
 * Joins the rows in the order given, without header or table tags around them; an empty vector
 * gives an empty string.
 */
#include "analysis/UScenarioReportRows.h"

#include "analysis/UModelDetailsReport.h"

std::string HindcastTableRows(const std::vector<TTblRowJkResults>& aRows) {
  std::string html;
  for (const TTblRowJkResults& row : aRows)
    html += "<TR><TD>" + HtmlEscape(row.Year) + "</TD><TD>" + HtmlEscape(row.Similar) +
            "</TD><TD ALIGN=\"right\">" + HtmlEscape(row.Distance) + "</TD></TR>\r\n";
  return html;
}
