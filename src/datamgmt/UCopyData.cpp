#include "datamgmt/UCopyData.h"

#include <stdexcept>

bool CopyToNextYear(int aRefDekad, int aStartDekad, int aEndDekad, int aTarget) {
  return (aRefDekad < aStartDekad && aStartDekad > aEndDekad && aTarget <= aEndDekad) ||
         (aRefDekad > aStartDekad && aStartDekad <= aEndDekad);
}

std::vector<TValueRow> CopyRows(const std::vector<TValueRow>& aReference, int aRefDekad, int aStartDekad,
                                int aEndDekad) {
  std::vector<TValueRow> result;
  for (int target : DekadRange(aStartDekad, aEndDekad)) {
    if (target == aRefDekad) continue;
    const int shift = CopyToNextYear(aRefDekad, aStartDekad, aEndDekad, target) ? 1 : 0;
    for (TValueRow copy : aReference) {
      copy.Decade = target;
      copy.Year += shift;
      result.push_back(copy);
    }
  }
  return result;
}

void CopyDekadValues(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite, int aRefDekad,
                     int aStartDekad, int aEndDekad, const std::string& aNewCode, TImportObserver& aLog,
                     const TConfirm& aConfirm) {
  try {
    ValidatedCode(aIndicatorCode);
    ValidatedCode(aNewCode);
    ValidatedDekad(aRefDekad);
    ValidatedDekad(aStartDekad);
    ValidatedDekad(aEndDekad);
    TDerivationSetup setup;
    const TDerivationTexts texts{
        "About to copy data from table ", "About to copy available " + aIndicatorCode + " values",
        "About to copy available " + aIndicatorCode + " values. Continue?",
        "About to copy selected values. Canceled.\r\nOperation aborted by the user",
        "No crops found with yield statistics found in the database!"};
    if (PrepareDerivation(aCropNo, aIndicatorCode, texts, aLog, aConfirm, setup)) {
      aLog.Report("About to copy " + aIndicatorCode + " values. Ok", umtInfo);
      bool none = false;
      const TStoreOutcome outcome = StoreDerivedRows(aCropNo, aNewCode, aOverwrite, [&] {
        TStringList placeholders;
        placeholders.Add("StatCropNo=" + std::to_string(setup.QueryCrop));
        placeholders.Add("IndicatorCode=" + aIndicatorCode);
        placeholders.Add("DekadInYear=" + std::to_string(aRefDekad));
        const auto reference = ReadValueRows(".\\Queries\\AllIndicatorValues.sql", placeholders);
        none = reference.empty();
        return CopyRows(reference, aRefDekad, aStartDekad, aEndDekad);
      }, aLog);
      if (none) aLog.Report("No values available for the reference dekad!", umtInfo);
      ReportStoreOutcome(outcome, "copied values", aLog);
    }
  } catch (const std::exception& e) {
    aLog.Report(e.what(), umtError);
  }
  aLog.Report("Done!", umtInfo);
}
