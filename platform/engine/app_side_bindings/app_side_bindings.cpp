#include "app_side_bindings.h"

#include "threads/ui_thread.h"

#include <QWidget>

#include <map>
#include <optional>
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

// The sends still waiting for their reply, each owned here until the reply comes. One that the
// engine drops unanswered (it went first, and no answer comes from an engine that is gone) stays
// for the rest of the run, and so does the coroutine that waits for it: a suspended coroutine can
// only be resumed or left, never ended from outside. Never destroyed, as those coroutines still
// point into it at exit. UI thread.
using WaitingReplies = std::map<const ReplyContext*, std::unique_ptr<ReplyContext>>;

WaitingReplies& waitingReplies() {
  union Kept {
    Kept() : replies() {}
    ~Kept() {}
    WaitingReplies replies;
  };
  static Kept kept;
  return kept.replies;
}

// A C call-back of the engine: nothing is thrown back into it.
void deliverReply(const uint8_t* reply, size_t size, void* userData) {
  MORV_DCHECK_ON_UI_THREAD();
  auto found = waitingReplies().find(static_cast<const ReplyContext*>(userData));
  if (found == waitingReplies().end()) {
    return;  // answered already
  }
  const std::unique_ptr<ReplyContext> context = std::move(found->second);
  waitingReplies().erase(found);
  std::optional<QByteArray> bytes;
  try {
    if (reply != nullptr) {
      bytes = QByteArray(reinterpret_cast<const char*>(reply), static_cast<qsizetype>(size));
    }
  } catch (...) {
    // Too large to copy: the sender gets no reply.
  }
  try {
    context->onReply(std::move(bytes));
  } catch (...) {
  }
}

// The module's end of the engine's messenger, through the C table.
class EngineMessenger final : public channels::BinaryMessenger {
 public:
  explicit EngineMessenger(const MorvAppBinding* binding) : binding_(binding) {}

  void send(const std::string& channel, const QByteArray& message,
            channels::ReplyHandler onReply) override {
    MORV_DCHECK_ON_UI_THREAD();
    auto context = std::make_unique<ReplyContext>(ReplyContext{std::move(onReply)});
    void* waiting = context.get();
    waitingReplies().emplace(context.get(), std::move(context));
    binding_->send(binding_->engine, channel.c_str(),
                   reinterpret_cast<const uint8_t*>(message.constData()),
                   static_cast<size_t>(message.size()), &deliverReply, waiting);
  }

  void setMessageHandler(const std::string& channel, channels::MessageHandler handler) override {
    MORV_DCHECK_ON_UI_THREAD();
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

  // A C call-back of the engine: nothing is thrown back into it. The handlers of channels
  // answer their own failures; what is left to throw here is running out of memory.
  static void dispatch(const char*, const uint8_t* message, size_t size,
                       MorvResponseHandle* response, void* userData) {
    auto* slot = static_cast<Slot*>(userData);
    const MorvAppBinding* binding = slot->owner->binding_;
    try {
      slot->handler(
          QByteArray(reinterpret_cast<const char*>(message), static_cast<qsizetype>(size)),
          [binding, response](const QByteArray& reply) {
            binding->send_response(binding->engine, response,
                                   reinterpret_cast<const uint8_t*>(reply.constData()),
                                   static_cast<size_t>(reply.size()));
          });
    } catch (...) {
    }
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
