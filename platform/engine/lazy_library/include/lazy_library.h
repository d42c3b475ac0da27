// A library of ours that is loaded the first time one of its entries is needed, so that what it
// links (Qt Print Support, Qt PDF, Qt Charts, ...) costs nothing at start. Once loaded it stays
// loaded for the rest of the run.
//
// The file is looked for on the run path of the binary that this code is linked into (beside the
// host for the plug-ins, in data/ for the application module). Any thread; the first load is done
// once.
#pragma once

#include <mutex>
#include <stdexcept>
#include <string>

namespace morv::engine {

class LazyLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LazyLibrary {
 public:
  // `file` is the library's file name, without a folder ("libmorvbarchart.so").
  explicit LazyLibrary(std::string file);
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The address of the exported `entry`, loading the library first if it isn't yet. Throws
  // LazyLibraryError, naming the file and the loader's reason, when the library can't be loaded
  // or has no such entry; a later call tries again.
  void* resolve(const char* entry);

  // Whether the library has been loaded.
  bool isLoaded() const;

 private:
  // The system's part (lazy_library_linux.cpp, lazy_library_win.cpp): the library `file` loaded,
  // or LazyLibraryError; the address of `entry` in it, or null.
  static void* load(const std::string& file);
  static void* find(void* library, const char* entry);

  std::string file_;
  mutable std::mutex mutex_;
  void* handle_ = nullptr;
};

}  // namespace morv::engine
