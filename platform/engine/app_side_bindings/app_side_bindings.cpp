#include "app_side_bindings.h"

#include <QWidget>

#include <map>
#include <stdexcept>
#include <utility>

namespace morv::engine {

namespace {

std::unique_ptr<AppBindings>& current() {
  static std::unique_ptr<AppBindings> bindings;
  return bindings;
}

struct ReplyContext {
  channels::ReplyHandler onReply;
};

void deliverReply(const uint8_t* reply, size_t size, void* userData) {
  std::unique_ptr<ReplyContext> context(static_cast<ReplyContext*>(userData));
  if (reply == nullptr) {
    context->onReply(std::nullopt);
    return;
  }
  context->onReply(QByteArray(reinterpret_cast<const char*>(reply), static_cast<qsizetype>(size)));
}

// The module's end of the engine's messenger, through the C table.
class EngineMessenger final : public channels::BinaryMessenger {
 public:
  explicit EngineMessenger(const MorvAppBinding* binding) : binding_(binding) {}

  void send(const std::string& channel, const QByteArray& message,
            channels::ReplyHandler onReply) override {
    auto context = std::make_unique<ReplyContext>(ReplyContext{std::move(onReply)});
    binding_->send(binding_->engine, channel.c_str(),
                   reinterpret_cast<const uint8_t*>(message.constData()),
                   static_cast<size_t>(message.size()), &deliverReply, context.release());
  }

  void setMessageHandler(const std::string& channel, channels::MessageHandler handler) override {
    if (!handler) {
      handlers_.erase(channel);
      binding_->set_message_handler(binding_->engine, channel.c_str(), nullptr, nullptr);
      return;
    }
    auto& slot = handlers_[channel];
    slot = std::make_unique<Slot>(Slot{this, std::move(handler)});
    binding_->set_message_handler(binding_->engine, channel.c_str(), &dispatch, slot.get());
  }

 private:
  struct Slot {
    EngineMessenger* owner;
    channels::MessageHandler handler;
  };

  static void dispatch(const char*, const uint8_t* message, size_t size,
                       MorvResponseHandle* response, void* userData) {
    auto* slot = static_cast<Slot*>(userData);
    const MorvAppBinding* binding = slot->owner->binding_;
    slot->handler(QByteArray(reinterpret_cast<const char*>(message), static_cast<qsizetype>(size)),
                  [binding, response](const QByteArray& reply) {
                    binding->send_response(binding->engine, response,
                                           reinterpret_cast<const uint8_t*>(reply.constData()),
                                           static_cast<size_t>(reply.size()));
                  });
  }

  const MorvAppBinding* binding_;
  std::map<std::string, std::unique_ptr<Slot>> handlers_;
};

}  // namespace

AppBindings::AppBindings(const MorvAppBinding* binding,
                         std::unique_ptr<channels::BinaryMessenger> messenger, QString assetsPath)
    : binding_(binding), messenger_(std::move(messenger)), assetsPath_(std::move(assetsPath)) {}

AppBindings::~AppBindings() = default;

AppBindings& AppBindings::instance() {
  if (!current()) {
    throw std::logic_error("the application module is not bound to an engine");
  }
  return *current();
}

void AppBindings::attach(const MorvAppBinding* binding) {
  current().reset(new AppBindings(binding, std::make_unique<EngineMessenger>(binding),
                                  QString::fromUtf8(binding->assets_path)));
}

void AppBindings::detach() {
  current().reset();
}

bool AppBindings::isAttached() {
  return current() != nullptr;
}

void AppBindings::setRoot(QWidget* root) {
  binding_->set_root(binding_->engine, root);
}

void AppBindings::reportStartFailure(const QString& message) {
  binding_->report_start_failure(binding_->engine, message.toUtf8().constData());
}

}  // namespace morv::engine
