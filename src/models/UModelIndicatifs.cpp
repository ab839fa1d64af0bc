/*
 * Holds the stored summary of a model run in three kinds, regression, scenario and moving average,
 * together with the detail rows that belong to a run. A property table per class ties column names
 * to accessors and builds on the table of the parent class. The lists of years and indicators are
 * read from the database by RetrieveDetails, which the list accessors reach through
 * FetchWhenDirty; it resets FDirty when done. Assign takes over the run id and leaves the
 * remaining fields to CopyProps, while Compares judges whether two runs used the same settings.
 */
#include "models/UModelIndicatifs.h"

#include <cmath>
#include <locale>

#include "framework/UIniDatabase.h"
#include "models/UMovingAverageModel.h"
#include "framework/UUserMessage.h"
#include "framework/UTextUtilities.h"

namespace {

const char* const kQryExclYears = ".\\Queries\\ModelExclYears.sql";
const char* const kQryInclIndicators = ".\\Queries\\ModelInclIndicators.sql";
const char* const kQrySimYears = ".\\Queries\\ModelScenSimYears.sql";

// An empty name or "DUMMY" stands for no table chosen; the CheckTableName methods then put in the
// default of their class and keep other names.
bool IsDummyTableName(const std::string& aName) { return aName.empty() || aName == "DUMMY"; }

// Takes the comma-delimited entries of aSource (a sorted list keeps its own order and ignores
// repeats).
void TakeCommaText(TStringList& aList, const std::string& aSource) { aList.SetCommaText(aSource); }

// The year 1900 marks an entry that is no real year. One occurrence is removed per call, and a
// list without it stays unchanged.
void RemovePlaceholderYear(TStringList& aList) {
  const int i = aList.IndexOf("1900");
  if (i >= 0) aList.Delete(i);
}

// Sorting and ignoring repeats make the content independent of the order of entry: 1998, 1995,
// 1998 ends as 1995, 1998. SameList compares by position and relies on this for excluded years.
std::unique_ptr<TStringList> NewSortedYearList() {
  auto list = std::make_unique<TStringList>();
  list->SetSorted(true);
  list->SetDuplicates(dupIgnore);
  return list;
}

// The run's rows of a detail query, as objects of aClass.
std::unique_ptr<TAggregationList> DetailRows(TDatabaseBroker& aBroker, const TPersistentObjectClass& aClass,
                                             const std::string& aQuery, int aRunId) {
  // The run id is the single query parameter; the number is passed as text together with its type
  // name.
  TAggregationList params;
  params.add(new TSqlParameter("RunId", std::to_string(aRunId), "Integer"));
  return aBroker.GetObjects(aClass, aQuery, &params);
}

// Fetches the summary record of a run as its concrete class. The probe is a throwaway instance
// that supplies the class type and the query file. Returns null when the query finds no record and
// throws EInvalidCast when the object has another class.
template <class TRecord>
std::unique_ptr<TRecord> ReadOneRecord(TDatabaseBroker& aBroker, int aRunId) {
  TRecord probe;
  TAggregationList params;
  params.add(new TSqlParameter("RunId", std::to_string(aRunId), "Integer"));
  std::unique_ptr<TPersistentObject> found =
      aBroker.GetObject(probe.PersistentClassType(), probe.GetRefToQryDefIndicatifs(), &params);
  if (!found) return nullptr;
  auto* record = dynamic_cast<TRecord*>(found.get());
  if (record == nullptr) throw EInvalidCast();
  // Ownership moves to the typed pointer after the cast has been checked, so an exception above
  // still frees the object, and here it is not freed twice.
  found.release();
  return std::unique_ptr<TRecord>(record);
}

}  // namespace

// --- TModelIndicatifs --------------------------------------------------------------------------

TModelIndicatifs::TModelIndicatifs()
    : FExcludedYears(NewSortedYearList()), FIncludedIndicators(std::make_unique<TStringList>()) {}

TModelIndicatifs::~TModelIndicatifs() = default;

