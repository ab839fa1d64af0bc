/*
 * Moves values between objects and data rows, SQL parameters or texts through tables of properties
 * instead of code for each class. An incoming value is matched to a property by name, converted to
 * the property's kind and checked for range before the setter runs, so a value that does not
 * convert never reaches the object. Access to a single property raises on an unknown name or an
 * unsuitable value, while filling from rows passes over columns that are absent, null or not
 * convertible. Numbers are written and read in a fixed format with a decimal point, whatever the
 * locale.
 */
#include "framework/UPersistentObject.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "framework/UUserMessage.h"
#include "framework/UTextUtilities.h"

namespace {

// The text without blanks around it and without a leading '+' (from_chars takes only '-').
std::string_view NumberBody(std::string_view aText) {
  std::string_view s = TrimView(aText);
  // The plus stays in front of a second sign, so "+-5" is refused by from_chars instead of being
  // read as -5.
  if (s.size() > 1 && s[0] == '+' && s[1] != '+' && s[1] != '-') s.remove_prefix(1);
  return s;
}

// Changes bytes in place and leaves the length alone, so a position found in the result is valid
// in the original text too.
std::string ToUpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The cases follow the order of the alternatives in TFieldValue and must change with it.
const char* ValueTypeName(const TFieldValue& aValue) {
  switch (aValue.index()) {
    case 0: return "Null";
    case 1: return "Int64";
    case 2: return "Double";
    case 3: return "UnicodeString";
    default: return "TSQLTimeStamp";
  }
}

// Never returns, so functions with a result can end a branch with this call.
[[noreturn]] void RaiseConversion(const TFieldValue& aValue, const std::string& aTarget) {
  throw EVariantError(std::string("Could not convert variant of type (") + ValueTypeName(aValue) +
                      ") into type (" + aTarget + ")");
}

// A whole number from a value for an ordinal property, or nothing when it does not convert.
bool ToWholeNumber(const TFieldValue& aValue, long long& aResult) {
  if (const auto* i = std::get_if<long long>(&aValue)) {
    aResult = *i;
    return true;
  }
  double d = 0;
  if (const auto* f = std::get_if<double>(&aValue)) {
    d = *f;
  } else if (const auto* s = std::get_if<std::string>(&aValue)) {
    // Whole-number text is tried first because a double holds integers exactly only up to 2^53;
    // longer numbers would lose digits on the way through d.
    if (TryStrToIntFixed(*s, aResult)) return true;
    if (!TryStrToFloatFixed(*s, d)) return false;
  } else {
    return false;
  }
  if (!std::isfinite(d)) return false;
  // 2.5 gives 2 and 3.5 gives 4.
  d = std::nearbyint(d);  // the default rounding mode: halves to the even neighbour
  // The bounds lie just inside the range of long long, about 9.22e18, because casting a double
  // beyond that range is undefined.
  if (d < -9.2e18 || d > 9.2e18) return false;
  aResult = static_cast<long long>(d);
  return true;
}

}  // namespace

// --- TPropertyTable, TPersistentObjectClass, TPersistentObject --------------------------------

const TPropertyInfo* TPropertyTable::Find(std::string_view aName) const {
  for (const auto& p : FItems)
    if (SameText(p.Name, aName)) return &p;
  return nullptr;
}

std::unique_ptr<TPersistentObject> TPersistentObjectClass::Create() const {
  // A class registered without a factory counts as abstract.
  if (FFactory == nullptr) throw EConvertError("Cannot create an object of the abstract class " + FClassName);
  return FFactory();
}

void TPersistentObject::Assign(const TPersistentObject& aSource) {
  throw EConvertError("Cannot assign a " + aSource.ClassName() + " to a " + ClassName());
}

const TPropertyTable& TPersistentObject::ClassProperties() {
  // Built on first use, so it does not depend on the order in which globals of other source files
  // are initialised.
  static const TPropertyTable table;
  return table;
}

const TPersistentObjectClass& TPersistentObject::ClassType() {
  return PersistentClassOf<TPersistentObject>();
}

// --- numbers in the fixed format ---------------------------------------------------------------

