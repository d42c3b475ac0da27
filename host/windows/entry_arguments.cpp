#include "entry_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace morv::host {

std::vector<std::string> CollectEntryArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (split == nullptr) {
    return arguments;
  }
  // The first element is the program's name.
  for (int i = 1; i < count; ++i) {
    arguments.push_back(WideToUtf8(split[i]));
  }
  LocalFree(split);
  return arguments;
}

std::string WideToUtf8(const wchar_t* text) {
  if (text == nullptr) {
    return {};
  }
  // WC_ERR_INVALID_CHARS makes a text with an unpaired surrogate fail instead of converting it
  // with replacement characters.
  const int measured =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  if (measured == 0) {
    return {};
  }
  const int length = measured - 1;  // without the terminating zero
  if (length == 0) {
    return {};
  }
  std::string utf8(static_cast<size_t>(length), '\0');
  const int converted =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)),
                          utf8.data(), length, nullptr, nullptr);
  if (converted == 0) {
    return {};
  }
  return utf8;
}

}  // namespace morv::host
