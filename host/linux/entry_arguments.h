// The command-line arguments that the host hands to the engine.
#pragma once

#include <string>
#include <vector>

namespace morv::host {

// The arguments after the program's name, as UTF-8, one entry per argument (empty ones too), in
// order. On Linux the arguments arrive as bytes in the locale's encoding; text that isn't valid in
// it becomes an empty string rather than a partly converted one.
std::vector<std::string> CollectEntryArguments(int argc, char** argv);

}  // namespace morv::host