std::string FloatToStrGeneral(double aValue) {
  if (std::isnan(aValue)) return "NAN";
  if (std::isinf(aValue)) return aValue < 0 ? "-INF" : "INF";
  // Also catches negative zero, which would otherwise come out as "-0".
  if (aValue == 0) return "0";
  char buf[64];
  // One digit before the point and 14 behind it make 15 significant digits, which hides binary
  // noise: 0.1 + 0.2 becomes "0.3". Rounding happens here, so the exponent read below already
  // includes any carry.
  const auto res = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::scientific, 14);
  std::string sci(buf, res.ptr);  // [-]d.dddddddddddddde[+-]XX
  const bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  const auto ePos = sci.find('e');
  int exponent = std::stoi(sci.substr(ePos + 1));
  std::string digits = sci.substr(0, 1) + sci.substr(2, ePos - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  // Exponents from -4 to 14 give plain notation, others the E form: 0.0001 stays "0.0001", 0.00001
  // becomes "1E-5" and 1e15 becomes "1E15".
  if (exponent >= 15 || exponent < -4) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    // For 0.00123 the exponent is -3 and the digits are 123, so two zeros go in between.
    out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    // The exponent plus one is the number of digits before the point. 1500 has digits 15 and
    // length 4, so two zeros are appended; 1234.5 has digits 12345 and is cut after the fourth.
    const size_t intLen = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intLen) {
      out = digits + std::string(intLen - digits.size(), '0');
    } else {
      out = digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
  }
  return negative ? "-" + out : out;
}

// On failure aValue keeps its old content.
bool TryStrToFloatFixed(std::string_view aText, double& aValue) {
  const std::string_view s = NumberBody(aText);
  if (s.empty()) return false;
  // Only digits, one sign, a point and an exponent: no "inf", "nan" or hexadecimal forms.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
  double value = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // The whole text must be used up, which refuses "1-2"; the character test above lets it through.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(value)) return false;
  aValue = value;
  return true;
}

double StrToFloatFixed(const std::string& aText) {
  double value = 0;
  if (!TryStrToFloatFixed(aText, value)) throw EConvertError("'" + aText + "' is not a valid floating point value");
  return value;
}

// Refuses "12.0" and numbers beyond long long, and leaves aValue alone then. Callers that accept
// such texts go on to the float reader.
bool TryStrToIntFixed(std::string_view aText, long long& aValue) {
  const std::string_view s = NumberBody(aText);
  if (s.empty()) return false;
  long long value = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value, 10);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  aValue = value;
  return true;
}

std::string FieldValueToStr(const TFieldValue& aValue) {
  switch (aValue.index()) {
    // Null and an empty string give the same text, so the difference is lost here.
    case 0: return std::string();
    case 1: return std::to_string(std::get<long long>(aValue));
    case 2: return FloatToStrGeneral(std::get<double>(aValue));
    case 3: return std::get<std::string>(aValue);
    default: return SQLTimeStampToStr(std::get<TSQLTimeStamp>(aValue));
  }
}

// --- property access by name ------------------------------------------------------------------

TFieldValue ConvertToPropertyKind(const TPropertyInfo& aProperty, const TFieldValue& aValue) {
  // The result holds long long for the ordinal kinds, double for Float and text for String,
  // whichever type came in. Null is refused except by String, which receives empty text.
  switch (aProperty.Kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::SmallInt:
    case TPropertyKind::Enumeration: {
      long long whole = 0;
      bool ok = false;
      if (aProperty.Kind == TPropertyKind::Enumeration) {
        // Names are tried before numbers. A text that matches no name may still be an ordinal, so
        // with the names None and Linear both "Linear" and "1" give 1.
        if (const auto* s = std::get_if<std::string>(&aValue)) {
          for (size_t i = 0; i < aProperty.EnumNames.size(); ++i)
            if (SameText(aProperty.EnumNames[i], TrimView(*s))) return static_cast<long long>(i);
        }
      }
      ok = ToWholeNumber(aValue, whole);
      long long lo = std::numeric_limits<std::int32_t>::min();
      long long hi = std::numeric_limits<std::int32_t>::max();
      if (aProperty.Kind == TPropertyKind::SmallInt) {
        // SmallInt covers one signed byte: 127 is accepted and 128 raises.
        lo = -128;
        hi = 127;
      } else if (aProperty.Kind == TPropertyKind::Enumeration) {
        lo = 0;
        // Without names the upper bound is -1, so every number is refused.
        hi = static_cast<long long>(aProperty.EnumNames.size()) - 1;
      }
      if (!ok || whole < lo || whole > hi) RaiseConversion(aValue, aProperty.TypeName);
      return whole;
    }
    case TPropertyKind::Float: {
      if (const auto* i = std::get_if<long long>(&aValue)) return static_cast<double>(*i);
      if (const auto* f = std::get_if<double>(&aValue)) return *f;
      double d = 0;
      if (const auto* s = std::get_if<std::string>(&aValue); s != nullptr && TryStrToFloatFixed(*s, d)) return d;
      RaiseConversion(aValue, aProperty.TypeName);
    }
    case TPropertyKind::String:
      return FieldValueToStr(aValue);
    case TPropertyKind::Record:
      if (std::holds_alternative<TSQLTimeStamp>(aValue)) return aValue;
      RaiseConversion(aValue, aProperty.TypeName);
  }
  RaiseConversion(aValue, aProperty.TypeName);
}

