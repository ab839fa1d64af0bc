/*
 * Checks a new indicator's code and name, works out its number and inserts its row.
 * AddNewIndicator runs the checks that need no database first, then reads the existing indicators
 * and goes on to the insert only when the code is free and a number is left. Refusals come back as
 * text in the result, while a closed connection raises. The user message and the array manager's
 * update follow only after a successful insert.
 */
#include "datamgmt/UNewIndicator.h"

#include <algorithm>
#include <cctype>

#include "datamgmt/ULineReader.h"
#include "framework/UArrayManager.h"
#include "framework/UEntities.h"
#include "framework/USettingsManagerBase.h"
#include "framework/UUserMessage.h"
#include "framework/UTextUtilities.h"

std::string CheckNewIndicator(const std::string& aCode, const std::string& aName) {
  if (aCode.empty()) return "Code cannot be empty!";
  // The parameter is unsigned char because std::isspace is undefined for the negative values that
  // bytes above 127 have where char is signed.
  if (std::any_of(aCode.begin(), aCode.end(), [](unsigned char c) { return std::isspace(c); }))
    return "Code should not contain any whitespace!";
  if (aCode.find('.') != std::string::npos) return "Code should not contain any period!";
  if (!IsValidIndicatorCode(aCode))
    return "Code should contain only letters, digits, underscores and hyphens!";
  if (aCode.size() > kIndicatorCodeLength)
    return "Code should not be longer than " + std::to_string(kIndicatorCodeLength) + " characters!";
  // Trimmed as AddNewIndicator trims it before storing, so the length tested is the length stored.
  const std::string_view name = TrimView(aName);
  if (name.empty()) return "Name cannot be empty!";
  std::string why;
  if (!IsReadableText(name, why)) return "Name cannot be stored, because " + why + "!";
  if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c == '\n' || c == '\r'; }))
    return "Name should not contain any line break!";
  // Line breaks fall in this range too; they are tested before it to get their own message.
  if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
    return "Name should not contain any control character!";
  // The stored name is the two-digit number, a blank and the name.
  const size_t longest = kIndicatorNameLength - 3;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
  // letter counts as one. This relies on the text having passed IsReadableText. The limit is 100 -
  // 3 = 97 characters.
  const auto characters = std::count_if(name.begin(), name.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; });
  if (static_cast<size_t>(characters) > longest)
    return "Name should not be longer than " + std::to_string(longest) + " characters!";
  return "";
}

// Only the first two characters count: "12 Rain" gives 12, but "7 Rain" gives 0 because its second
// character is a blank.
int IndicatorNumberOf(const std::string& aStoredName) {
  if (aStoredName.size() < 2 || !std::isdigit(static_cast<unsigned char>(aStoredName[0])) ||
      !std::isdigit(static_cast<unsigned char>(aStoredName[1])))
    return 0;
  return (aStoredName[0] - '0') * 10 + (aStoredName[1] - '0');
}

namespace {

std::unique_ptr<TAggregationList> Indicators(TDatabaseBroker& aBroker) {
  TStringList flags;
  flags.Add("WriteProtected='TRUE', 'T', 'Y', 'FALSE', 'F', 'N'");
  return aBroker.GetObjects(TIndicator::ClassType(), ".\\Queries\\Indicators.sql", &flags);
}

// Names without a number count as 0, so an empty list gives 0 and the first new indicator takes
// number 1.
int HighestNumber(const TAggregationList& aIndicators) {
  int highest = 0;
  for (int i = 1; i <= aIndicators.size(); ++i)
    highest = std::max(highest, IndicatorNumberOf(static_cast<const TIndicator*>(aIndicators.getItem(i))->GetIndicatorName()));
  return highest;
}

std::string NumberAfter(const TAggregationList& aIndicators) {
  return TSettingsManagerBase::TwoDigits(HighestNumber(aIndicators) + 1);
}

}  // namespace

// A preview that reserves nothing: AddNewIndicator reads the list again, so the stored number is
// higher when another indicator was added in between.
std::string NewIndicatorNumber(TDatabaseBroker& aBroker) { return NumberAfter(*Indicators(aBroker)); }

TNewIndicatorResult AddNewIndicator(TDatabaseBroker& aBroker, const std::string& aCode,
                                    const std::string& aName) {
  TNewIndicatorResult result;
  const std::string code(TrimView(aCode));
  result.Error = CheckNewIndicator(code, aName);
  if (!result.Error.empty()) return result;
  // Read once, so that the duplicate test, the limit and the number rest on the same list.
  const auto indicators = Indicators(aBroker);
  // Stored codes are trimmed like the new one, so that padding cannot hide a duplicate.
  for (int i = 1; i <= indicators->size(); ++i)
    if (std::string(TrimView(static_cast<const TIndicator*>(indicators->getItem(i))->GetIndicatorCode())) == code) {
      result.Error = "Indicator code already in use";
      return result;
    }
  // After 99 would come 100, which IndicatorNumberOf would read back as 10.
  if (HighestNumber(*indicators) >= 99) {
    result.Error = "Input value exceeds maximum: indicator names are numbered 01 to 99, and number 99 is in use, "
                   "so no new indicator can be numbered.";
    return result;
  }
  result.StoredName = NumberAfter(*indicators) + " " + std::string(TrimView(aName));
  TSQLConnection* connection = aBroker.GetSQLConnection();
  if (connection == nullptr || !connection->Connected())
    throw std::runtime_error("Connection to database is not open");
  auto insert = connection->Prepare(aBroker.GetStatementText(".\\Queries\\InsertIndicator.sql", true));
  insert->BindText("IndicatorCode", code);
  insert->BindText("IndicatorName", result.StoredName);
  if (insert->Execute() < 1) {
    result.Error = "Indicator " + code + " could not be added.";
    return result;
  }
  result.Added = true;
  GetUserMessage().setText("Indicator " + code + " added successfully.", umtInfo);
  // Told last, so that the array manager gets no name whose row was not inserted.
  TArrayManager::Instance().AddIndicatorName(code, result.StoredName);
  return result;
}