const TPropertyTable& TModelIndicatifs::ClassProperties() {
  using T = TModelIndicatifs;
  // Built once, on the first call, and shared by the instances. It starts from the parent's
  // properties, so the run's inherited columns are included. The names are the keys by which
  // values are stored, so a renamed accessor must keep its string.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TSavable::ClassProperties())
      .Integer("START_YEAR", &T::GetSTART_YEAR, &T::SetSTART_YEAR)
      .Integer("END_YEAR", &T::GetEND_YEAR, &T::SetEND_YEAR)
      .Integer("NUMBER_OF_YEARS", &T::GetNUMBER_OF_YEARS, &T::SetNUMBER_OF_YEARS)
      .String("TRANSFORM_YEARS", &T::GetTRANSFORM_YEARS, &T::SetTRANSFORM_YEARS)
      .Integer("YEAR_OFFSET", &T::GetYEAR_OFFSET,
               [](T& aObject, int aValue) { aObject.SetYEAR_OFFSET(aValue); })
      .Integer("ORDER_OF_TIMETREND", &T::GetORDER_OF_TIMETREND, &T::SetORDER_OF_TIMETREND)
      .Float("RSQ", &T::GetRSQ, &T::SetRSQ)
      .Float("RES_STD_DEV", &T::GetRES_STD_DEV, &T::SetRES_STD_DEV)
      .Float("CONST_COEF", &T::GetCONST_COEF, &T::SetCONST_COEF)
      .Float("TIMETREND_LIN", &T::GetTIMETREND_LIN, &T::SetTIMETREND_LIN)
      .Float("TIMETREND_QUAD", &T::GetTIMETREND_QUAD, &T::SetTIMETREND_QUAD)
      .Float("RES_DF", &T::GetRES_DF, &T::SetRES_DF)
      .Float("RMSQ_ERR_PRED", &T::GetRMSQ_ERR_PRED, &T::SetRMSQ_ERR_PRED)
      .Float("STD_ERR_PRED_NEW", &T::GetSTD_ERR_PRED_NEW, &T::SetSTD_ERR_PRED_NEW)
      .Build();
  return table;
}

// The field holds the enumerated type while the property is text; the getter and setter convert
// between the two with a matching pair of helpers.
std::string TModelIndicatifs::GetTRANSFORM_YEARS() const {
  return TGeneralModelHelper::TransformTypeToStr(FTransformYears);
}

void TModelIndicatifs::SetTRANSFORM_YEARS(const std::string& aValue) {
  FTransformYears = TGeneralModelHelper::StrToTransformType(aValue);
}

// The field is a floating-point number but the property is an integer, e.g. 1989.6 is given out as
// 1990.
int TModelIndicatifs::GetYEAR_OFFSET() const {
  return static_cast<int>(std::nearbyint(FYearOffset));  // default rounding: halves to even
}

// What is copied depends on the source: a class outside TSavable goes to the base implementation,
// another savable class gives its run id alone, and a model record gives its settings as well. The
// detail lists and FDirty are not touched here or in the CopyProps methods.
void TModelIndicatifs::Assign(const TPersistentObject& aSource) {
  const auto* savable = dynamic_cast<const TSavable*>(&aSource);
  if (savable == nullptr) {
    TPersistentObject::Assign(aSource);
    return;
  }
  FRunId = savable->GetRUN_ID();
  if (dynamic_cast<const TModelIndicatifs*>(savable) != nullptr) CopyProps(*savable);
}

// Copies just the fields named below, so a new field has to be added here if it is to travel with
// Assign. A source that is no model record changes nothing.
void TModelIndicatifs::CopyProps(const TSavable& aSource) {
  const auto* s = dynamic_cast<const TModelIndicatifs*>(&aSource);
  if (s == nullptr) return;
  FStartYear = s->FStartYear;
  FEndYear = s->FEndYear;
  FNumberOfYears = s->FNumberOfYears;
  FTransformYears = s->FTransformYears;
  // Goes through the getter, so the copy receives the offset rounded to a whole year.
  FYearOffset = s->GetYEAR_OFFSET();
  FOrderOfTimetrend = s->FOrderOfTimetrend;
  FRsq = s->FRsq;
  FResStdDev = s->FResStdDev;
  FResDf = s->FResDf;
}

