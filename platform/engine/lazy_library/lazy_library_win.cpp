#include "lazy_library.h"

#include <windows.h>

#include <system_error>

namespace morv::engine {
namespace {

std::string systemText(DWORD error) {
  return std::system_category().message(static_cast<int>(error));
}

std::wstring widened(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return wide;
}

std::string narrowed(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

// The folder of the program or library that this code is linked into, with its final backslash:
// where the run path points on Linux. Empty, with the error set, when the system can't say.
std::wstring ownFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&ownFolder), &self)) {
    return {};
  }
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

void* LazyLibrary::load(const std::string& file) {
  const std::wstring folder = ownFolder();
  if (folder.empty()) {
    throw LazyLibraryError(
        file + " can't be loaded: its folder is unknown: " + systemText(GetLastError()));
  }
  // By its full path only: a bare name would also take a file of that name from the working
  // folder or the PATH, or one that is already loaded from anywhere. Its own dependencies are
  // looked for in its folder, the program's and the system's, never in the working folder or on
  // the PATH.
  HMODULE library =
      LoadLibraryExW((folder + widened(file)).c_str(), nullptr,
                     LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (library == nullptr) {
    const DWORD error = GetLastError();
    throw LazyLibraryError(file + " can't be loaded from " + narrowed(folder) + ": " +
                           systemText(error));
  }
  return library;
}

void* LazyLibrary::find(void* library, const char* entry) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), entry));
}

}  // namespace morv::engine
