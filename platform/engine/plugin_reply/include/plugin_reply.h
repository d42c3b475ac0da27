// The answer a plug-in owes for one message it received over the engine's C interface. Used by
// the host's plug-ins (cloud core, cloud database, printing), never by the application module.
#pragma once

#include "channels.h"
#include "morv_engine.h"

#include <QByteArray>

#include <string>

namespace morv::plugin {

// Exactly one reply is sent for the message. One that is dropped unsent answers with the error
// "cancelled" and its drop text, so that the engine's response handle is always released and the
// sender never waits for ever. A moved-from reply owes nothing. Send and drop it on the UI
// thread; moving it is safe on any thread (the cloud workers carry replies), one at a time.
class PluginReply {
 public:
  static constexpr const char* kDroppedText = "the call was dropped";

  PluginReply() = default;
  // `dropText` is kept as a pointer: give a string literal.
  PluginReply(MorvMessengerRef messenger, MorvResponseHandle* response,
              const char* dropText = kDroppedText)
      : messenger_(messenger), response_(response), dropText_(dropText) {}
  PluginReply(PluginReply&& other) noexcept;
  // A reply still owed by this one is dropped (answered "cancelled") first.
  PluginReply& operator=(PluginReply&& other) noexcept;
  ~PluginReply();

  // Whether the reply is still owed.
  bool isPending() const { return response_ != nullptr; }

  // Sends `reply`, an encoded result or error. Does nothing once a reply was sent.
  void send(const QByteArray& reply);
  void succeed(const channels::Json& result);
  void fail(const std::string& code, const std::string& message);

 private:
  void drop();

  MorvMessengerRef messenger_ = nullptr;
  MorvResponseHandle* response_ = nullptr;
  const char* dropText_ = kDroppedText;
};

}  // namespace morv::plugin