// Position counts: A, B and B, A are different. Two empty lists are equal.
bool TModelIndicatifs::SameList(const TStringList& a, const TStringList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Equal means the same settings and the same lists; run id and results such as RSQ play no part.
// This record's own lists are read as they stand, without a fetch, so they must be filled before
// the call. The cast removes const because the accessors of the other record are not const.
bool TModelIndicatifs::Compares(const TSavable& aSavable) const {
  // The other record's lists come through its accessors, which may fetch its details.
  auto& other = const_cast<TModelIndicatifs&>(CheckedCast<const TModelIndicatifs>(aSavable));
  if (FStartYear != other.FStartYear || FEndYear != other.FEndYear ||
      FNumberOfYears != other.FNumberOfYears || FTransformYears != other.FTransformYears ||
      FOrderOfTimetrend != other.FOrderOfTimetrend)
    return false;
  // The offset is floating-point, so a small tolerance replaces an exact test: 1990 and 1990.0005
  // agree, 1990 and 1991 do not.
  if (std::fabs(FYearOffset - other.FYearOffset) >= 0.001) return false;
  if (!SameList(*FExcludedYears, other.GetExcludedYears())) return false;
  TStringList* otherIndicators = nullptr;
  other.GetIncludedIndicators(otherIndicators);
  return SameList(*FIncludedIndicators, *otherIndicators);
}

std::string TModelIndicatifs::ToString() const {
  return ClassName() + "(" + std::to_string(FRunId) + ")";
}

// The fetch comes first, as it may bring in the placeholder that the next step removes. The
// returned list still belongs to the record, and a later fetch empties and refills it.
TStringList& TModelIndicatifs::GetExcludedYears() {
  FetchWhenDirty();
  RemovePlaceholderYear(*FExcludedYears);
  return *FExcludedYears;
}

void TModelIndicatifs::SetExcludedYears(const std::string& aSource) {
  TakeCommaText(*FExcludedYears, aSource);
  // A placeholder standing alone is left in the list until GetExcludedYears drops it; from
  // "1900,1995" only 1995 remains at once.
  if (FExcludedYears->Count() > 1) RemovePlaceholderYear(*FExcludedYears);
}

// Hands out a pointer to the record's own list; the caller must not delete it.
void TModelIndicatifs::GetIncludedIndicators(TStringList*& IncludedIndicators) {
  FetchWhenDirty();
  IncludedIndicators = FIncludedIndicators.get();
}

void TModelIndicatifs::GetIncludedIndicators(TStringList*& IncludedIndicators,
                                             TStringList*& TValues, TStringList*& PValues) {
  GetIncludedIndicators(IncludedIndicators);
  // The t and p values exist for regression records. For other kinds both pointers keep what the
  // caller put in them, so set them to nullptr beforehand.
  if (auto* regression = dynamic_cast<TRegressionIndicatifs*>(this)) {
    TValues = &regression->IndicatorTValues();
    PValues = &regression->IndicatorPValues();
  }
}

// Fetches first, because the count of a list not yet read would be 0.
int TModelIndicatifs::GetNumInclIndicators() {
  FetchWhenDirty();
  return FIncludedIndicators->Count();
}

void TModelIndicatifs::SetIncludedIndicators(const std::string& aSource) {
  TakeCommaText(*FIncludedIndicators, aSource);
}

void TModelIndicatifs::ClearDetailLists() {
  FExcludedYears->Clear();
  FIncludedIndicators->Clear();
}

// Empties the lists before filling them, so that a repeated fetch replaces the entries instead of
// doubling them. The result lists count from 1, unlike the string lists.
void TModelIndicatifs::RetrieveDetails() {
  TDatabaseBroker& broker = IniDatabaseBroker();
  ClearDetailLists();
  auto years = DetailRows(broker, TExcludedYear::ClassType(), kQryExclYears, FRunId);
  for (int i = 1; i <= years->size(); ++i)
    FExcludedYears->Add(std::to_string(years->getItemAs<TExcludedYear>(i)->GetEXCLUDED_YEAR()));
  RetrieveUsedIndicators(broker, FRunId, FIncludedIndicators.get());
  // Reset last: when a query throws, this line is not reached and FDirty keeps its value.
  FDirty = false;
}

// Appends to the caller's list without clearing it, which RetrieveDetails has done beforehand. A
// null list throws before the database is asked.
void TModelIndicatifs::RetrieveUsedIndicators(TDatabaseBroker& DatabaseBroker, int aRunId,
                                              TStringList* List) {
  if (List == nullptr) throw std::runtime_error("Input argument of type TStrings not initialised!");
  auto rows = DetailRows(DatabaseBroker, TIncludedIndicator::ClassType(), kQryInclIndicators, aRunId);
  for (int i = 1; i <= rows->size(); ++i)
    List->Add(rows->getItemAs<TIncludedIndicator>(i)->GetINDICATOR_CODE());
}

// Reads a number in the fixed format first and falls back on the user's regional format. Where the
// regional separator is a comma, "3,5" fails the first attempt, becomes "3.5" and gives 3.5.
double TModelIndicatifs::StrToFloatEx(const std::string& aText) {
  const std::string trimmed = Trim(aText);
  double value = 0;
  if (TryStrToFloatFixed(trimmed, value)) return value;
  // The user's regional format: its decimal separator stands where '.' would.
  try {
    const char separator = std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    // Text that already contains a point is not retried: "1.234,5" would turn into "1.234.5", with
    // two separators.
    if (separator != '.' && trimmed.find('.') == std::string::npos) {
      std::string dotted = trimmed;
      for (char& c : dotted)
        if (c == separator) c = '.';
      if (TryStrToFloatFixed(dotted, value)) return value;
    }
  } catch (const std::runtime_error&) {
    // no usable regional setting: only the fixed format counts
  }
  // Stands outside the try block, so the handler above cannot swallow it. The message quotes the
  // text as given, before trimming.
  throw EConvertError(aText + " is not a valid floating point number!");
}

// --- TRegressionIndicatifs ---------------------------------------------------------------------

TRegressionIndicatifs::TRegressionIndicatifs()
    : FIndicatorTvalues(std::make_unique<TStringList>()),
      FIndicatorPvalues(std::make_unique<TStringList>()) {
  FTableName = "MODEL_REGR_INDICATIFS";
}

const TPropertyTable& TRegressionIndicatifs::ClassProperties() {
  using T = TRegressionIndicatifs;
  // Continues the table of TModelIndicatifs. RMSQ_ERR_PRED and STD_ERR_PRED_NEW are already
  // registered there, so they are not repeated.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TModelIndicatifs::ClassProperties())
      .Float("RSQ_ADJ", &T::GetRSQ_ADJ, &T::SetRSQ_ADJ)
      .Float("MALLOWS_CP", &T::GetMALLOWS_CP, &T::SetMALLOWS_CP)
      .Float("MAX_VAR_INFL_FACT", &T::GetMAX_VAR_INFL_FACT, &T::SetMAX_VAR_INFL_FACT)
      .Float("STD_ERR_PRED_MEAN", &T::GetSTD_ERR_PRED_MEAN, &T::SetSTD_ERR_PRED_MEAN)
      .Build();
  return table;
}

void TRegressionIndicatifs::Assign(const TPersistentObject& aSource) { TModelIndicatifs::Assign(aSource); }

// The common settings are copied first. A source of another model kind ends at the cast and so
// contributes those alone; a regression source adds its own statistics.
void TRegressionIndicatifs::CopyProps(const TSavable& aSource) {
  TModelIndicatifs::CopyProps(aSource);
  const auto* s = dynamic_cast<const TRegressionIndicatifs*>(&aSource);
  if (s == nullptr) return;
  FRsqAdj = s->FRsqAdj;
  FRmsqErrPred = s->FRmsqErrPred;
  FMallowsCp = s->FMallowsCp;
  FMaxVarInflFact = s->FMaxVarInflFact;
  FStdErrPredMean = s->FStdErrPredMean;
  FStdErrPredNew = s->FStdErrPredNew;
}

void TRegressionIndicatifs::CheckTableName() {
  if (IsDummyTableName(FTableName)) FTableName = "MODEL_REGR_INDICATIFS";
}

std::string TRegressionIndicatifs::GetRefToQryDefIndicatifs() const {
  return ".\\Queries\\ModelRegrIndicatifs.sql";
}

void TRegressionIndicatifs::SetIndicatorTValues(const std::string& aSource) {
  TakeCommaText(*FIndicatorTvalues, aSource);
}

void TRegressionIndicatifs::SetIndicatorPValues(const std::string& aSource) {
  TakeCommaText(*FIndicatorPvalues, aSource);
}

// The t and p values are emptied along with the indicators they belong to. RetrieveDetails does
// not read them back, so they have to be set after a fetch.
void TRegressionIndicatifs::ClearDetailLists() {
  TModelIndicatifs::ClearDetailLists();
  FIndicatorTvalues->Clear();
  FIndicatorPvalues->Clear();
}

// --- TScenarioIndicatifs -----------------------------------------------------------------------

TScenarioIndicatifs::TScenarioIndicatifs() : FSimilarYears(std::make_unique<TStringList>()) {
  FTableName = "MODEL_SCEN_INDICATIFS";
}

const TPropertyTable& TScenarioIndicatifs::ClassProperties() {
  using T = TScenarioIndicatifs;
  // Adds the scenario columns to those of TModelIndicatifs; the similar years are detail rows and
  // have no property here.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TModelIndicatifs::ClassProperties())
      .Integer("PCOMP_COUNT", &T::GetPCOMP_COUNT, &T::SetPCOMP_COUNT)
      .Float("PERC_EXPL_VARIANCE", &T::GetPERC_EXPL_VARIANCE, &T::SetPERC_EXPL_VARIANCE)
      .Float("CUTOFFD", &T::GetCUTOFFD, &T::SetCUTOFFD)
      .String("SCEN_MODEL_TYPE", &T::GetSCEN_MODEL_TYPE, &T::SetSCEN_MODEL_TYPE)
      .Build();
  return table;
}

void TScenarioIndicatifs::Assign(const TPersistentObject& aSource) { TModelIndicatifs::Assign(aSource); }

void TScenarioIndicatifs::CopyProps(const TSavable& aSource) {
  TModelIndicatifs::CopyProps(aSource);
  const auto* s = dynamic_cast<const TScenarioIndicatifs*>(&aSource);
  if (s == nullptr) return;
  FPCompCount = s->FPCompCount;
  FPercExplVariance = s->FPercExplVariance;
  FCutoffD = s->FCutoffD;
  FScenModelType = s->FScenModelType;
  FRmsqErrPred = s->FRmsqErrPred;
  FStdErrPredNew = s->FStdErrPredNew;
}

// The similar years are compared last, after the common settings agree. A model record that is no
// scenario has no such list, and then the common result stands. As in the parent, this record's
// own list must already be filled.
bool TScenarioIndicatifs::Compares(const TSavable& aSavable) const {
  if (!TModelIndicatifs::Compares(aSavable)) return false;
  auto* other = const_cast<TScenarioIndicatifs*>(dynamic_cast<const TScenarioIndicatifs*>(&aSavable));
  return other == nullptr || SameList(*FSimilarYears, other->GetSimilarYears());
}

void TScenarioIndicatifs::CheckTableName() {
  if (IsDummyTableName(FTableName)) FTableName = "MODEL_SCEN_INDICATIFS";
}

std::string TScenarioIndicatifs::GetRefToQryDefIndicatifs() const {
  return ".\\Queries\\ModelScenIndicatifs.sql";
}

void TScenarioIndicatifs::SetSCEN_MODEL_TYPE(const std::string& aValue) {
  // Keeps the first 255 bytes: a text of 300 is cut to 255, a shorter or empty one passes
  // unchanged.
  FScenModelType = aValue.substr(0, 255);
}

TStringList& TScenarioIndicatifs::GetSimilarYears() {
  FetchWhenDirty();
  RemovePlaceholderYear(*FSimilarYears);
  return *FSimilarYears;
}

// This list is created without sorting, so entries stay in the order given, and Compares sees a
// different order as a difference.
void TScenarioIndicatifs::SetSimilarYears(const std::string& aSource) {
  TakeCommaText(*FSimilarYears, aSource);
}

// Builds a new list from the stored text on each call; the caller owns it, and changes to it do
// not reach the record.
std::unique_ptr<TStringList> TScenarioIndicatifs::GetDistances() const {
  std::unique_ptr<TStringList> list = SplitDelimitedText(';', FDistances);
  // Makes the list join its entries with the same separator by which they were split.
  list->SetDelimiter(';');
  return list;
}

void TScenarioIndicatifs::ClearDetailLists() {
  TModelIndicatifs::ClearDetailLists();
  // Emptied too, so that a second fetch does not list every similar year twice.
  FSimilarYears->Clear();
}

void TScenarioIndicatifs::RetrieveDetails() {
  // Must come first: the parent's step clears the lists, FSimilarYears included, and would wipe
  // out years added before it.
  TModelIndicatifs::RetrieveDetails();
  auto rows = DetailRows(IniDatabaseBroker(), TSimilarYear::ClassType(), kQrySimYears, FRunId);
  for (int i = 1; i <= rows->size(); ++i)
    FSimilarYears->Add(std::to_string(rows->getItemAs<TSimilarYear>(i)->GetSIMILAR_YEAR()));
  FDirty = false;
}

// Reads the run's record, completes it with its details and returns the stored type. A run without
// a record gives an empty string, the same answer as a record whose type is empty.
std::string TScenarioIndicatifs::RetrieveUsedModelType(TDatabaseBroker& DatabaseBroker, int aRunId) {
  auto record = ReadOneRecord<TScenarioIndicatifs>(DatabaseBroker, aRunId);
  if (!record) return "";
  record->CheckTableName();
  record->RetrieveDetails();
  return record->GetSCEN_MODEL_TYPE();
}

// --- TMovingAvgIndicatifs ----------------------------------------------------------------------

TMovingAvgIndicatifs::TMovingAvgIndicatifs() { FTableName = "MODEL_MAVG_INDICATIFS"; }

const TPropertyTable& TMovingAvgIndicatifs::ClassProperties() {
  using T = TMovingAvgIndicatifs;
  // MAVG_MODEL_TYPE has no setter because it is derived from the window size by GetModelType and
  // has no field to write to.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TModelIndicatifs::ClassProperties())
      .Integer("WINDOW_SIZE", &T::GetWINDOW_SIZE, &T::SetWINDOW_SIZE)
      .Integer("MIN_NUM_YRS_WITH_DATA", &T::GetMIN_NUM_YRS_WITH_DATA, &T::SetMIN_NUM_YRS_WITH_DATA)
      .Integer("MIN_NUM_WINDOWS", &T::GetMIN_NUM_WINDOWS, &T::SetMIN_NUM_WINDOWS)
      .Float("MODEL_EFF", &T::GetMODEL_EFF, &T::SetMODEL_EFF)
      .String("MAVG_MODEL_TYPE", &T::GetModelType, nullptr)
      .Build();
  return table;
}

void TMovingAvgIndicatifs::Assign(const TPersistentObject& aSource) { TModelIndicatifs::Assign(aSource); }

void TMovingAvgIndicatifs::CopyProps(const TSavable& aSource) {
  TModelIndicatifs::CopyProps(aSource);
  const auto* s = dynamic_cast<const TMovingAvgIndicatifs*>(&aSource);
  if (s == nullptr) return;
  FWindowSize = s->FWindowSize;
  FMinNumYrsWithData = s->FMinNumYrsWithData;
  FMinNumWindows = s->FMinNumWindows;
  FRmsqErrPred = s->FRmsqErrPred;
  FStdErrPredNew = s->FStdErrPredNew;
}

// The argument is ignored: whatever record is passed counts as equal, and window size or years
// have no influence.
bool TMovingAvgIndicatifs::Compares(const TSavable&) const { return true; }

void TMovingAvgIndicatifs::CheckTableName() {
  if (IsDummyTableName(FTableName)) FTableName = "MODEL_MAVG_INDICATIFS";
}

std::string TMovingAvgIndicatifs::GetRefToQryDefIndicatifs() const {
  return ".\\Queries\\ResultMovingAvgIndicatifs.sql";
}

// The type follows from the window size: 0 means no moving average, while another value such as 5
// gives the simple one.
std::string TMovingAvgIndicatifs::GetModelType() const {
  return MovingAverageModelTypeName(FWindowSize != 0 ? maSimple : maNone);
}

// Replaces the parent's method without calling it: excluded years are the one detail read here,
// and the indicator list is left as it is.
void TMovingAvgIndicatifs::RetrieveDetails() {
  TDatabaseBroker& broker = IniDatabaseBroker();
  FExcludedYears->Clear();
  auto years = DetailRows(broker, TExcludedYear::ClassType(), kQryExclYears, FRunId);
  for (int i = 1; i <= years->size(); ++i)
    FExcludedYears->Add(std::to_string(years->getItemAs<TExcludedYear>(i)->GetEXCLUDED_YEAR()));
  FDirty = false;
}

// Works like the scenario version, but the name returned is computed from the window size of the
// record found.
std::string TMovingAvgIndicatifs::RetrieveUsedModelType(TDatabaseBroker& DatabaseBroker, int aRunId) {
  auto record = ReadOneRecord<TMovingAvgIndicatifs>(DatabaseBroker, aRunId);
  if (!record) return "";
  record->CheckTableName();
  record->RetrieveDetails();
  return record->GetModelType();
}

// --- detail rows -------------------------------------------------------------------------------

namespace {

// Detail rows are not meant to be compared. Their Compares methods call this to tell the user,
// naming the class of the row, and then still return an answer.
void WarnUnintendedCompares(const TObject& aRow) {
  GetUserMessage().setText("Unintended use of method Compares in class " + aRow.ClassName(), umtWarning);
}

}  // namespace

TExcludedYear::TExcludedYear() { FTableName = "MODEL_EXCL_YEARS"; }

const TPropertyTable& TExcludedYear::ClassProperties() {
  using T = TExcludedYear;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TSavable::ClassProperties())
      .Integer("EXCLUDED_YEAR", &T::GetEXCLUDED_YEAR, &T::SetEXCLUDED_YEAR)
      .Build();
  return table;
}

