/*
 * Reads and changes the excluded years of a region and crop through SQL files run by the database
 * broker. Storing and removing share one path and differ only in the query file.
 */
#include "app/UStatRegionExclusions.h"

#include "framework/UDatabaseBroker.h"

namespace statregionexclusions {

namespace {

// The list takes pointers to non-const objects, hence the cast. The broker's count is returned
// unchanged.
long long Write(const std::string& aFile, const TStatRegionExclusion& aExclusion) {
  TAssociationList list;
  list.add(const_cast<TStatRegionExclusion*>(&aExclusion));
  return TDatabaseBroker::Instance().PersistObjects(TStatRegionExclusion::ClassType(), aFile, list);
}

}  // namespace

std::vector<TExclusion> Load(int aNutsCode, int aStatCropNo) {
  TAggregationList params;
  params.add(new TSqlParameter("NutsCode", std::to_string(aNutsCode), "Integer"));
  params.add(new TSqlParameter("StatCropNo", std::to_string(aStatCropNo), "Integer"));
  auto rows = TDatabaseBroker::Instance().GetObjects(TStatRegionExclusion::ClassType(),
                                                     ".\\Queries\\StatRegionExclusion.sql", &params);
  std::vector<TExclusion> exclusions;
  // The last index is inclusive. The cast relies on the class type requested above; year and
  // reason are copied out before the rows are released.
  for (int i = rows->getFirstIndex(); i <= rows->getLastIndex(); ++i) {
    const auto* row = static_cast<const TStatRegionExclusion*>(rows->getItem(i));
    exclusions.push_back({row->GetYear(), row->GetReason()});
  }
  return exclusions;
}

long long Store(const TStatRegionExclusion& aExclusion) {
  return Write(".\\Queries\\InsertStatRegionExclusion.sql", aExclusion);
}

long long Remove(const TStatRegionExclusion& aExclusion) {
  return Write(".\\Queries\\DeleteStatRegionExclusion.sql", aExclusion);
}

}  // namespace statregionexclusions
