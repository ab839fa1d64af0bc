#pragma once
// A value for one named parameter of a prepared statement, with the kind it is bound as. The
// broker's query parameters and the results manager's inserts both bind through it, so that a
// parameter's kind is decided in one place.

#include <string>

class TSQLCommand;
class TSqlParameter;

struct TBoundValue {
  enum class TKind { Integer, Float, Text };
  std::string Name;
  TKind Kind = TKind::Text;
  long long IntValue = 0;
  double FloatValue = 0;
  std::string TextValue;

  static TBoundValue Integer(std::string aName, long long aValue);
  static TBoundValue Float(std::string aName, double aValue);
  static TBoundValue Text(std::string aName, std::string aValue);
  // A query-file parameter by its datatype: "String" as text, "Integer" as a whole number, any
  // other datatype as a number of the fixed format. A value that is no such number raises
  // instead of binding a substitute.
  static TBoundValue FromParameter(const TSqlParameter& aParam);

  void BindTo(TSQLCommand& aCommand) const;
};
