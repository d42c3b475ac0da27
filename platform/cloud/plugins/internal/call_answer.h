// The cloud plug-ins' answers to the application's calls: a call decoded and handled, and a
// failure turned into its error reply.
#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace morv::cloud::internal {

using Json = nlohmann::ordered_json;

// The error reply for a failure: a CloudError or ChannelError keeps its code, anything else is
// "internal".
QByteArray errorReply(const std::exception& error);

// Decodes the call in `message` and returns the reply: `handler`'s result, or the error it threw.
QByteArray answerCall(
    const uint8_t* message, size_t size,
    const std::function<Json(const std::string& method, const Json& args)>& handler);

}  // namespace morv::cloud::internal
