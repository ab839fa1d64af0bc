/*
 * Derives readable class names from run-time type information and words the index error of the
 * lists.
 */
#include "framework/UObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

std::string DemangledClassName(const char* aMangledName) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it is released with std::free. When
  // demangling fails, the mangled name is kept.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(aMangledName, nullptr, nullptr, &status), std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : aMangledName;
  // Keep the last part of a qualified name (no templates among our classes).
  const auto colon = name.rfind("::");
  if (colon != std::string::npos && name.find('<') == std::string::npos) name = name.substr(colon + 2);
  return name;
}

std::string TObject::ClassName() const { return DemangledClassName(typeid(*this).name()); }

EListError EListError::IndexOutOfBounds(int aIndex) {
  return EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
}