// Copies between rows of the same class; other sources go to the base implementation. The run id
// is set here directly, without CopyProps.
void TExcludedYear::Assign(const TPersistentObject& aSource) {
  const auto* s = dynamic_cast<const TExcludedYear*>(&aSource);
  if (s == nullptr) {
    TPersistentObject::Assign(aSource);
    return;
  }
  FRunId = s->FRunId;
  FExcludedYear = s->FExcludedYear;
}

// Takes the run id alone, so the year of this row survives. Use Assign to copy the whole row.
void TExcludedYear::CopyProps(const TSavable& aSource) { FRunId = aSource.GetRUN_ID(); }

void TExcludedYear::CheckTableName() {
  if (IsDummyTableName(FTableName)) FTableName = "MODEL_EXCL_YEARS";
}

bool TExcludedYear::Compares(const TSavable& aSavable) const {
  WarnUnintendedCompares(*this);
  const auto* other = dynamic_cast<const TExcludedYear*>(&aSavable);
  // The year decides; rows of different runs with the same year are equal. A row of another class
  // is unequal.
  return other != nullptr && other->FExcludedYear == FExcludedYear;
}

// Adds the year to the inherited parameters, because one run can exclude several years and its id
// alone would not tell the rows apart.
std::unique_ptr<TAggregationList> TExcludedYear::GetParamList() const {
  auto list = TSavable::GetParamList();
  list->add(new TSqlParameter("ExcludedYear", std::to_string(FExcludedYear), "Integer"));
  return list;
}

