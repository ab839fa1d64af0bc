#pragma once
// The exclusions of years that the analyst stored for a region and crop, with a reason, in table
// STAT_REGION_EXCLUSIONS: read, stored and removed through their query files with bound
// parameters, on the broker's open connection.

#include <string>
#include <vector>

#include "framework/UEntities.h"

namespace statregionexclusions {

constexpr int kMaxReasonLength = 128;

struct TExclusion {
  int Year = 0;
  std::string Reason;
};

// StatRegionExclusion.sql for the region and crop, by year.
std::vector<TExclusion> Load(int aNutsCode, int aStatCropNo);
// InsertStatRegionExclusion.sql / DeleteStatRegionExclusion.sql with the object's properties
// bound; the number of rows written. Database errors are raised.
long long Store(const TStatRegionExclusion& aExclusion);
long long Remove(const TStatRegionExclusion& aExclusion);

}  // namespace statregionexclusions
