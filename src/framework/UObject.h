#pragma once
// The root of every object the framework's lists hold, and the errors that the collections,
// string lists and persistent objects raise.

#include <stdexcept>
#include <string>

// Root object: a virtual destructor so that owning lists can free any item, and the class name
// that messages and ToString texts show.
class TObject {
 public:
  virtual ~TObject() = default;
  // The unqualified C++ class name, e.g. "TNutsArea".
  virtual std::string ClassName() const;
  virtual std::string ToString() const { return ClassName(); }
};

// Demangled unqualified name of a type as reported by typeid().name().
std::string DemangledClassName(const char* aMangledName);

// A violated precondition (out-of-range position and the like); an exception, not a stop.
class EAssertionFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Index error of the plain lists and string lists: "List index out of bounds (%d)".
class EListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  static EListError IndexOutOfBounds(int aIndex);
};

// Other string-list errors (duplicates refused, insert into a sorted list, file not readable).
class EStringListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A conversion that cannot be made ("Cannot assign a %s to a %s", unreadable numbers).
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An object of the wrong class where a given class is required: "Invalid class typecast".
class EInvalidCast : public std::runtime_error {
 public:
  EInvalidCast() : std::runtime_error("Invalid class typecast") {}
  using std::runtime_error::runtime_error;
};

// A value that cannot be converted to the kind of the property it is written to.
class EVariantError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws EAssertionFailed with aMessage unless aCondition holds.
inline void Assert(bool aCondition, const std::string& aMessage) {
  if (!aCondition) throw EAssertionFailed("Assertion failed: " + aMessage);
}

// Casts to T& or raises EInvalidCast: the checked class cast of the persistence layer.
template <class T, class U>
T& CheckedCast(U& aObject) {
  auto* p = dynamic_cast<T*>(&aObject);
  if (p == nullptr) throw EInvalidCast();
  return *p;
}
