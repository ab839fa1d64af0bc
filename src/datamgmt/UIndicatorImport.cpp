/*
 * Prepares an import of indicator values: it checks the indicator and the crop against the
 * database, chooses the table, asks the analyst and loads what the files will be checked against.
 * Prepare does this in a fixed order and leaves its result in FTarget and FRegions, which a
 * derived class's Run works with. The free functions look up codes and names in the INI settings
 * and the database.
 */
#include "datamgmt/UIndicatorImport.h"

#include "framework/UCalendar.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/UTextUtilities.h"

TIndicatorImport::TIndicatorImport(TImportObserver& aObserver, double aMissingFallback)
    : TDataOperation(aObserver), FMissingFallback(aMissingFallback) {}

double GetMissingValueCode(double aFallback, bool& aFound) {
  double code = 0;
  // aFound decides, not the number, so a configured code of 0 is accepted as a code and is not
  // mistaken for a failed conversion.
  aFound = TryStrToFloatFixed(TIniObject::Instance().getValue("MissingVoskValue"), code);
  return aFound ? code : aFallback;
}

std::string MissingCodeText(double aCode) { return FloatToStrGeneral(aCode); }

// The stored codes are trimmed but aCode is not, so the caller must pass it without blanks. The
// list counts from 1.
bool IndicatorExists(const std::string& aCode) {
  auto indicators = IniDatabaseBroker().GetObjects(TIndicator::ClassType(), ".\\Queries\\AllIndicators.sql",
                                                   static_cast<const TStringList*>(nullptr));
  for (int i = 1; i <= indicators->size(); ++i)
    if (TrimView(static_cast<const TIndicator*>(indicators->getItem(i))->GetIndicatorCode()) == aCode) return true;
  return false;
}

// Prepare takes the empty result as the sign of an unknown crop number.
std::string StatCropName(int aCropNo) {
  auto crops = IniDatabaseBroker().GetObjects(TStatCrop::ClassType(), ".\\Queries\\AllStatCrops.sql",
                                              static_cast<const TStringList*>(nullptr));
  for (int i = 1; i <= crops->size(); ++i) {
    const auto* crop = static_cast<const TStatCrop*>(crops->getItem(i));
    if (crop->GetStatCropNo() == aCropNo) return crop->GetStatCropName();
  }
  return "";
}

void TIndicatorImport::ReadMissingValueCode() {
  bool found = false;
  FTarget.MissingCode = GetMissingValueCode(FMissingFallback, found);
  // Asked once per import: the message would otherwise repeat for every line.
  if (!found)
    FObserver->Report("Unable to retrieve the missing value code for Vosk-files. Code " +
                         MissingCodeText(FMissingFallback) + " assumed.",
                     umtError);
}

bool TIndicatorImport::Prepare(const TIndicatorImportArgs& aArgs, const TConfirm& aConfirm) {
  // An exception from the database is reported and becomes a false result, so callers of Prepare
  // have just one way of refusal to handle.
  try {
    TDatabaseBroker& broker = IniDatabaseBroker();
    FTarget.Broker = &broker;
    FTarget.CropNo = aArgs.CropNo;
    FTarget.IndicatorCode = aArgs.IndicatorCode;
    FTarget.Overwrite = aArgs.Overwrite;
    // Values of an indicator or a crop the database does not know would be stored unseen.
    if (!IndicatorExists(aArgs.IndicatorCode)) {
      FObserver->Report("Indicator code " + aArgs.IndicatorCode +
                            " is not in table INDICATORS; nothing was imported.",
                        umtError);
      return false;
    }
    // Crop number 0 stands for no particular crop and is not looked up.
    if (aArgs.CropNo != 0 && StatCropName(aArgs.CropNo).empty()) {
      FObserver->Report("There is no crop with number " + std::to_string(aArgs.CropNo) +
                            " in table STAT_CROP; nothing was imported.",
                        umtError);
      return false;
    }
    TAggregationList params;
    params.add(new TSqlParameter("IndicatorCode", aArgs.IndicatorCode, "String"));
    const long long cropValues =
        CountOf(broker.GetScalarResult(QueryFile("Any", TIndicatorTable::CropIndicatorData), &params));
    const long long allValues =
        CountOf(broker.GetScalarResult(QueryFile("Any", TIndicatorTable::IndicatorData), &params));
    // A code stays in the table that already holds its values, with the crop table first if both
    // do; the crop number decides just for a code without values. With 0 crop values, 40 general
    // values and crop 3, the target is INDICATOR_DATA, StoredCode is true and the crop number
    // becomes 0.
    if (cropValues > 0)
      FTarget.Table = TIndicatorTable::CropIndicatorData;
    else if (allValues > 0)
      FTarget.Table = TIndicatorTable::IndicatorData;
    else
      FTarget.Table = TableOfCrop(aArgs.CropNo);
    // Counts for the chosen table alone: values in the other one do not make the code stored here.
    FTarget.StoredCode =
        (FTarget.Table == TIndicatorTable::CropIndicatorData ? cropValues : allValues) > 0;
    if (FTarget.Table == TIndicatorTable::IndicatorData) FTarget.CropNo = 0;
    // Rows of the crop table belong to a crop, so a code that lives there cannot be imported
    // without a crop number.
    if (FTarget.Table == TIndicatorTable::CropIndicatorData && aArgs.CropNo == 0) {
      FObserver->Report(
          "About to import values into table CROP_INDICATOR_DATA but invalid crop number received!",
          umtError);
      return false;
    }
    FObserver->Report("About to import data into table " + TableName(FTarget.Table) + ".", umtInfo);
    const std::string start = GetAgriculturalYearStart();
    if (start == "JAN")
      FObserver->Report("It is assumed that years are calendar years.", umtInfo);
    else
      FObserver->Report("It is assumed that years are campaign years which start in the month of " +
                           MonthName(MonthIndexOf(start)),
                       umtInfo);
    const std::string question =
        aArgs.CropNo != 0
            ? "About to import selected " + aArgs.IndicatorCode + " values for " +
                  StatCropName(aArgs.CropNo) + " (crop number " + std::to_string(aArgs.CropNo) +
                  "). Continue?"
            : "About to import selected " + aArgs.IndicatorCode + " values. Continue?";
    // The question comes before the regions are loaded and before anything is written, so a cancel
    // leaves the database as it was.
    if (!aConfirm(question)) {
      FObserver->Report("About to import selected values. Canceled.\r\nOperation aborted by the user",
                       umtInfo);
      return false;
    }
    FObserver->Report("About to import selected values. Ok", umtInfo);
    auto regions = broker.GetObjects(TNutsArea::ClassType(), ".\\Queries\\AllNutsAreas.sql",
                                     static_cast<const TStringList*>(nullptr));
    // Emptied first, so that a second Prepare on the same object does not keep regions of an
    // earlier one.
    FRegions.clear();
    for (int i = 1; i <= regions->size(); ++i)
      FRegions.insert(static_cast<const TNutsArea*>(regions->getItem(i))->GetNutsCode());
    ReadMissingValueCode();
    // Listing of the single values is switched on by a debug level above 0 in the INI settings.
    FTarget.ListValues = DebugLevelOfIni() > 0;
    return true;
  } catch (const std::exception& e) {
    FObserver->Report(e.what(), umtError);
    return false;
  }
}
