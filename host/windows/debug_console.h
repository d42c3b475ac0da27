// The console for the host's diagnostic output.
#pragma once

namespace morv::host {

// Opens a console of the process's own and points the standard output and error at it, then has
// the engine re-synchronise its own streams: for a program started under a debugger without a
// console. Does nothing when no console can be opened.
void AttachDebugConsole();

}  // namespace morv::host
