/*
 * Runs WideToUtf8 on a table of texts: null, empty, ASCII, Japanese, a valid surrogate pair and
 * three malformed surrogate layouts. Each result must equal the expected UTF-8 and contain no zero
 * byte.
 */
#include "entry_arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using morv::host::WideToUtf8;

TEST(WideToUtf8, ConvertsWholeTextsAndGivesEmptyForTheRest) {
  struct Case {
    const char* what;
    const wchar_t* text;
    std::string expected;
  } cases[] = {
      {"no text", nullptr, ""},
      {"an empty text", L"", ""},
      {"ASCII", L"morvhost", "morvhost"},
      {"Japanese", L"\u5e97\u30b3\u30f3\u30d3\u30cb",
       "\xe5\xba\x97\xe3\x82\xb3\xe3\x83\xb3\xe3\x83\x93\xe3\x83\x8b"},
      {"a pair of surrogates", L"\xd83d\xde00", "\xf0\x9f\x98\x80"},
      {"a lone high surrogate",
       L"a\xd83d"
       L"b",
       ""},
      {"a lone low surrogate at the end", L"ab\xde00", ""},
      {"a low surrogate before its high one", L"\xde00\xd83d", ""},
  };
  for (const Case& c : cases) {
    const std::string converted = WideToUtf8(c.text);
    EXPECT_EQ(converted, c.expected) << c.what;
    // The converted length leaves out the terminating zero, so no NUL may end up inside the
    // std::string.
    EXPECT_EQ(converted.find('\0'), std::string::npos) << c.what;
  }
}

}  // namespace
