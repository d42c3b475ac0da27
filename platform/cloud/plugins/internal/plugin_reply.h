// Answers owed by the host's cloud plug-ins to the application, over the engine's C interface.
#pragma once

#include "morv_engine.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <string>

namespace morv::cloud::internal {

using Json = nlohmann::ordered_json;

// One incoming message's answer: exactly one reply is sent. One that is dropped unsent answers
// with a "cancelled" error, so that the engine's response handle is always released. Send and
// drop it on the UI thread.
class PluginReply {
 public:
  PluginReply() = default;
  PluginReply(MorvMessengerRef messenger, MorvResponseHandle* response)
      : messenger_(messenger), response_(response) {}
  PluginReply(PluginReply&& other) noexcept;
  PluginReply& operator=(PluginReply&& other) noexcept;
  ~PluginReply();

  void send(const QByteArray& reply);

 private:
  MorvMessengerRef messenger_ = nullptr;
  MorvResponseHandle* response_ = nullptr;
};

// The error reply for a failure: a CloudError or ChannelError keeps its code, anything else is
// "internal".
QByteArray errorReply(const std::exception& error);

// Decodes the call in `message` and returns the reply: `handler`'s result, or the error it threw.
QByteArray answerCall(
    const uint8_t* message, size_t size,
    const std::function<Json(const std::string& method, const Json& args)>& handler);

}  // namespace morv::cloud::internal
