// Opens a shared library by file name with dlopen and binds its symbols by plain name; binds the
// routines of the numerical library libquenlib.so from the program folder.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/QuenlibApi.h"

namespace platform {

// Raised when a library cannot be opened or a symbol is absent.
class ELibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One open shared library; closed when the object goes (move-only).
class LibraryLoader {
 public:
  LibraryLoader() = default;
  // Opens the library at `file`; raises ELibraryError when it cannot be opened.
  explicit LibraryLoader(const std::filesystem::path& file);
  ~LibraryLoader();
  LibraryLoader(LibraryLoader&& other) noexcept;
  LibraryLoader& operator=(LibraryLoader&& other) noexcept;
  LibraryLoader(const LibraryLoader&) = delete;
  LibraryLoader& operator=(const LibraryLoader&) = delete;

  // Opens `file` (closing any library held before); false with LastError() when it fails.
  bool Load(const std::filesystem::path& file);
  void Free();
  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& LastError() const { return lastError_; }

  // Address of the symbol `name`, or nullptr when the library has none.
  void* Symbol(const std::string& name) const;
  // The symbol `name` as a function pointer of type F; raises ELibraryError when absent.
  template <class F>
  F Bind(const std::string& name) const {
    return reinterpret_cast<F>(RequireSymbol(name));
  }

 private:
  void* RequireSymbol(const std::string& name) const;
  void* handle_ = nullptr;
  std::filesystem::path file_;
  std::string lastError_;
};

// The five routines of `library`, bound by their plain names; raises ELibraryError when one is
// absent.
quenlib::TQuenlibRoutines BindQuenlibRoutines(const LibraryLoader& library);

// libquenlib.so opened from the program folder (or `folder`) with its routines bound; the
// library stays open as long as the object lives. Raises ELibraryError when the library or one
// of the routines is missing.
class QuenlibLibrary {
 public:
  QuenlibLibrary();
  explicit QuenlibLibrary(const std::filesystem::path& folder);
  const quenlib::TQuenlibRoutines& Routines() const { return routines_; }
  const LibraryLoader& Loader() const { return loader_; }

 private:
  LibraryLoader loader_;
  quenlib::TQuenlibRoutines routines_;
};

}  // namespace platform
