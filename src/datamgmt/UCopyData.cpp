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

void TCopying::CheckArguments() const {
  ValidatedCode(FArgs.SourceCode);
  ValidatedCode(FArgs.NewCode);
  ValidatedDekad(FRefDekad);
  ValidatedDekad(FStartDekad);
  ValidatedDekad(FEndDekad);
}

TDerivationTexts TCopying::Texts() const {
  const std::string& code = FArgs.SourceCode;
  return {"About to copy data from table ",
          "About to copy available " + code + " values",
          "About to copy available " + code + " values. Continue?",
          "About to copy selected values. Canceled.\r\nOperation aborted by the user",
          "About to copy " + code + " values. Ok",
          "No crops found with yield statistics found in the database!"};
}

std::vector<TValueRow> TCopying::Compute() {
  TStringList placeholders;
  placeholders.Add("StatCropNo=" + std::to_string(FSetup.QueryCrop));
  placeholders.Add("IndicatorCode=" + FArgs.SourceCode);
  placeholders.Add("DekadInYear=" + std::to_string(FRefDekad));
  const auto reference = ReadValueRows(".\\Queries\\AllIndicatorValues.sql", placeholders);
  FNone = reference.empty();
  return CopyRows(reference, FRefDekad, FStartDekad, FEndDekad);
}

void TCopying::Stored(const TStoreOutcome& aOutcome) {
  if (FNone) Log().Report("No values available for the reference dekad!", umtInfo);
  ReportStoreOutcome(aOutcome, "copied values", Log());
}

void CopyDekadValues(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite, int aRefDekad,
                     int aStartDekad, int aEndDekad, const std::string& aNewCode, TImportObserver& aLog,
                     const TConfirm& aConfirm) {
  TCopying(aLog, {aCropNo, aIndicatorCode, aOverwrite, aNewCode}, aRefDekad, aStartDekad, aEndDekad)
      .Execute(aConfirm);
}