namespace {

const TPropertyInfo& FindProperty(const TPersistentObject& aObject, std::string_view aName) {
  const TPropertyInfo* p = aObject.Properties().Find(aName);
  if (p == nullptr)
    throw EPropertyError("Unknown property " + std::string(aName) + " of " + aObject.ClassName());
  return *p;
}

}  // namespace

TFieldValue GetPropValue(const TPersistentObject& aObject, std::string_view aName) {
  const TPropertyInfo& p = FindProperty(aObject, aName);
  if (!p.Readable()) throw EPropertyError("Property " + p.Name + " cannot be read");
  return p.Get(aObject);
}

void SetPropValue(TPersistentObject& aObject, std::string_view aName, const TFieldValue& aValue) {
  const TPropertyInfo& p = FindProperty(aObject, aName);
  if (!p.Writable()) throw EPropertyError("Property " + p.Name + " is read-only");
  // Conversion finishes before the setter is called, so an unsuitable value raises and leaves the
  // object unchanged.
  p.Set(aObject, ConvertToPropertyKind(p, aValue));
}

namespace {

// An ordinal without a name is shown as its number instead of raising. The getter of an
// enumeration property must deliver long long, or std::get throws.
std::string PropertyText(const TPropertyInfo& aProperty, const TPersistentObject& aObject) {
  const TFieldValue value = aProperty.Get(aObject);
  switch (aProperty.Kind) {
    case TPropertyKind::Enumeration: {
      const long long ordinal = std::get<long long>(value);
      if (ordinal >= 0 && ordinal < static_cast<long long>(aProperty.EnumNames.size()))
        return aProperty.EnumNames[static_cast<size_t>(ordinal)];
      return std::to_string(ordinal);
    }
    case TPropertyKind::Record:
      throw std::runtime_error("Invalid property type: " + aProperty.TypeName);
    default:
      return FieldValueToStr(value);
  }
}

}  // namespace

std::string GetPropText(const TPersistentObject& aObject, std::string_view aName) {
  const TPropertyInfo& p = FindProperty(aObject, aName);
  if (!p.Readable()) throw EPropertyError("Property " + p.Name + " cannot be read");
  return PropertyText(p, aObject);
}

// --- filling from rows --------------------------------------------------------------------------

int TDataRow::IndexOfColumn(std::string_view aName) const {
  // With repeated column names the first one wins.
  for (size_t i = 0; i < Names.size(); ++i)
    if (SameText(Names[i], aName)) return static_cast<int>(i);
  return -1;
}

