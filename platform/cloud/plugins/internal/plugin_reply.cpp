#include "plugin_reply.h"

#include "channels.h"
#include "document_backend.h"

#include <utility>

namespace morv::cloud::internal {

PluginReply::PluginReply(PluginReply&& other) noexcept
    : messenger_(other.messenger_), response_(std::exchange(other.response_, nullptr)) {}

PluginReply& PluginReply::operator=(PluginReply&& other) noexcept {
  if (this != &other) {
    if (response_ != nullptr) {
      send(channels::codec::encodeError("cancelled", "the call was dropped"));
    }
    messenger_ = other.messenger_;
    response_ = std::exchange(other.response_, nullptr);
  }
  return *this;
}

PluginReply::~PluginReply() {
  if (response_ != nullptr) {
    send(channels::codec::encodeError("cancelled", "the call was dropped"));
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

QByteArray errorReply(const std::exception& error) {
  if (const auto* cloud = dynamic_cast<const CloudError*>(&error)) {
    return channels::codec::encodeError(cloud->code(), cloud->what());
  }
  if (const auto* channel = dynamic_cast<const channels::ChannelError*>(&error)) {
    return channels::codec::encodeError(channel->code(), channel->detail());
  }
  return channels::codec::encodeError("internal", error.what());
}

QByteArray answerCall(const uint8_t* message, size_t size,
                      const std::function<Json(const std::string&, const Json&)>& handler) {
  try {
    auto [method, args] = channels::codec::decodeCall(
        QByteArray(reinterpret_cast<const char*>(message), static_cast<qsizetype>(size)));
    return channels::codec::encodeResult(handler(method, args));
  } catch (const std::exception& error) {
    return errorReply(error);
  }
}

}  // namespace morv::cloud::internal
