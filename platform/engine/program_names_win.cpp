#include "program_names.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace morv::engine {

namespace {

std::string Utf8(const wchar_t* text, size_t length) {
  if (length == 0) {
    return {};
  }
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

// One string of the table `table` ("040904b0"); nothing when it isn't there or is empty.
std::optional<std::string> VersionString(const std::vector<BYTE>& block, const wchar_t* table,
                                         const wchar_t* name) {
  wchar_t query[96];
  std::swprintf(query, 96, L"\\StringFileInfo\\%ls\\%ls", table, name);
  wchar_t* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&value), &length) ||
      value == nullptr || length <= 1) {
    return std::nullopt;
  }
  return Utf8(value, length - 1);  // without the terminating zero
}

}  // namespace

std::optional<ProgramNames> programNames(const std::wstring& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) {
    return std::nullopt;
  }
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
    return std::nullopt;
  }
  struct Translation {
    WORD language;
    WORD codePage;
  }* translations = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation)) {
    return std::nullopt;
  }
  wchar_t table[16];
  std::swprintf(table, 16, L"%04x%04x", translations[0].language, translations[0].codePage);
  std::optional<std::string> company = VersionString(block, table, L"CompanyName");
  std::optional<std::string> product = VersionString(block, table, L"ProductName");
  if (!company || !product) {
    return std::nullopt;
  }
  return ProgramNames{*company, *product};
}

std::optional<ProgramNames> runningProgramNames() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return std::nullopt;
    }
    if (length < path.size()) {
      path.resize(length);
      return programNames(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace morv::engine
