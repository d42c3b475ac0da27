#include "threads/ui_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace morv::threads {

bool isUiThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application == nullptr || application->thread() == QThread::currentThread();
}

void failUiThreadCheck(const char* function, const char* file, int line) {
  std::fprintf(stderr, "morvane: %s (%s:%d) must run on the UI thread, but was called on another\n",
               function, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace morv::threads
