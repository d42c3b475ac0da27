#include "font_preparation.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

#include <thread>

namespace morv::engine {
namespace {

// Joined when the application object goes, or at the latest when the process ends.
struct Preparation {
  ~Preparation() { wait(); }
  void wait() {
    if (thread.joinable()) {
      thread.join();
    }
  }
  std::thread thread;
};

Preparation& preparation() {
  static Preparation instance;
  return instance;
}

void waitForPreparation() {
  preparation().wait();
}

}  // namespace

void startFontPreparation() {
  static bool started = false;
  if (started || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    return;
  }
  started = true;
  // The thread touches Qt's font database: the application must not go before it has ended.
  qAddPostRoutine(&waitForPreparation);
  // Qt sets fontconfig up while it fills its database, under its own lock: text laid out on the
  // UI thread meanwhile waits for that instead of setting fontconfig up a second time.
  preparation().thread = std::thread([] { QFontDatabase::families(); });
}

}  // namespace morv::engine
