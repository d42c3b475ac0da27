// The log through which the stand-ins of the Windows host's tests (engine, plug-ins, window
// manager) tell the tests what they were called with, in order: one file, named by the variable
// MORV_TEST_LOG and shared by every process of a test, one line a call. Nothing is written while
// the variable is unset. Any thread.
#pragma once

#include <string>

namespace morv::testing {

inline constexpr wchar_t kTestLogVariable[] = L"MORV_TEST_LOG";

// Appends `line` and a line break.
void WriteTestLog(const std::string& line);

// How the log writes a pointer or a handle.
std::string PointerText(const void* pointer);

// How the log writes bytes: two lower-case hex digits each ("" for none).
std::string HexText(const std::string& bytes);

}  // namespace morv::testing
