#pragma once
// The scenario report's hindcast table as HTML rows, from the rows the scenario model hands over:
// one "<TR><TD>year</TD><TD>similar years</TD><TD ALIGN="right">distance</TD></TR>" per row, each
// ending in CR LF, the texts escaped for HTML. Widget-free.

#include <string>
#include <vector>

#include "models/UScenarioModel.h"

std::string HindcastTableRows(const std::vector<TTblRowJkResults>& aRows);
