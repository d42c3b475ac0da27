// The command-line arguments that the host hands to the engine, as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace morv::host {

// The arguments after the program's name in the process's command line, split by the Windows
// rules for quotes and backslashes, each as UTF-8, in order; one entry per argument, empty ones
// too. An argument that isn't well-formed UTF-16 becomes an empty string. Empty when the command
// line can't be split.
std::vector<std::string> CollectEntryArguments();

// `text` as UTF-8, whole or not at all: an empty string for no text, an empty text or a text that
// isn't well-formed UTF-16 (an unpaired surrogate); never replacement characters.
std::string WideToUtf8(const wchar_t* text);

}  // namespace morv::host