std::string TExcludedYear::ToString() const {
  return ClassName() + "(" + std::to_string(FRunId) + ", " + std::to_string(FExcludedYear) + ")";
}

TIncludedIndicator::TIncludedIndicator() { FTableName = "MODEL_INCL_INDICATORS"; }

const TPropertyTable& TIncludedIndicator::ClassProperties() {
  using T = TIncludedIndicator;
  // INDICATOR_CODE is the column that RetrieveUsedIndicators reads into the list; the coefficient
  // and its t and p values are reached through the row itself.
  static const TPropertyTable table = TPropertyTableBuilder<T>(TSavable::ClassProperties())
      .String("INDICATOR_CODE", &T::GetINDICATOR_CODE, &T::SetINDICATOR_CODE)
      .Float("MODEL_COEF", &T::GetMODEL_COEF, &T::SetMODEL_COEF)
      .Float("COEF_TVALUE", &T::GetCOEF_TVALUE, &T::SetCOEF_TVALUE)
      .Float("COEF_PVALUE", &T::GetCOEF_PVALUE, &T::SetCOEF_PVALUE)
      .Build();
  return table;
}

void TIncludedIndicator::Assign(const TPersistentObject& aSource) {
  const auto* s = dynamic_cast<const TIncludedIndicator*>(&aSource);
  if (s == nullptr) {
    TPersistentObject::Assign(aSource);
    return;
  }
  FRunId = s->FRunId;
  FIndicatorCode = s->FIndicatorCode;
  FModelCoef = s->FModelCoef;
  FCoefTValue = s->FCoefTValue;
  FCoefPValue = s->FCoefPValue;
}

