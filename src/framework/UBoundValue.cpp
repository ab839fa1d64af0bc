/*
 * Builds one named value as an integer, a float or text and hands it to a prepared command by the
 * bind call of that kind. The factories set the name, the kind and the one field that goes with
 * it; BindTo later reads the same kind to choose the field. FromParameter sits in front of them
 * and converts a parameter's text, raising before anything is bound when the text does not parse.
 */
#include "framework/UBoundValue.h"

#include <utility>

#include "framework/UDbConnection.h"
#include "framework/UPersistentObject.h"

TBoundValue TBoundValue::Integer(std::string aName, long long aValue) {
  TBoundValue v;
  v.Name = std::move(aName);
  v.Kind = TKind::Integer;
  v.IntValue = aValue;
  return v;
}

TBoundValue TBoundValue::Float(std::string aName, double aValue) {
  TBoundValue v;
  v.Name = std::move(aName);
  v.Kind = TKind::Float;
  v.FloatValue = aValue;
  return v;
}

TBoundValue TBoundValue::Text(std::string aName, std::string aValue) {
  TBoundValue v;
  v.Name = std::move(aName);
  v.Kind = TKind::Text;
  v.TextValue = std::move(aValue);
  return v;
}

TBoundValue TBoundValue::FromParameter(const TSqlParameter& aParam) {
  if (aParam.GetDatatype() == "String") return Text(aParam.GetName(), aParam.GetValue());
  if (aParam.GetDatatype() == "Integer") {
    long long value = 0;
    if (!TryStrToIntFixed(aParam.GetValue(), value))
      throw EConvertError("'" + aParam.GetValue() + "' is not a valid integer value for parameter " +
                          aParam.GetName());
    return Integer(aParam.GetName(), value);
  }
  double value = 0;
  if (!TryStrToFloatFixed(aParam.GetValue(), value))
    throw EConvertError("'" + aParam.GetValue() + "' is not a valid floating point value for parameter " +
                        aParam.GetName());
  return Float(aParam.GetName(), value);
}

// Reads just the field that Kind names; the other two still hold their defaults, so a changed Kind
// needs its field set as well.
void TBoundValue::BindTo(TSQLCommand& aCommand) const {
  switch (Kind) {
    case TKind::Integer: aCommand.BindInteger(Name, IntValue); break;
    case TKind::Float: aCommand.BindFloat(Name, FloatValue); break;
    case TKind::Text: aCommand.BindText(Name, TextValue); break;
  }
}
