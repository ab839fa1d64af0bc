// Shared-library loading: see LibraryLoader.h.
#include "platform/LibraryLoader.h"

#include <dlfcn.h>

#include <utility>

#include "platform/PlatformFolders.h"

namespace platform {

// Wraps dlopen, dlsym and dlclose in an object that owns at most one handle, where a null handle
// means nothing is open. Load reports failure by its result and lastError_, while the constructor
// and RequireSymbol turn failure into ELibraryError. QuenlibLibrary builds on this by pairing a
// loader with the routine addresses taken from it, which are valid only while that loader stays
// open.
LibraryLoader::LibraryLoader(const std::filesystem::path& file) {
  if (!Load(file)) throw ELibraryError(lastError_);
}

LibraryLoader::~LibraryLoader() { Free(); }

LibraryLoader::LibraryLoader(LibraryLoader&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      file_(std::move(other.file_)),
      lastError_(std::move(other.lastError_)) {}

LibraryLoader& LibraryLoader::operator=(LibraryLoader&& other) noexcept {
  // Without this test a self-move would close the library and lose the handle.
  if (this != &other) {
    Free();
    handle_ = std::exchange(other.handle_, nullptr);
    file_ = std::move(other.file_);
    lastError_ = std::move(other.lastError_);
  }
  return *this;
}

bool LibraryLoader::Load(const std::filesystem::path& file) {
  // The old library goes first, so a failed load leaves none open and addresses bound earlier are
  // no longer valid.
  Free();
  lastError_.clear();
  // A path with a folder part opens exactly that file; dlopen's search path is never used.
  const std::filesystem::path path = file.has_parent_path() ? file : "./" / file;
  // RTLD_NOW resolves undefined functions at once, so a missing dependency fails here and not at a
  // later call. RTLD_LOCAL keeps the library's symbols from serving others loaded afterwards.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* reason = dlerror();
    lastError_ = "Could not load library " + file.string() + ": " + (reason ? reason : "unknown error");
    return false;
  }
  file_ = file;
  return true;
}

void LibraryLoader::Free() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

void* LibraryLoader::Symbol(const std::string& name) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name.c_str());
}

void* LibraryLoader::RequireSymbol(const std::string& name) const {
  void* address = Symbol(name);
  if (address == nullptr)
    throw ELibraryError("Routine " + name + " not found in library " + file_.string());
  return address;
}

quenlib::TQuenlibRoutines BindQuenlibRoutines(const LibraryLoader& library) {
  quenlib::TQuenlibRoutines r;
  r.TIMETREND = library.Bind<quenlib::TTimeTrendProc>("TIMETREND");
  r.CORRELATION = library.Bind<quenlib::TCorrelationProc>("CORRELATION");
  r.FITMODEL = library.Bind<quenlib::TFitModelProc>("FITMODEL");
  r.SINGLE = library.Bind<quenlib::TSingleProc>("SINGLE");
  r.BESTSUBSET = library.Bind<quenlib::TBestSubsetProc>("BESTSUBSET");
  return r;
}

QuenlibLibrary::QuenlibLibrary() : QuenlibLibrary(ProgramFolder()) {}

// The members are initialised in their declared order, so loader_ must stay declared before
// routines_. If a routine is absent, the loader_ already built closes the library as the exception
// leaves.
QuenlibLibrary::QuenlibLibrary(const std::filesystem::path& folder)
    : loader_(folder / quenlib::kLibraryFileName), routines_(BindQuenlibRoutines(loader_)) {}

}  // namespace platform
