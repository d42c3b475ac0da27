// Message channels on both sides of the engine: bytes in both directions, and a JSON method codec
// on top (a call is {"method", "args"}; a reply is {"result"} or {"error": {"code", "message"}}).
//
// Everything here is used on the UI thread only (checked in debug builds). A reply callback runs
// on the UI thread.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace morv::channels {

using Json = nlohmann::ordered_json;

// A failure reported by the other side of a channel, or by the channel itself.
class ChannelError : public std::runtime_error {
 public:
  ChannelError(std::string code, const std::string& message);
  const std::string& code() const { return code_; }
  // The message without the code, as the other side sent it.
  const std::string& detail() const { return detail_; }

 private:
  std::string code_;
  std::string detail_;
};

// Answers one incoming message exactly once.
using Responder = std::function<void(const QByteArray& reply)>;
using MessageHandler = std::function<void(const QByteArray& message, Responder respond)>;
// Gets the other side's reply; std::nullopt when nobody handles the channel.
using ReplyHandler = std::function<void(std::optional<QByteArray> reply)>;

// One end of a two-way byte channel.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;
  virtual void send(const std::string& channel, const QByteArray& message,
                    ReplyHandler onReply) = 0;
  // Installs the handler of `channel` on this end; an empty function removes it.
  virtual void setMessageHandler(const std::string& channel, MessageHandler handler) = 0;
};

// The JSON method codec.
namespace codec {
QByteArray encodeCall(const std::string& method, const Json& args);
// Throws ChannelError("malformed-call") when `message` is not a call.
std::pair<std::string, Json> decodeCall(const QByteArray& message);
QByteArray encodeResult(const Json& result);
QByteArray encodeError(const std::string& code, const std::string& message);
// The result of a reply; throws ChannelError with the other side's code and message.
Json decodeReply(const QByteArray& reply);
}  // namespace codec

// Awaits the reply to one message.
class ReplyAwaiter {
 public:
  ReplyAwaiter(BinaryMessenger& messenger, std::string channel, QByteArray message);
  bool await_ready() const noexcept { return false; }
  // Sends the message; false (go on at once) when the reply came during the send.
  bool await_suspend(std::coroutine_handle<> waiting);
  std::optional<QByteArray> await_resume();

 private:
  struct State {
    std::optional<QByteArray> reply;
    bool done = false;
    std::coroutine_handle<> waiting;
  };
  BinaryMessenger& messenger_;
  std::string channel_;
  QByteArray message_;
  // Shared with the reply callback, which may run before or after the coroutine suspends.
  std::shared_ptr<State> state_;
};

// Calls methods on a named channel and serves calls coming the other way.
class MethodChannel {
 public:
  // Answers a call: either a result, or throws (ChannelError keeps its code; other errors are
  // sent as "error" with their what()).
  using MethodHandler = std::function<QCoro::Task<Json>(std::string method, Json args)>;

  MethodChannel(BinaryMessenger& messenger, std::string name);

  // Sends the call and waits for its result; throws ChannelError on an error reply, and
  // ChannelError("no-handler") when nothing serves the channel.
  QCoro::Task<Json> invoke(std::string method, Json args) const;

  void setMethodHandler(MethodHandler handler) const;

  const std::string& name() const { return name_; }

 private:
  BinaryMessenger* messenger_;
  std::string name_;
};

}  // namespace morv::channels
