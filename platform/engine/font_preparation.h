// Loading the system's font configuration takes about as long as everything else before the
// first frame: on Linux fontconfig parses its XML files and maps its caches, then Qt lists every
// font (on Windows Qt lists them from the system's font collection). Nothing of it depends on the
// window or the application module, so the engine starts it on a thread of its own when the host
// creates the view, and the first text of the first screen finds it done, or waits for the rest
// of it under Qt's font database lock. Qt and the standard library only: the same on both systems.
//
// The thread reads the process's environment (fontconfig looks up its variables), and reading
// the environment on one thread while another changes it is undefined: nothing may change the
// environment while it runs, which is the few milliseconds after the call. The application object
// waits for the thread before it goes.
#pragma once

namespace morv::engine {

// Starts the preparation, once per process; later calls do nothing. Needs a Qt GUI application.
// UI thread.
void startFontPreparation();

}  // namespace morv::engine
