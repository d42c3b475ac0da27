#include "channels.h"

#include <gtest/gtest.h>

namespace {

using morv::channels::ChannelError;
using morv::channels::Json;
namespace codec = morv::channels::codec;

TEST(MethodCodec, CallRoundTripKeepsMethodAndArgumentOrder) {
  Json args = Json::object();
  args["zeta"] = 1;
  args["alpha"] = "二";
  auto [method, decoded] = codec::decodeCall(codec::encodeCall("add", args));
  EXPECT_EQ(method, "add");
  EXPECT_EQ(decoded.dump(), R"({"zeta":1,"alpha":"二"})");
}

TEST(MethodCodec, ErrorReplyThrowsWithTheSendersCodeAndMessage) {
  try {
    codec::decodeReply(codec::encodeError("unavailable", "failed to connect"));
    FAIL() << "an error reply must throw";
  } catch (const ChannelError& error) {
    EXPECT_EQ(error.code(), "unavailable");
    EXPECT_EQ(error.detail(), "failed to connect");
    EXPECT_STREQ(error.what(), "[unavailable] failed to connect");
  }
}

TEST(MethodCodec, MalformedMessagesAreReportedNotTrusted) {
  const char* cases[] = {"", "not json", "[1,2]", R"({"args":{}})", R"({"method":3})"};
  for (const char* text : cases) {
    EXPECT_THROW(codec::decodeCall(QByteArray(text)), ChannelError) << text;
  }
  EXPECT_THROW(codec::decodeReply(QByteArray("{}")), ChannelError);
  EXPECT_THROW(codec::decodeReply(QByteArray("\"x\"")), ChannelError);
}

TEST(MethodCodec, ResultReplyGivesTheResult) {
  EXPECT_EQ(codec::decodeReply(codec::encodeResult(Json{{"id", "abc"}})).dump(), R"({"id":"abc"})");
  EXPECT_TRUE(codec::decodeReply(codec::encodeResult(Json())).is_null());
}

}  // namespace
