// morvhost for Windows: prepares the process, opens the main window on the engine's view of the
// application module and runs the message loop until the main window is destroyed.

#include "debug_console.h"
#include "engine_project.h"
#include "entry_arguments.h"
#include "host_window.h"

#include <windows.h>

#include <objbase.h>

// The values the system passes are not used: the command line is read again, the module handle is
// taken where it is needed, and the window is shown by RevealWindow, not by the show command.
int APIENTRY wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
    morv::host::AttachDebugConsole();
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  morv::host::EngineProject project("data");
  project.setEntryArguments(morv::host::CollectEntryArguments());

  int exitCode = 1;
  {
    morv::host::HostWindow window(project);
    if (window.OpenWindow(L"morvhost", {10, 10}, {1280, 720})) {
      window.SetQuitWhenClosed(true);
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      CoUninitialize();
      exitCode = 0;
    }
  }
  return exitCode;
}
