#include "engine.h"

#include "threads/ui_thread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QStackedLayout>
#include <QThread>

#include <cstdio>
#include <utility>

namespace morv::engine {

// The plug-ins' end of the channels.
class Engine::End final : public channels::BinaryMessenger {
 public:
  explicit End(Engine& engine) : engine_(engine) {}
  void send(const std::string& channel, const QByteArray& message,
            channels::ReplyHandler onReply) override {
    engine_.deliverToApp(channel, message, std::move(onReply));
  }
  void setMessageHandler(const std::string& channel, channels::MessageHandler handler) override {
    engine_.setPluginHandler(channel, std::move(handler));
  }

 private:
  Engine& engine_;
};

namespace {

Engine* engineOf(void* engine) {
  return static_cast<Engine*>(engine);
}

// The table that the application module calls. Like the C interface, nothing is thrown across it.

void bindingSetRoot(void* engine, void* root) {
  MORV_DCHECK_ON_UI_THREAD();
  try {
    engineOf(engine)->setRoot(static_cast<QWidget*>(root));
  } catch (...) {
    // The view shows what it showed; the root belongs to the view's layout or to nobody, as the
    // module can't tell which.
  }
}

void bindingReportFailure(void* engine, const char* message) {
  MORV_DCHECK_ON_UI_THREAD();
  try {
    engineOf(engine)->showStartFailure(QString::fromUtf8(message));
  } catch (...) {
    std::fprintf(stderr, "morvane: the application could not start: %s\n", message);
  }
}

void bindingSend(void* engine, const char* channel, const uint8_t* message, size_t size,
                 MorvReplyCallback reply, void* userData) {
  MORV_DCHECK_ON_UI_THREAD();
  sendOrAnswerEmpty(
      [&](channels::ReplyHandler onReply) {
        engineOf(engine)->deliverToPlugins(
            channel,
            QByteArray(reinterpret_cast<const char*>(message), static_cast<qsizetype>(size)),
            std::move(onReply));
      },
      reply, userData);
}

void bindingSetHandler(void* engine, const char* channel, MorvAppMessageHandler handler,
                       void* userData) {
  MORV_DCHECK_ON_UI_THREAD();
  try {
    if (handler == nullptr) {
      engineOf(engine)->setAppHandler(channel, {});
      return;
    }
    engineOf(engine)->setAppHandler(channel, [handler, userData, name = std::string(channel)](
                                                 const QByteArray& message,
                                                 channels::Responder respond) {
      auto response = std::make_unique<MorvResponseHandle>(MorvResponseHandle{std::move(respond)});
      handler(name.c_str(), reinterpret_cast<const uint8_t*>(message.constData()),
              static_cast<size_t>(message.size()), response.release(), userData);
    });
  } catch (...) {
    // The channel keeps the handler it had.
  }
}

void bindingSendResponse(void*, MorvResponseHandle* response, const uint8_t* data, size_t size) {
  sendResponse(response, data, size);
}

// The sender's reply handler, owed exactly one answer. One dropped unanswered (its response could
// not be sent, or the handler threw) answers with no reply data, so that the sender never waits
// for ever. Answers arrive on a later turn of the event loop, on the UI thread.
class OwedReply {
 public:
  OwedReply(QPointer<Engine> engine, channels::ReplyHandler onReply)
      : engine_(std::move(engine)), onReply_(std::move(onReply)) {}
  ~OwedReply() { answer(std::nullopt); }
  OwedReply(const OwedReply&) = delete;
  OwedReply& operator=(const OwedReply&) = delete;

  void answer(std::optional<QByteArray> reply) noexcept {
    channels::ReplyHandler onReply = std::exchange(onReply_, {});
    if (!onReply || engine_ == nullptr) {
      return;
    }
    try {
      QMetaObject::invokeMethod(
          engine_.data(),
          [onReply = std::move(onReply), reply = std::move(reply)]() mutable {
            onReply(std::move(reply));
          },
          Qt::QueuedConnection);
    } catch (...) {
      // Out of memory: nothing is left to answer with.
    }
  }

