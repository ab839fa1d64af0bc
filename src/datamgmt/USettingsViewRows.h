#pragma once
// The settings viewer without widgets: the texts of a grid row for one settings set, and which
// sets each grid lists under its dekad and analysis filters with the row it proposes.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/UUserMessage.h"

class TSettings;

// The grid columns 1 to 8 of one set.
struct TSettingsViewRow {
  std::string Indicators;
  std::string Dekad;
  std::string Analysis;
  std::string DateSaved;
  std::string Author;
  std::string TargetYear;
  std::string Description;
  std::string RunId;
};

// The two-digit number of an indicator code ("00" when unknown).
using TIndicatorNumberOf = std::function<std::string(const std::string& aCode)>;

// "trend " for a set with a trend; the sorted two-digit numbers of a regression set's forced and
// free indicators or a scenario set's included ones (codes "" and "0" left out), joined by " + ";
// "+ " between the two when both exist.
std::string IndicatorSummary(const TSettings& aSettings, const TIndicatorNumberOf& aNumberOf);
// "dd/mm/yyyy" of a time stamp of 14 or more characters, else aToday.
std::string DateSavedText(const std::string& aTimestamp, const std::string& aToday);
TSettingsViewRow SettingsViewRow(const TSettings& aSettings, const TIndicatorNumberOf& aNumberOf,
                                 const std::string& aToday);

// The sets a grid lists (in the order given) and the index of the proposed one (-1: none).
struct TSettingsListing {
  std::vector<const TSettings*> Rows;
  int Proposed = -1;
};

// The database page: the sets of the current dekad and analysis as far as the filters ask; the
// proposed row is the last listed set with the current dekad and analysis.
TSettingsListing ListDatabaseSets(const std::vector<const TSettings*>& aSets, bool aDekadFilter,
                                  bool aAnalysisFilter, int aDekad, TAnalysisType aAnalysis);

// The file page: the (analysis, dekad) pairs tried in order; each analysis kind in member order
// when the analysis filter is off, dekads 1 to 36 when the dekad filter is off.
std::vector<std::pair<TAnalysisType, int>> FileSetsToTry(bool aDekadFilter, bool aAnalysisFilter, int aDekad,
                                                         TAnalysisType aAnalysis);
