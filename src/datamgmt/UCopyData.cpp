/*
 * Copies the stored values of one reference dekad to the other dekads of a range under a new code.
 * Begin reads the reference rows once into FReference, Steps lists the target dekads, and Compute
 * derives the rows of one target from memory through CopyRows. Begin therefore has to come before
 * Compute. CopyToNextYear decides whether the copies move on by a year.
 */
#include "datamgmt/UCopyData.h"

#include <stdexcept>

bool CopyToNextYear(int aRefDekad, int aStartDekad, int aEndDekad, int aTarget) {
  // First case: the range crosses the year end and the target lies after it. With reference 28 and
  // range 34 to 3, target 35 keeps the year and target 2 gets the next one. Second case: with
  // reference 30 and range 1 to 5, the range belongs to the next year.
  return (aRefDekad < aStartDekad && aStartDekad > aEndDekad && aTarget <= aEndDekad) ||
         (aRefDekad > aStartDekad && aStartDekad <= aEndDekad);
}

std::vector<TValueRow> CopyRows(const std::vector<TValueRow>& aReference, int aRefDekad, int aStartDekad,
                                int aEndDekad, int aTarget) {
  std::vector<TValueRow> result;
  if (aTarget == aRefDekad) return result;
  const int shift = CopyToNextYear(aRefDekad, aStartDekad, aEndDekad, aTarget) ? 1 : 0;
  // The loop variable is a copy, so the reference rows stay unchanged for the next target. Apart
  // from dekad and year, the fields keep their values.
  for (TValueRow copy : aReference) {
    copy.Decade = aTarget;
    copy.Year += shift;
    result.push_back(copy);
  }
  return result;
}

void TCopying::CheckArguments() const {
  // The calls serve as checks; their results are dropped.
  ValidatedCode(FArgs.SourceCode);
  ValidatedCode(FArgs.NewCode);
  ValidatedDekad(FRefDekad);
  ValidatedDekad(FStartDekad);
  ValidatedDekad(FEndDekad);
  // Copies under the source's own code would replace its stored values of the other dekads.
  if (FArgs.SourceCode == FArgs.NewCode) throw std::runtime_error(kSameCodeCopy);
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

bool TCopying::Begin() {
  TStringList placeholders;
  placeholders.Add("StatCropNo=" + std::to_string(FSetup.QueryCrop));
  placeholders.Add("IndicatorCode=" + FArgs.SourceCode);
  placeholders.Add("DekadInYear=" + std::to_string(FRefDekad));
  FReference = ReadValueRows(".\\Queries\\AllIndicatorValues.sql", placeholders);
  if (FReference.empty()) Log().Report("No values available for the reference dekad!", umtInfo);
  // False without reference rows, as there is then nothing to copy.
  return !FReference.empty();
}

std::vector<int> TCopying::Steps() const {
  std::vector<int> dekads;
  // The reference dekad is left out here as well as in CopyRows: range 4 to 8 with reference 6
  // gives 4, 5, 7 and 8.
  for (const int d : DekadRange(FStartDekad, FEndDekad))
    if (d != FRefDekad) dekads.push_back(d);
  return dekads;
}

std::vector<TValueRow> TCopying::Compute(int aDekad) {
  return CopyRows(FReference, FRefDekad, FStartDekad, FEndDekad, aDekad);
}

void TCopying::Stored(int aDekad, const TStoreOutcome& aOutcome) {
  ReportStoreOutcome(aOutcome, "copied values for dekad " + std::to_string(aDekad), Log());
}

void CopyDekadValues(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite, int aRefDekad,
                     int aStartDekad, int aEndDekad, const std::string& aNewCode, TImportObserver& aLog,
                     const TConfirm& aConfirm) {
  TCopying(aLog, {aCropNo, aIndicatorCode, aOverwrite, aNewCode}, aRefDekad, aStartDekad, aEndDekad)
      .Execute(aConfirm);
}