 private:
  QPointer<Engine> engine_;
  channels::ReplyHandler onReply_;
};

// The view: one stacked layout that holds the module's root, filling the view. Like a child window
// of the host, it is no stop of Tab: handed the focus (as the host does on activation), it passes
// it on to the control inside that had it last, else to the root.
class EngineView final : public QWidget {
 public:
  EngineView() {
    setObjectName(QStringLiteral("MorvEngineView"));
    setFocusPolicy(Qt::NoFocus);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now != nullptr && now != this && isAncestorOf(now)) {
        lastFocus_ = now;
      }
    });
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    QWidget* target = lastFocus_ && lastFocus_->isVisible() && lastFocus_->isEnabled()
                          ? lastFocus_.data()
                          : static_cast<QStackedLayout*>(layout())->currentWidget();
    if (target != nullptr) {
      target->setFocus(event->reason());
    }
  }

 private:
  QPointer<QWidget> lastFocus_;
};

std::unique_ptr<QWidget> makeView(int width, int height) {
  auto view = std::make_unique<EngineView>();
  auto* layout = new QStackedLayout(view.get());
  layout->setContentsMargins(0, 0, 0, 0);
  view->resize(width, height);
  return view;
}

}  // namespace

void sendResponse(MorvResponseHandle* response, const uint8_t* data, size_t size) noexcept {
  MORV_DCHECK_ON_UI_THREAD();
  if (response == nullptr) {
    return;
  }
  std::unique_ptr<MorvResponseHandle> owned(response);
  try {
    owned->respond(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  } catch (...) {
    // The handle goes unanswered, and its owed reply answers with no data.
  }
}

Engine::Engine(QString assetsPath, QStringList arguments, int width, int height)
    : assetsPath_(std::move(assetsPath)),
      assetsPathUtf8_(assetsPath_.toUtf8()),
      arguments_(std::move(arguments)),
      ownedView_(makeView(width, height)),
      view_(ownedView_.get()),
      pluginEnd_(std::make_unique<End>(*this)) {
  for (const QString& argument : arguments_) {
    argumentBytes_.push_back(argument.toUtf8());
  }
  for (const QByteArray& bytes : argumentBytes_) {
    argumentPointers_.push_back(bytes.constData());
  }
  binding_.struct_size = sizeof(MorvAppBinding);
  binding_.engine = this;
  binding_.assets_path = assetsPathUtf8_.constData();
  binding_.argc = static_cast<int>(argumentPointers_.size());
  binding_.argv = argumentPointers_.data();
  binding_.set_root = &bindingSetRoot;
  binding_.report_start_failure = &bindingReportFailure;
  binding_.send = &bindingSend;
  binding_.set_message_handler = &bindingSetHandler;
  binding_.send_response = &bindingSendResponse;
}

Engine::~Engine() {
  // Plug-ins stop their workers first, while the messenger they answer on still exists.
  for (auto& [name, registrar] : registrars_) {
    if (registrar->onDestroy != nullptr) {
      std::exchange(registrar->onDestroy, nullptr)(registrar->onDestroyData);
    }
  }
  // The view may have been reparented into the host's window; it goes with the engine either way.
  if (view_) {
    ownedView_.release();
    delete view_.data();
  }
  // The module stays loaded: objects it made may still be referenced by queued events of Qt.
  if (module_) {
    module_->setLoadHints(QLibrary::PreventUnloadHint);
  }
}

bool Engine::loadModule(const QString& path) {
  module_ = std::make_unique<QLibrary>(path);
  module_->setLoadHints(QLibrary::PreventUnloadHint);
  if (!module_->load()) {
    std::fprintf(stderr, "morvane: cannot load the application module %s: %s\n", qPrintable(path),
                 qPrintable(module_->errorString()));
    return false;
  }
  if (module_->resolve("MorvAppBind") == nullptr || module_->resolve("MorvAppMain") == nullptr) {
    std::fprintf(stderr, "morvane: %s is not an application module\n", qPrintable(path));
    return false;
  }
  return true;
}

void Engine::startModule() {
  auto bind = reinterpret_cast<MorvAppBindFunction>(module_->resolve("MorvAppBind"));
  auto main = reinterpret_cast<MorvAppMainFunction>(module_->resolve("MorvAppMain"));
  QMetaObject::invokeMethod(
      this,
      [this, bind, main] {
        bind(&binding_);
        main();
      },
      Qt::QueuedConnection);
}

MorvRegistrar* Engine::registrar(const std::string& pluginName) {
  MORV_DCHECK_ON_UI_THREAD();
  auto& slot = registrars_[pluginName];
  if (!slot) {
    slot = std::make_unique<MorvRegistrar>(MorvRegistrar{this, pluginName});
  }
  return slot.get();
}

void Engine::postTask(std::function<void()> task) {
  // The task is handed over under a lock of ours, and Qt queues a call that carries nothing: Qt's
  // own hand-over, in a library built without the thread checks, would show the thread sanitizer
  // a task made on one thread and freed on another with nothing between. Queued on this object:
  // tasks still pending when the engine goes are dropped with it.
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
  }
  QMetaObject::invokeMethod(this, "runPostedTask", Qt::QueuedConnection);
}

