/*
 * Keeps the one shared settings manager and fills it on creation: the region and crop lists come
 * from the database, then the debug level and maximum weight from INI values. A failed list load
 * is only reported, so creation goes on and the name lookups try the load again. Those lookups
 * match a code in the current settings against the lists. Run identifiers are drawn from the
 * database while the busy flag is clear; the flag then holds the number until a caller clears it.
 */
#include "framework/USettingsManager.h"

#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/UUserMessage.h"

namespace {

TSettingsManager* gInstance = nullptr;

std::string Ini(const std::string& aKey) { return TIniObject::Instance().getValue(aKey); }

}  // namespace

// --- TIndexedNutsArea ------------------------------------------------------------------------

const TPropertyTable& TIndexedNutsArea::ClassProperties() {
  using T = TIndexedNutsArea;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TPersistentObject::ClassProperties())
      .Integer("Id", &T::GetId, &T::SetId)
      .Integer("NutsCode", &T::GetNutsCode, &T::SetNutsCode)
      .String("NutsName", &T::GetNutsName, &T::SetNutsName)
      .String("RegCode", &T::GetRegCode, &T::SetRegCode)
      .Build();
  return table;
}

// The cast comes before the first write, so a source of another type leaves this object as it was.
void TIndexedNutsArea::Assign(const TPersistentObject& aSource) {
  const auto& s = CheckedCast<const TIndexedNutsArea>(aSource);
  FId = s.FId;
  FNutsCode = s.FNutsCode;
  FNutsName = s.FNutsName;
  FRegCode = s.FRegCode;
}

// --- TSettingsManager ------------------------------------------------------------------------

TSettingsManager& TSettingsManager::Instance() {
  // gInstance is set only once the constructor has returned, so nothing the constructor calls may
  // come back here: it would start a second manager.
  if (gInstance == nullptr) gInstance = new TSettingsManager();
  return *gInstance;
}

// The destructor resets gInstance, and deleting a null pointer does nothing, so a repeated call
// has no effect.
void TSettingsManager::FreeInstance() { delete gInstance; }

TSettingsManager::TSettingsManager() {
  LoadNutsAreas();
  LoadStatCrops();
  FSettings = std::make_unique<TSettings>();
  FSettings->SetExcludedYears("1900");
  long long debugLevel = 0;
  FDebugLevel = TryStrToIntFixed(Ini("DebugLevel"), debugLevel) ? static_cast<int>(debugLevel) : 0;
  const std::string maxWeight = Ini("MaxWeight");
  // Throwing here leaves gInstance null and releases the members built so far, while an unreadable
  // DebugLevel merely counts as 0.
  if (!TryStrToFloatFixed(maxWeight, FMaxWeight))
    throw EConvertError("'" + maxWeight + "' is not a valid floating point value");
}

TSettingsManager::~TSettingsManager() {
  if (gInstance == this) gInstance = nullptr;
}

// Region names need no repair here: the connection hands texts over as the UTF-8 bytes stored.
void TSettingsManager::LoadNutsAreas() {
  try {
    FNutsAreaCollection = IniDatabaseBroker().GetObjects(TIndexedNutsArea::ClassType(),
                                                         ".\\Queries\\AllNutsAreas.sql",
                                                         static_cast<const TIndexedCollection*>(nullptr));
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}

void TSettingsManager::LoadStatCrops() {
  try {
    FStatCropCollection = IniDatabaseBroker().GetObjects(TStatCrop::ClassType(), ".\\Queries\\AllStatCrops.sql",
                                                         static_cast<const TIndexedCollection*>(nullptr));
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}

std::string TSettingsManager::GetNutsName() {
  try {
    if (!FNutsAreaCollection) LoadNutsAreas();
    if (!FNutsAreaCollection) return "";
    // Positions run from 1 to size(), and the first area with the code wins. A list that loaded
    // but is empty is not loaded again.
    for (int i = 1; i <= FNutsAreaCollection->size(); ++i) {
      const auto* area = FNutsAreaCollection->getItemAs<TIndexedNutsArea>(i);
      if (area != nullptr && area->GetNutsCode() == FSettings->GetNUTS_CODE()) return area->GetNutsName();
    }
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
  return "";
}

std::string TSettingsManager::GetStatCropName() {
  try {
    if (!FStatCropCollection) LoadStatCrops();
    if (!FStatCropCollection) return "";
    for (int i = 1; i <= FStatCropCollection->size(); ++i) {
      const auto* crop = FStatCropCollection->getItemAs<TStatCrop>(i);
      if (crop != nullptr && crop->GetStatCropNo() == FSettings->GetSTAT_CROP_NO()) return crop->GetStatCropName();
    }
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
  return "";
}

int TSettingsManager::GetRunId() {
  // FBusy starts out true, so a caller must clear it with SetBusy(false) to draw a number. If the
  // broker then answers 41, later calls give 41 until the flag is cleared again.
  if (FBusy) return FSavedRunId;
  TDatabaseBroker& broker = IniDatabaseBroker();
  const TDbmsType kind = TDatabaseBroker::StrToDbmsType(IniDbmsName());
  const bool counted = kind == TDbmsType::Access || kind == TDbmsType::Sqlite;
  FSavedRunId = broker.GetNextValueFor(counted ? "RUN\\RUN_ID" : "RUNGEN");
  FBusy = true;
  return FSavedRunId;
}

void TSettingsManager::SetAppliesTo(char Value) {
  switch (Value) {
    case 'R': FAppliesTo = atRegression; break;
    case 'S': FAppliesTo = atScenario; break;
    case 'M': FAppliesTo = atMovingAverage; break;
    // 'N' and lower-case letters end here too, so after 'r' GetAppliesTo answers 'N'.
    default: FAppliesTo = atNone; break;
  }
}
