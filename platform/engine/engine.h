// The engine behind the C interface: the two ends of the message channels, the plug-in
// registrars, the task runner, the view and the application module it runs.
//
// Created by MorvViewControllerCreate (or headless by a test), destroyed with its view controller.
// Owns the view widget (until the host reparents it, after which the view is still deleted here),
// the registrars and every message handler. UI thread only (checked in debug builds), except
// postTask.
#pragma once

#include "channels.h"
#include "engine_app_binding.h"
#include "morv_engine.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace morv::engine {
class Engine;
}

struct MorvRegistrar {
  morv::engine::Engine* engine;
  std::string name;
  MorvVoidCallback onDestroy = nullptr;
  void* onDestroyData = nullptr;
};

struct MorvResponseHandle {
  std::function<void(const QByteArray&)> respond;
};

namespace morv::engine {

class Engine : public QObject {
  Q_OBJECT

 public:
  // A headless engine has a view but loads no module until loadModule.
  Engine(QString assetsPath, QStringList arguments, int width, int height);
  ~Engine() override;

  // Loads the application module; false (with the reason on stderr) when it can't.
  bool loadModule(const QString& path);
  // Binds and runs the loaded module's entry routine on the next turn of the event loop, so that
  // the host registers its plug-ins before the module's first message.
  void startModule();

  MorvRegistrar* registrar(const std::string& pluginName);
  const MorvAppBinding* appBinding() const { return &binding_; }
  // The plug-ins' end of the channels, for plug-ins written against C++.
  channels::BinaryMessenger& pluginMessenger() { return *pluginEnd_; }

  QWidget* view() const { return view_.data(); }
  QWidget* root() const { return root_.data(); }

  void postTask(std::function<void()> task);
  void setNextFrameCallback(std::function<void()> callback);
  void scheduleFrame();
  void reloadSystemFonts();

  // Deliveries between the two ends; each arrives on a later turn of the event loop.
  void deliverToPlugins(const std::string& channel, const QByteArray& message,
                        channels::ReplyHandler onReply);
  void deliverToApp(const std::string& channel, const QByteArray& message,
                    channels::ReplyHandler onReply);
  void setPluginHandler(const std::string& channel, channels::MessageHandler handler);
  void setAppHandler(const std::string& channel, channels::MessageHandler handler);

  void setRoot(QWidget* root);
  void showStartFailure(const QString& message);

 private:
  class End;
  void deliver(std::map<std::string, channels::MessageHandler>& handlers,
               const std::string& channel, const QByteArray& message,
               channels::ReplyHandler onReply);
  void produceFrame();
  Q_INVOKABLE void runPostedTask();

  QString assetsPath_;
  QByteArray assetsPathUtf8_;
  QStringList arguments_;
  std::vector<QByteArray> argumentBytes_;
  std::vector<const char*> argumentPointers_;
  MorvAppBinding binding_{};
  std::unique_ptr<QLibrary> module_;
  std::unique_ptr<QWidget> ownedView_;
  QPointer<QWidget> view_;
  QPointer<QWidget> root_;
  bool hasContent_ = false;
  bool frameScheduled_ = false;
  std::function<void()> nextFrame_;
  std::map<std::string, std::unique_ptr<MorvRegistrar>> registrars_;
  std::map<std::string, channels::MessageHandler> pluginHandlers_;
  std::map<std::string, channels::MessageHandler> appHandlers_;
  std::unique_ptr<channels::BinaryMessenger> pluginEnd_;
  std::mutex postedMutex_;  // guards posted_: postTask comes from any thread
  std::deque<std::function<void()>> posted_;
};

// Calls `send` with a reply handler that hands the answer to the C call-back `reply`. When `send`
// throws (memory ran out), `reply` runs at once with no data, as for a channel nobody serves, so
// that what the sender keeps for the answer is released and it doesn't wait for ever.
template <typename Send>
void sendOrAnswerEmpty(Send&& send, MorvReplyCallback reply, void* userData) noexcept {
  try {
    send(channels::ReplyHandler([reply, userData](std::optional<QByteArray> answer) {
      if (reply == nullptr) {
        return;
      }
      if (!answer) {
        reply(nullptr, 0, userData);
        return;
      }
      reply(reinterpret_cast<const uint8_t*>(answer->constData()),
            static_cast<size_t>(answer->size()), userData);
    }));
  } catch (...) {
    if (reply != nullptr) {
      reply(nullptr, 0, userData);
    }
  }
}

// Answers `response` with a copy of the bytes and frees the handle. When the copy can't be made,
// the sender gets no reply data.
void sendResponse(MorvResponseHandle* response, const uint8_t* data, size_t size) noexcept;

}  // namespace morv::engine
