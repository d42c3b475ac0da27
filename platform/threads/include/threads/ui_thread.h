// Checks that code which must run on the UI thread does. The engine's channels and registrars, the
// preferences store, the navigator's stack and the plug-ins' answers have no lock: they are kept
// consistent by running on one thread, and a call from another one would corrupt them without a
// sign. The check makes that call fail at once, naming the function.
//
// MORV_DCHECK_ON_UI_THREAD() is active where MORV_DCHECK_IS_ON (debug and sanitizer builds:
// those without NDEBUG) and compiles to nothing in release builds. A failed check prints the
// function, its file and line to stderr and aborts the process.
#pragma once

#if !defined(NDEBUG) || defined(MORV_DCHECK_ALWAYS_ON)
#define MORV_DCHECK_IS_ON 1
#else
#define MORV_DCHECK_IS_ON 0
#endif

namespace morv::threads {

// Whether the calling thread is the UI thread: the thread of the Qt application object. Before
// there is an application object (and after it has gone) no thread is the UI thread yet, and every
// thread counts as it. Any thread.
bool isUiThread();

// Reports a call of `function` (in `file` at `line`) made off the UI thread, and aborts.
[[noreturn]] void failUiThreadCheck(const char* function, const char* file, int line);

}  // namespace morv::threads

#if MORV_DCHECK_IS_ON
#define MORV_DCHECK_ON_UI_THREAD() \
  (::morv::threads::isUiThread()   \
       ? (void)0                   \
       : ::morv::threads::failUiThreadCheck(__func__, __FILE__, __LINE__))
#else
#define MORV_DCHECK_ON_UI_THREAD() ((void)0)
#endif
