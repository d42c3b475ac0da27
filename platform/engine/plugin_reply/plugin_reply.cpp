#include "plugin_reply.h"

#include <utility>

namespace morv::plugin {

PluginReply::PluginReply(PluginReply&& other) noexcept
    : messenger_(other.messenger_),
      response_(std::exchange(other.response_, nullptr)),
      dropText_(other.dropText_) {}

PluginReply& PluginReply::operator=(PluginReply&& other) noexcept {
  if (this != &other) {
    drop();
    messenger_ = other.messenger_;
    response_ = std::exchange(other.response_, nullptr);
    dropText_ = other.dropText_;
  }
  return *this;
}

PluginReply::~PluginReply() {
  drop();
}

void PluginReply::drop() {
  if (response_ != nullptr) {
    fail("cancelled", dropText_);
  }
}

void PluginReply::send(const QByteArray& reply) {
  if (response_ == nullptr) {
    return;
  }
  MorvMessengerSendResponse(messenger_, std::exchange(response_, nullptr),
                            reinterpret_cast<const uint8_t*>(reply.constData()),
                            static_cast<size_t>(reply.size()));
}

void PluginReply::succeed(const channels::Json& result) {
  send(channels::codec::encodeResult(result));
}

void PluginReply::fail(const std::string& code, const std::string& message) {
  send(channels::codec::encodeError(code, message));
}

}  // namespace morv::plugin
