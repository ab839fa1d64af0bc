#pragma once
// Persistent objects: the root of every database entity, the property table through which an
// entity's columns are read and written by name, the filling of an object from a result row
// (by column name or by position in the SELECT list), the turning of an object into named SQL
// parameters, and the parameter object itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "framework/UCollection.h"
#include "framework/UObject.h"
#include "framework/USqlTimeStamp.h"
#include "framework/UStringList.h"

// A value of a result column or a property: null, whole number, float, text or time stamp.
using TFieldValue = std::variant<std::monostate, long long, double, std::string, TSQLTimeStamp>;

inline bool IsNull(const TFieldValue& aValue) { return std::holds_alternative<std::monostate>(aValue); }

// Kinds of properties. Integer is 32-bit signed, SmallInt 8-bit signed, Float a double.
// Record properties (a time stamp) are never filled from a row and have no parameter form.
enum class TPropertyKind { Integer, SmallInt, Enumeration, Float, String, Record };

class TPersistentObject;

struct TPropertyInfo {
  std::string Name;      // column and parameter name; compared without regard to case
  TPropertyKind Kind = TPropertyKind::String;
  std::string TypeName;  // "Integer", "ShortInt", "Double", "string", the enumeration's or record's name
  std::vector<std::string> EnumNames;  // Enumeration: member names in ordinal order
  // Read access answers a value of the property's kind (whole numbers as long long); write
  // access receives one. Either may be absent.
  std::function<TFieldValue(const TPersistentObject&)> Get;
  std::function<void(TPersistentObject&, const TFieldValue&)> Set;

  bool Readable() const { return static_cast<bool>(Get); }
  bool Writable() const { return static_cast<bool>(Set); }
  bool IsOrdinal() const {
    return Kind == TPropertyKind::Integer || Kind == TPropertyKind::SmallInt ||
           Kind == TPropertyKind::Enumeration;
  }
};

// The properties a class exchanges with the database and files, in declaration order, the base
// class's first.
class TPropertyTable {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const TPropertyInfo& operator[](int aIndex) const { return FItems.at(aIndex); }
  std::vector<TPropertyInfo>::const_iterator begin() const { return FItems.begin(); }
  std::vector<TPropertyInfo>::const_iterator end() const { return FItems.end(); }
  // First property of that name (without regard to case); nullptr when there is none.
  const TPropertyInfo* Find(std::string_view aName) const;
  void Add(TPropertyInfo aInfo) { FItems.push_back(std::move(aInfo)); }

 private:
  std::vector<TPropertyInfo> FItems;
};

// A reference to an entity class: creates an object of the class and tells its name and its
// property table. Obtained through T::ClassType() or PersistentClassOf<T>().
class TPersistentObjectClass {
 public:
  using TFactory = std::unique_ptr<TPersistentObject> (*)();
  using TTableGetter = const TPropertyTable& (*)();
  using TInstanceCheck = bool (*)(const TPersistentObject&);
  TPersistentObjectClass(std::string aClassName, TFactory aFactory, TTableGetter aProperties,
                         TInstanceCheck aIsInstance = nullptr)
      : FClassName(std::move(aClassName)), FFactory(aFactory), FProperties(aProperties),
        FIsInstance(aIsInstance) {}

  const std::string& ClassName() const { return FClassName; }
  const TPropertyTable& Properties() const { return FProperties(); }
  // A new object of the class; an abstract class raises EConvertError.
  std::unique_ptr<TPersistentObject> Create() const;
  // Whether aObject is of this class or of a class derived from it.
  bool IsInstance(const TPersistentObject& aObject) const {
    return FIsInstance != nullptr && FIsInstance(aObject);
  }

 private:
  std::string FClassName;
  TFactory FFactory;  // nullptr for an abstract class
  TTableGetter FProperties;
  TInstanceCheck FIsInstance;
};

template <class T>
const TPersistentObjectClass& PersistentClassOf();

// Declares the class functions and overrides that every persistent class carries. Place it in
// the public part of each class that derives from TPersistentObject, and define
// T::ClassProperties() in the unit (usually with TPropertyTableBuilder<T>).
#define KORVANA_PERSISTENT_CLASS(ClassName_)                                                  \
 public:                                                                                     \
  static const TPropertyTable& ClassProperties();                                            \
  const TPropertyTable& Properties() const override { return ClassProperties(); }            \
  static const TPersistentObjectClass& ClassType() { return PersistentClassOf<ClassName_>(); } \
  const TPersistentObjectClass& GetClass() const override { return ClassType(); }

class TPersistentObject : public TObject {
 public:
  TPersistentObject() = default;
  TPersistentObject(const TPersistentObject&) = default;
  TPersistentObject& operator=(const TPersistentObject&) = default;
  ~TPersistentObject() override = default;

  // Copies from another object. Here: raises EConvertError "Cannot assign a <source class> to
  // a <target class>"; classes that can be copied override it.
  virtual void Assign(const TPersistentObject& aSource);
  std::string ToString() const override { return ClassName(); }

