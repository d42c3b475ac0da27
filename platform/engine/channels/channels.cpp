#include "channels.h"

#include "threads/ui_thread.h"

#include <exception>
#include <utility>

namespace morv::channels {

ChannelError::ChannelError(std::string code, const std::string& message)
    : std::runtime_error(code.empty() ? message : "[" + code + "] " + message),
      code_(std::move(code)),
      detail_(message) {}

namespace codec {

namespace {
QByteArray toBytes(const Json& value) {
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

Json parse(const QByteArray& bytes, const char* what) {
  try {
    return Json::parse(bytes.constBegin(), bytes.constEnd());
  } catch (const Json::exception& error) {
    throw ChannelError("malformed-message", std::string("malformed ") + what + ": " + error.what());
  }
}
}  // namespace

QByteArray encodeCall(const std::string& method, const Json& args) {
  Json call = Json::object();
  call["method"] = method;
  call["args"] = args;
  return toBytes(call);
}

std::pair<std::string, Json> decodeCall(const QByteArray& message) {
  Json call = parse(message, "call");
  if (!call.is_object() || !call.contains("method") || !call["method"].is_string()) {
    throw ChannelError("malformed-call", "a call needs a method name");
  }
  Json args = call.contains("args") ? std::move(call["args"]) : Json();
  return {call["method"].get<std::string>(), std::move(args)};
}

QByteArray encodeResult(const Json& result) {
  Json reply = Json::object();
  reply["result"] = result;
  return toBytes(reply);
}

QByteArray encodeError(const std::string& code, const std::string& message) {
  Json reply = Json::object();
  reply["error"] = Json{{"code", code}, {"message", message}};
  return toBytes(reply);
}

Json decodeReply(const QByteArray& reply) {
  Json decoded = parse(reply, "reply");
  if (!decoded.is_object()) {
    throw ChannelError("malformed-reply", "a reply must be an object");
  }
  if (auto error = decoded.find("error"); error != decoded.end()) {
    const std::string code = error->value("code", std::string("error"));
    const std::string message = error->value("message", std::string("unknown error"));
    throw ChannelError(code, message);
  }
  if (auto result = decoded.find("result"); result != decoded.end()) {
    return std::move(*result);
  }
  throw ChannelError("malformed-reply", "a reply holds a result or an error");
}

}  // namespace codec

ReplyAwaiter::ReplyAwaiter(BinaryMessenger& messenger, std::string channel, QByteArray message)
    : messenger_(messenger),
      channel_(std::move(channel)),
      message_(std::move(message)),
      state_(std::make_shared<State>()) {}

bool ReplyAwaiter::await_suspend(std::coroutine_handle<> waiting) {
  MORV_DCHECK_ON_UI_THREAD();
  messenger_.send(channel_, message_, [state = state_](std::optional<QByteArray> reply) {
    if (state->done) {
      return;  // a second answer to one message is ignored
    }
    state->reply = std::move(reply);
    state->done = true;
    if (state->waiting) {
      std::exchange(state->waiting, {}).resume();
    }
  });
  // A message that could not be sent is answered at once: then the coroutine goes on without
  // waiting.
  if (state_->done) {
    return false;
  }
  state_->waiting = waiting;
  return true;
}

std::optional<QByteArray> ReplyAwaiter::await_resume() {
  return std::move(state_->reply);
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(&messenger), name_(std::move(name)) {}

QCoro::Task<Json> MethodChannel::invoke(std::string method, Json args) const {
  MORV_DCHECK_ON_UI_THREAD();
  BinaryMessenger& messenger = *messenger_;
  const std::string channel = name_;
  // A named awaiter: GCC 12 mishandles temporaries that live across a co_await.
  ReplyAwaiter awaiter(messenger, channel, codec::encodeCall(method, args));
  std::optional<QByteArray> reply = co_await awaiter;
  if (!reply) {
    throw ChannelError("no-handler", "nothing serves the channel " + channel);
  }
  co_return codec::decodeReply(*reply);
}

namespace {
QCoro::Task<void> answer(MethodChannel::MethodHandler handler, QByteArray message,
                         Responder respond) {
  QByteArray reply;
  try {
    auto [method, args] = codec::decodeCall(message);
    reply = codec::encodeResult(co_await handler(std::move(method), std::move(args)));
  } catch (const ChannelError& error) {
    reply = codec::encodeError(error.code(), error.detail());
  } catch (const std::exception& error) {
    reply = codec::encodeError("error", error.what());
  }
  respond(reply);
}
}  // namespace

void MethodChannel::setMethodHandler(MethodHandler handler) const {
  MORV_DCHECK_ON_UI_THREAD();
  if (!handler) {
    messenger_->setMessageHandler(name_, {});
    return;
  }
  messenger_->setMessageHandler(
      name_, [handler = std::move(handler)](const QByteArray& message, Responder respond) {
        answer(handler, message, std::move(respond));
      });
}

}  // namespace morv::channels