// As with the excluded years, the run id is taken and the indicator's own values stay.
void TIncludedIndicator::CopyProps(const TSavable& aSource) { FRunId = aSource.GetRUN_ID(); }

void TIncludedIndicator::CheckTableName() {
  if (IsDummyTableName(FTableName)) FTableName = "MODEL_INCL_INDICATORS";
}

bool TIncludedIndicator::Compares(const TSavable& aSavable) const {
  WarnUnintendedCompares(*this);
  const auto* other = dynamic_cast<const TIncludedIndicator*>(&aSavable);
  // Compares the codes exactly, including upper and lower case; the coefficient and its statistics
  // are not considered.
  return other != nullptr && other->FIndicatorCode == FIndicatorCode;
}

std::string TIncludedIndicator::ToString() const {
  return ClassName() + "(" + std::to_string(FRunId) + ", " + FIndicatorCode + ")";
}

TSimilarYear::TSimilarYear() { FTableName = "MODEL_SCEN_SIM_YEARS"; }

const TPropertyTable& TSimilarYear::ClassProperties() {
  using T = TSimilarYear;
  static const TPropertyTable table = TPropertyTableBuilder<T>(TSavable::ClassProperties())
      .Integer("SIMILAR_YEAR", &T::GetSIMILAR_YEAR, &T::SetSIMILAR_YEAR)
      .Float("EUCLID_DISTANCE", &T::GetEUCLID_DISTANCE, &T::SetEUCLID_DISTANCE)
      .Build();
  return table;
}

