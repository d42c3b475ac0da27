// Loading the system's font configuration takes about as long as everything else before the first
// frame: fontconfig parses its XML files and maps its caches, then Qt lists every font. Nothing of
// it depends on the window or the application module, so the engine does it on a thread of its
// own from the moment the engine library is loaded: fontconfig while the host creates the
// application object, then Qt's font database as soon as that object exists. The first text of
// the first screen finds both ready; were it there first, it would simply do the work itself
// (fontconfig and Qt's font database are both thread-safe).

#include <fontconfig/fontconfig.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace morv::engine {
namespace {

class FontPreparation {
 public:
  FontPreparation() : thread_([this] { run(); }) {}

  ~FontPreparation() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  FontPreparation(const FontPreparation&) = delete;
  FontPreparation& operator=(const FontPreparation&) = delete;

  // A GUI application object exists now: Qt's database may be filled.
  void applicationCreated() {
    {
      const std::lock_guard lock(mutex_);
      applicationReady_ = true;
    }
    changed_.notify_all();
  }

  // Returns once the thread no longer touches Qt, so that the application object may go.
  void applicationClosing() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !usingQt_; });
  }

 private:
  void run() {
    FcInit();
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return applicationReady_ || stopping_; });
      if (stopping_) {
        return;
      }
      usingQt_ = true;
    }
    QFontDatabase::families();
    {
      const std::lock_guard lock(mutex_);
      usingQt_ = false;
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool applicationReady_ = false;
  bool usingQt_ = false;
  bool stopping_ = false;
  // Last: it starts running at once and uses everything above.
  std::thread thread_;
};

FontPreparation& preparation() {
  static FontPreparation instance;
  return instance;
}

// Started when the library is loaded, long before the host's main routine creates its window.
[[maybe_unused]] const bool kStarted = (preparation(), true);

void onApplicationCreated() {
  // Qt's font database needs a GUI application with its platform.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
      QGuiApplication::platformName().isEmpty()) {
    return;
  }
  preparation().applicationCreated();
  qAddPostRoutine([] { preparation().applicationClosing(); });
}

Q_COREAPP_STARTUP_FUNCTION(onApplicationCreated)

}  // namespace
}  // namespace morv::engine