namespace {

// Sets one property; a value that does not convert leaves it as it was (answers false), any
// other error is raised again as a plain error with the same message.
bool TrySetProperty(const TPropertyInfo& aProperty, TPersistentObject& aObject, const TFieldValue& aValue) {
  TFieldValue converted;
  try {
    converted = ConvertToPropertyKind(aProperty, aValue);
  } catch (const EVariantError&) {
    return false;
  }
  // Kept apart from the conversion above, so that an EVariantError thrown by the setter itself is
  // not mistaken for a value that does not convert.
  try {
    aProperty.Set(aObject, converted);
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
  return true;
}

bool Fillable(const TPropertyInfo& aProperty) {
  return aProperty.Writable() && aProperty.Kind != TPropertyKind::Record;
}

}  // namespace

// Goes by the properties, so extra columns are ignored. A class without properties returns
// quietly; otherwise at least one property must be filled.
void LoadObjectFromDataSet(TPersistentObject& aObject, const TDataRow& aRow) {
  const TPropertyTable& table = aObject.Properties();
  if (table.Count() == 0) return;
  int filled = 0;
  for (const TPropertyInfo& p : table) {
    const int column = aRow.IndexOfColumn(p.Name);
    // A row may hold fewer values than names, so the column is checked against both.
    if (column < 0 || column >= static_cast<int>(aRow.Values.size()) || !Fillable(p)) continue;
    const TFieldValue& value = aRow.Values[static_cast<size_t>(column)];
    if (IsNull(value)) continue;
    if (TrySetProperty(p, aObject, value)) ++filled;
  }
  // Also raised when columns matched but their values were all null or not convertible.
  if (filled == 0) throw std::runtime_error("Unable to detect fields in dataset");
}

// Unlike LoadObjectFromDataSet, this raises nothing when no property was filled, and it passes
// numbers and numeric texts through a normal form first.
void LoadObjectFromFieldList(TPersistentObject& aObject, const std::vector<TFieldValue>& aFields,
                             const TStringList& aNames) {
  for (const TPropertyInfo& p : aObject.Properties()) {
    if (!Fillable(p)) continue;
    int position = -1;
    for (int i = 0; i < aNames.Count(); ++i)
      if (SameText(aNames[i], p.Name)) {
        position = i;
        break;
      }
    if (position < 0 || position >= static_cast<int>(aFields.size())) continue;
    const TFieldValue& field = aFields[static_cast<size_t>(position)];
    if (IsNull(field)) continue;

    // Starts as the field itself, which stays in use when neither branch below yields a number, as
    // for ordinary text or a whole number.
    TFieldValue value = field;
    double number = 0;
    if (const auto* d = std::get_if<double>(&field)) {
      // A float goes through its text form, as the driver would show it.
      if (std::isfinite(*d) && TryStrToFloatFixed(FloatToStrGeneral(*d), number)) value = number;
    } else if (const auto* s = std::get_if<std::string>(&field)) {
      // A numeric text becomes the number: whole-number properties round it (halves to even),
      // text properties receive its text form (007 gives 7).
      if (TryStrToFloatFixed(*s, number)) value = number;
    }
    // The answer is ignored, so one unsuitable field does not stop the rest; an error from a
    // setter still ends the loading.
    TrySetProperty(p, aObject, value);
  }
}

std::unique_ptr<TStringListEx> SplitDelimitedText(char aDelimiter, std::string_view aText) {
  auto list = std::make_unique<TStringListEx>();
  list->SetDelimiter(aDelimiter);
  list->SetStrictDelimiter(true);
  list->SetDelimitedText(aText);
  return list;
}

// Appends the column names of a query to aNames. The keywords are searched in capitals, and a text
// without both leaves the list without additions. Errors, a null list included, are shown in a
// message box and do not reach the caller.
void GetSelectColumnNames(const std::string& aSqlText, TStringList* aNames) {
  try {
    if (aNames == nullptr) throw std::runtime_error("Input argument of type TStrings not initialised!");
    const auto select = aSqlText.find("SELECT");
    const auto from = aSqlText.find("FROM");
    // 6 is the length of "SELECT"; the test keeps the length passed to substr from wrapping below
    // zero.
    if (select != std::string::npos && from != std::string::npos && from > select + 6) {
      const auto items = SplitDelimitedText(',', std::string_view(aSqlText).substr(select + 6, from - select - 6));
      for (int i = 0; i < items->Count(); ++i) {
        const std::string& item = (*items)[i];
        // An alias goes before a table prefix: "t.CODE AS C" gives C, "t.CODE" gives CODE and a
        // bare name stays. Skipping 3 characters leaves the blank behind AS, which the trimming
        // removes.
        const auto as = ToUpperAscii(item).find(" AS ");
        std::string_view name = item;
        if (as != std::string::npos) {
          name = std::string_view(item).substr(as + 3);
        } else if (const auto dot = item.find('.'); dot != std::string::npos) {
          name = std::string_view(item).substr(dot + 1);
        }
        aNames->Add(std::string(TrimView(name)));
      }
    }
    // Covers the whole list, so double quotes also vanish from names that were in it before the
    // call.
    for (int i = 0; i < aNames->Count(); ++i) {
      std::string name = (*aNames)[i];
      std::erase(name, '"');
      aNames->Put(i, name);
    }
  } catch (const std::exception& e) {
    ShowMessageBox(e.what(), umtError);
  }
}

// --- SQL parameters -----------------------------------------------------------------------------

void TSqlParameter::Activate(const std::string& aName, const std::string& aValue, const std::string& aDatatype) {
  FName = aName;
  FValue = aValue;
  FDatatype = aDatatype;
}

// Builds one parameter for each readable property, in table order. A readable Record property
// makes PropertyText raise, and the unfinished list is dropped.
std::unique_ptr<TAggregationList> ObjectToParamList(const TPersistentObject& aObject) {
  auto result = std::make_unique<TAggregationList>();
  for (const TPropertyInfo& p : aObject.Properties()) {
    if (!p.Readable()) continue;
    const std::string text = PropertyText(p, aObject);
    // Enumerations stay "String" because their text is the member's name, not the ordinal.
    const char* datatype = "String";
    if (p.Kind == TPropertyKind::Integer || p.Kind == TPropertyKind::SmallInt) datatype = "Integer";
    if (p.Kind == TPropertyKind::Float) datatype = "Float";
    result->add(new TSqlParameter(p.Name, text, datatype));
  }
  return result;
}
