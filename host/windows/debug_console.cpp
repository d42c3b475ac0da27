#include "debug_console.h"

#include "morv_engine.h"

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <iostream>

namespace morv::host {

void AttachDebugConsole() {
  if (!AllocConsole()) {
    return;
  }
  // A stream that can't be reopened on the console at least shares standard output's descriptor.
  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) {
    _dup2(_fileno(stdout), 1);
  }
  if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) {
    _dup2(_fileno(stdout), 2);
  }
  std::ios::sync_with_stdio();
  MorvEngineResyncOutputStreams();
}

}  // namespace morv::host
