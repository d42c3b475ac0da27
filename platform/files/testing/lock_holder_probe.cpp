// Takes the lock on a file as a second process would, for native_files_win_test.cpp, and keeps it
// until it is ended.
//
//   morv_lock_holder_probe <lock file> <file made once the lock is held>

#include "files/native_files.h"

#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: morv_lock_holder_probe <lock file> <marker file>\n");
    return 64;
  }
  try {
    morv::files::native::OpenFile lock =
        morv::files::native::lockFile(argv[1], std::chrono::seconds(10));
    morv::files::native::createPrivateFile(argv[2]);
    Sleep(INFINITE);
  } catch (const morv::files::FileError& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  return 2;
}