  static const TPropertyTable& ClassProperties();
  virtual const TPropertyTable& Properties() const { return ClassProperties(); }
  static const TPersistentObjectClass& ClassType();
  virtual const TPersistentObjectClass& GetClass() const { return ClassType(); }
};

template <class T>
const TPersistentObjectClass& PersistentClassOf() {
  static_assert(std::is_base_of_v<TPersistentObject, T>);
  static const TPersistentObjectClass cls(
      DemangledClassName(typeid(T).name()),
      []() -> TPersistentObjectClass::TFactory {
        if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
          return nullptr;
        } else {
          return []() -> std::unique_ptr<TPersistentObject> { return std::make_unique<T>(); };
        }
      }(),
      &T::ClassProperties,
      [](const TPersistentObject& aObject) {
        if constexpr (std::is_same_v<T, TPersistentObject>) {
          return true;
        } else {
          return dynamic_cast<const T*>(&aObject) != nullptr;
        }
      });
  return cls;
}

// --- reading and writing properties by name --------------------------------------------------

// Raised for a property name the class does not publish, or one without the needed access.
class EPropertyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Converts aValue to the kind of aProperty (the variant conversions: numbers from texts, texts
// from numbers, doubles rounded to whole numbers with halves to the even neighbour,
// enumerations from member names); raises EVariantError when it cannot.
TFieldValue ConvertToPropertyKind(const TPropertyInfo& aProperty, const TFieldValue& aValue);

TFieldValue GetPropValue(const TPersistentObject& aObject, std::string_view aName);
// Converts and writes; EVariantError when the value does not convert.
void SetPropValue(TPersistentObject& aObject, std::string_view aName, const TFieldValue& aValue);
// The property's value as text (enumerations by member name, floats in the general form with
// '.'); a record property raises "Invalid property type: <type name>".
std::string GetPropText(const TPersistentObject& aObject, std::string_view aName);

// --- the fixed number format ('.' as decimal separator, no thousands separator) -------------

// General form with at most 15 significant digits, as short as the value allows: 0.5, 5, 1E-5,
// 1.5E20; "NAN", "INF", "-INF" for the non-finite values.
std::string FloatToStrGeneral(double aValue);
// A whole text (blanks around it allowed) in the fixed number format; no "inf" or "nan".
bool TryStrToFloatFixed(std::string_view aText, double& aValue);
bool TryStrToIntFixed(std::string_view aText, long long& aValue);
// As TryStrToFloatFixed; a text that is no such number raises EConvertError
// "'<text>' is not a valid floating point value".
double StrToFloatFixed(const std::string& aText);
// A value as text: null empty, whole numbers in decimal, floats by FloatToStrGeneral.
std::string FieldValueToStr(const TFieldValue& aValue);

// --- filling objects from result rows ---------------------------------------------------------

// The current row of a result: its columns' names as the result reports them, and their values.
struct TDataRow {
  std::vector<std::string> Names;
  std::vector<TFieldValue> Values;
  // Position of the first column of that name (without regard to case); -1 when absent.
  int IndexOfColumn(std::string_view aName) const;
};

// Fills every writable property whose name matches a column (without regard to case) from that
// column, skipping nulls and values that do not convert. A class with properties of which none
// was set raises "Unable to detect fields in dataset".
void LoadObjectFromDataSet(TPersistentObject& aObject, const TDataRow& aRow);

// Fills by position for drivers that report no column aliases: each property's name is looked
// up in aNames (the statement's SELECT-list names, in order) and takes the field at that
// position; numeric texts become numbers (whole-number properties round halves to even).
void LoadObjectFromFieldList(TPersistentObject& aObject, const std::vector<TFieldValue>& aFields,
                             const TStringList& aNames);

// Appends the names of the SELECT list's columns of aSqlText (the alias after " AS ", else the
// part after the first ".", else the whole item, trimmed; double quotes removed) to aNames.
// Never raises: an error is shown in an error message box and the names found so far stay.
void GetSelectColumnNames(const std::string& aSqlText, TStringList* aNames);

// A new list with strict delimiting (only aDelimiter separates items; double quotes still
// quote) filled from aText.
std::unique_ptr<TStringListEx> SplitDelimitedText(char aDelimiter, std::string_view aText);

// --- SQL parameters -------------------------------------------------------------------------

// A named SQL parameter: Value is text (numbers in the fixed number format), Datatype one of
// "Integer", "Float", "String".
class TSqlParameter : public TObject {
 public:
  TSqlParameter() = default;
  TSqlParameter(std::string aName, std::string aValue, std::string aDatatype)
      : FName(std::move(aName)), FValue(std::move(aValue)), FDatatype(std::move(aDatatype)) {}

  void Activate(const std::string& aName, const std::string& aValue, const std::string& aDatatype);
  // Adds the parameter to aList (an owning list then frees it).
  void addTo(TIndexedCollection& aList) { aList.add(this); }

  const std::string& GetName() const { return FName; }
  void SetName(const std::string& aName) { FName = aName; }
  const std::string& GetValue() const { return FValue; }
  void SetValue(const std::string& aValue) { FValue = aValue; }
  const std::string& GetDatatype() const { return FDatatype; }
  void SetDatatype(const std::string& aDatatype) { FDatatype = aDatatype; }
  TSqlParameter* ParamInstance() { return this; }

 private:
  std::string FName;
  std::string FValue;
  std::string FDatatype;
};

// The object's readable properties in table order as a new owning list of TSqlParameter:
// whole numbers "Integer" in decimal, floats "Float" in the general form with '.', everything
// else "String" (enumerations by member name). A record property raises
// "Invalid property type: <type name>". The database broker's GetParamList answers this.
std::unique_ptr<TAggregationList> ObjectToParamList(const TPersistentObject& aObject);

// --- building property tables -----------------------------------------------------------------

// Builds the property table of class T on the table of its base class. Getters may be const
// member functions or member pointers; setters member functions, member pointers or callables
// (T&, value); nullptr for a missing access.
template <class T>
class TPropertyTableBuilder {
 public:
  explicit TPropertyTableBuilder(const TPropertyTable& aBase = TPropertyTable()) : FTable(aBase) {}

  template <class G, class S>
  TPropertyTableBuilder& Integer(std::string aName, G aGet, S aSet) {
    return Add<int>(std::move(aName), TPropertyKind::Integer, "Integer", aGet, aSet);
  }
  template <class G, class S>
  TPropertyTableBuilder& SmallInt(std::string aName, G aGet, S aSet) {
    return Add<std::int8_t>(std::move(aName), TPropertyKind::SmallInt, "ShortInt", aGet, aSet);
  }
  template <class G, class S>
  TPropertyTableBuilder& Float(std::string aName, G aGet, S aSet) {
    return Add<double>(std::move(aName), TPropertyKind::Float, "Double", aGet, aSet);
  }
  template <class G, class S>
  TPropertyTableBuilder& String(std::string aName, G aGet, S aSet) {
    return Add<std::string>(std::move(aName), TPropertyKind::String, "string", aGet, aSet);
  }
  // aMemberNames: the identifiers of E's members in ordinal order (e.g. "tmNone", ...).
  template <class E, class G, class S>
  TPropertyTableBuilder& Enumeration(std::string aName, std::string aTypeName,
                                     std::vector<std::string> aMemberNames, G aGet, S aSet) {
    return Add<E>(std::move(aName), TPropertyKind::Enumeration, std::move(aTypeName), aGet, aSet,
                  std::move(aMemberNames));
  }
  template <class G, class S>
  TPropertyTableBuilder& Record(std::string aName, std::string aTypeName, G aGet, S aSet) {
    return Add<TSQLTimeStamp>(std::move(aName), TPropertyKind::Record, std::move(aTypeName), aGet,
                              aSet);
  }

  TPropertyTable Build() const { return FTable; }

 private:
  template <class V>
  static TFieldValue ToField(const V& aValue) {
    if constexpr (std::is_same_v<V, double> || std::is_same_v<V, std::string> ||
                  std::is_same_v<V, TSQLTimeStamp>) {
      return aValue;
    } else {
      return static_cast<long long>(aValue);
    }
  }
  template <class V>
  static V FromField(const TFieldValue& aValue) {
    if constexpr (std::is_same_v<V, double> || std::is_same_v<V, std::string> ||
                  std::is_same_v<V, TSQLTimeStamp>) {
      return std::get<V>(aValue);
    } else {
      return static_cast<V>(std::get<long long>(aValue));
    }
  }

  template <class V, class G, class S>
  TPropertyTableBuilder& Add(std::string aName, TPropertyKind aKind, std::string aTypeName, G aGet,
                             S aSet, std::vector<std::string> aEnumNames = {}) {
    TPropertyInfo info;
    info.Name = std::move(aName);
    info.Kind = aKind;
    info.TypeName = std::move(aTypeName);
    info.EnumNames = std::move(aEnumNames);
    if constexpr (!std::is_null_pointer_v<G>) {
      info.Get = [aGet](const TPersistentObject& aObject) -> TFieldValue {
        return ToField<V>(static_cast<V>(std::invoke(aGet, static_cast<const T&>(aObject))));
      };
    }
    if constexpr (std::is_member_object_pointer_v<S>) {
      info.Set = [aSet](TPersistentObject& aObject, const TFieldValue& aValue) {
        static_cast<T&>(aObject).*aSet = FromField<V>(aValue);
      };
    } else if constexpr (!std::is_null_pointer_v<S>) {
      info.Set = [aSet](TPersistentObject& aObject, const TFieldValue& aValue) {
        std::invoke(aSet, static_cast<T&>(aObject), FromField<V>(aValue));
      };
    }
    FTable.Add(std::move(info));
    return *this;
  }

  TPropertyTable FTable;
};
