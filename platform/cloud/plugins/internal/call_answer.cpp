#include "call_answer.h"

#include "channels.h"
#include "document_backend.h"

namespace morv::cloud::internal {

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