void Engine::runPostedTask() {
  MORV_DCHECK_ON_UI_THREAD();
  std::function<void()> task;
  {
    std::lock_guard lock(postedMutex_);
    if (posted_.empty()) {
      return;
    }
    task = std::move(posted_.front());
    posted_.pop_front();
  }
  task();
}

void Engine::setNextFrameCallback(std::function<void()> callback) {
  MORV_DCHECK_ON_UI_THREAD();
  nextFrame_ = std::move(callback);
  scheduleFrame();
}

void Engine::scheduleFrame() {
  MORV_DCHECK_ON_UI_THREAD();
  if (frameScheduled_) {
    return;
  }
  frameScheduled_ = true;
  QMetaObject::invokeMethod(this, &Engine::produceFrame, Qt::QueuedConnection);
}

void Engine::produceFrame() {
  frameScheduled_ = false;
  // Like a UI engine that defers its first frame until the application has built its first
  // screen, nothing counts as a frame before the module has handed over its root.
  if (!hasContent_ || !view_) {
    return;
  }
  view_->ensurePolished();
  if (QLayout* layout = view_->layout()) {
    layout->activate();
  }
  view_->update();
  if (nextFrame_) {
    std::exchange(nextFrame_, {})();
  }
}

void Engine::reloadSystemFonts() {
  MORV_DCHECK_ON_UI_THREAD();
  if (!view_) {
    return;
  }
  QEvent change(QEvent::ApplicationFontChange);
  QCoreApplication::sendEvent(view_, &change);
  view_->update();
}

void Engine::deliver(std::map<std::string, channels::MessageHandler>& handlers,
                     const std::string& channel, const QByteArray& message,
                     channels::ReplyHandler onReply) {
  MORV_DCHECK_ON_UI_THREAD();
  QMetaObject::invokeMethod(
      this,
      [this, &handlers, channel, message, onReply = std::move(onReply)]() mutable {
        auto found = handlers.find(channel);
        if (found == handlers.end()) {
          onReply(std::nullopt);
          return;
        }
        auto owed = std::make_shared<OwedReply>(QPointer<Engine>(this), std::move(onReply));
        auto handler = found->second;
        try {
          handler(message, [owed](const QByteArray& reply) {
            MORV_DCHECK_ON_UI_THREAD();
            owed->answer(reply);
          });
        } catch (...) {
          // Nothing is thrown into the event loop; the sender is answered when the last copy of
          // the responder goes.
        }
      },
      Qt::QueuedConnection);
}

void Engine::deliverToPlugins(const std::string& channel, const QByteArray& message,
                              channels::ReplyHandler onReply) {
  deliver(pluginHandlers_, channel, message, std::move(onReply));
}

void Engine::deliverToApp(const std::string& channel, const QByteArray& message,
                          channels::ReplyHandler onReply) {
  deliver(appHandlers_, channel, message, std::move(onReply));
}

void Engine::setPluginHandler(const std::string& channel, channels::MessageHandler handler) {
  MORV_DCHECK_ON_UI_THREAD();
  if (handler) {
    pluginHandlers_[channel] = std::move(handler);
  } else {
    pluginHandlers_.erase(channel);
  }
}

void Engine::setAppHandler(const std::string& channel, channels::MessageHandler handler) {
  MORV_DCHECK_ON_UI_THREAD();
  if (handler) {
    appHandlers_[channel] = std::move(handler);
  } else {
    appHandlers_.erase(channel);
  }
}

void Engine::setRoot(QWidget* root) {
  MORV_DCHECK_ON_UI_THREAD();
  auto* layout = static_cast<QStackedLayout*>(view_->layout());
  if (root_) {
    layout->removeWidget(root_);
    delete root_.data();
  }
  root_ = root;
  layout->addWidget(root);
  layout->setCurrentWidget(root);
  root->setFocus();
  hasContent_ = true;
  scheduleFrame();
}

void Engine::showStartFailure(const QString& message) {
  std::fprintf(stderr, "morvane: the application could not start: %s\n", qPrintable(message));
  // The host names the application after its version information.
  auto* label = new QLabel(
      QStringLiteral("%1 could not start:\n%2").arg(QCoreApplication::applicationName(), message));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setRoot(label);
}

}  // namespace morv::engine