void TSimilarYear::Assign(const TPersistentObject& aSource) {
  const auto* s = dynamic_cast<const TSimilarYear*>(&aSource);
  if (s == nullptr) {
    TPersistentObject::Assign(aSource);
    return;
  }
  FRunId = s->FRunId;
  FSimilarYear = s->FSimilarYear;
  FEuclidDistance = s->FEuclidDistance;
}

// Moves the row to the source's run while year and distance stay as they are.
void TSimilarYear::CopyProps(const TSavable& aSource) { FRunId = aSource.GetRUN_ID(); }

void TSimilarYear::CheckTableName() {
  if (IsDummyTableName(FTableName)) FTableName = "MODEL_SCEN_SIM_YEARS";
}

bool TSimilarYear::Compares(const TSavable& aSavable) const {
  WarnUnintendedCompares(*this);
  const auto* other = dynamic_cast<const TSimilarYear*>(&aSavable);
  // The distance plays no part: the same year at distances 0.2 and 0.7 is equal.
  return other != nullptr && other->FSimilarYear == FSimilarYear;
}

// The year joins the inherited parameters, since a scenario run can have several similar years.
std::unique_ptr<TAggregationList> TSimilarYear::GetParamList() const {
  auto list = TSavable::GetParamList();
  list->add(new TSqlParameter("SimilarYear", std::to_string(FSimilarYear), "Integer"));
  return list;
}

std::string TSimilarYear::ToString() const {
  return ClassName() + "(" + std::to_string(FRunId) + ", " + std::to_string(FSimilarYear) + ")";
}
