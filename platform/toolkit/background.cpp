#include "toolkit/background.h"

#include <QCoreApplication>

#include <mutex>

namespace morv::toolkit::detail {

void holdApplicationForBackgroundWork() {
  // Registered again for each application object: post routines run once, when it goes.
  static QCoreApplication* held = nullptr;
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  if (held == QCoreApplication::instance()) {
    return;
  }
  held = QCoreApplication::instance();
  qAddPostRoutine([] {
    QThreadPool::globalInstance()->waitForDone();
    held = nullptr;
  });
}

}  // namespace morv::toolkit::detail
