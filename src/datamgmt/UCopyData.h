#pragma once
// Copied indicators: every stored value of an indicator in a reference dekad copied to each dekad
// of a range under a new code, for every region and year. A copy in a dekad of the following
// calendar year belongs to the following year.

#include <string>
#include <vector>

#include "datamgmt/UDerivation.h"

// Whether a copy for aTarget gets the reference value's year plus one.
bool CopyToNextYear(int aRefDekad, int aStartDekad, int aEndDekad, int aTarget);
// The copies of aReference for the dekad aTarget of the range aStart..aEnd (across the year end
// when the end is before the start); none for the reference dekad itself.
std::vector<TValueRow> CopyRows(const std::vector<TValueRow>& aReference, int aRefDekad, int aStartDekad,
                                int aEndDekad, int aTarget);

// The refusal of a copy under the source's own code, by the page and by the operation.
inline constexpr const char* kSameCodeCopy =
    "You cannot copy data for an indicator and store the results under the same code!";

// The operation of the copy page. Refuses equal codes.
class TCopying : public TDerivation {
 public:
  TCopying(TImportObserver& aLog, TArgs aArgs, int aRefDekad, int aStartDekad, int aEndDekad)
      : TDerivation(aLog, std::move(aArgs)), FRefDekad(aRefDekad), FStartDekad(aStartDekad), FEndDekad(aEndDekad) {}

 protected:
  void CheckArguments() const override;
  TDerivationTexts Texts() const override;
  bool Begin() override;
  // The dekads of the range but the reference dekad.
  std::vector<int> Steps() const override;
  std::vector<TValueRow> Compute(int aDekad) override;
  void Stored(int aDekad, const TStoreOutcome& aOutcome) override;

 private:
  int FRefDekad, FStartDekad, FEndDekad;
  std::vector<TValueRow> FReference;  // the stored values of the reference dekad
};
// The same on one thread.
void CopyDekadValues(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite, int aRefDekad,
                     int aStartDekad, int aEndDekad, const std::string& aNewCode, TImportObserver& aLog,
                     const TConfirm& aConfirm);
