#include "internal/firestore_module_loader.h"

#include <windows.h>

#include <string>

namespace morv::cloud::internal {

namespace {

std::string systemMessage(DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : std::string();
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(error) : message;
}

// The folder of the running program, with its final backslash.
std::wstring programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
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

FirestoreModuleEntry openFirestoreModule() {
  const std::string file = MORV_FIRESTORE_MODULE_FILE;
  const std::wstring folder = programFolder();
  if (folder.empty()) {
    return {nullptr, "the program's folder is unknown: " + systemMessage(GetLastError())};
  }
  // By its full path only: a bare name would also take a file of that name from the working folder
  // or the PATH, or one that is already loaded from anywhere. The library's own dependencies are
  // looked for in its folder first.
  const std::wstring path = folder + std::wstring(file.begin(), file.end());
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    return {nullptr, file + " isn't usable beside the program: " + systemMessage(GetLastError())};
  }
  auto create = reinterpret_cast<MorvCreateFirestoreBackendFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, MORV_FIRESTORE_MODULE_ENTRY)));
  if (create == nullptr) {
    return {nullptr, file + " has no " + MORV_FIRESTORE_MODULE_ENTRY};
  }
  return {create, {}};
}

}  // namespace morv::cloud::internal
