#include "plugin_reply.h"

#include "app_side_bindings.h"
#include "coro_test.h"
#include "engine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace {

using morv::channels::ChannelError;
using morv::channels::Json;
using morv::engine::AppBindings;
using morv::engine::Engine;
using morv::plugin::PluginReply;
using morv::testing::waitUntil;

constexpr char kChannel[] = "test/reply";

// A plug-in that answers nothing itself: it keeps the reply owed for each message it gets.
struct HoldingPlugin {
  const char* dropText = PluginReply::kDroppedText;
  std::vector<PluginReply> replies;
};

void holdReply(MorvMessengerRef messenger, const char*, const uint8_t*, size_t,
               MorvResponseHandle* response, void* userData) {
  auto* plugin = static_cast<HoldingPlugin*>(userData);
  plugin->replies.emplace_back(messenger, response, plugin->dropText);
}

class PluginReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppBindings::attach(engine_.appBinding());
    MorvMessengerSetMessageHandler(MorvRegistrarGetMessenger(engine_.registrar("holding")),
                                   kChannel, &holdReply, &plugin_);
  }
  void TearDown() override {
    plugin_.replies.clear();
    AppBindings::detach();
  }

  // Sends one message from the application; what arrives for it lands in arrived_[index].
  size_t send() {
    const size_t index = arrived_.size();
    arrived_.emplace_back();
    AppBindings::instance().messenger().send(
        kChannel, QByteArray("{}"), [this, index](std::optional<QByteArray> reply) {
          arrived_[index].push_back(reply.value_or(QByteArray("(no handler)")));
        });
    EXPECT_TRUE(waitUntil([&] { return plugin_.replies.size() == index + 1; }))
        << "the plug-in got message " << index;
    return index;
  }

  // Lets the engine deliver whatever is on its way.
  static void settle() { QTest::qWait(50); }

  static std::string codeOf(const QByteArray& reply) {
    try {
      morv::channels::codec::decodeReply(reply);
      return "ok";
    } catch (const ChannelError& error) {
      return error.code() + ": " + error.detail();
    }
  }

  Engine engine_{QDir::tempPath(), {}, 640, 480};
  HoldingPlugin plugin_;
  std::vector<std::vector<QByteArray>> arrived_;
};

TEST_F(PluginReplyTest, ReplyDroppedUnsentAnswersCancelledWithItsText) {
  struct Case {
    const char* dropText;
    const char* expected;
  } cases[] = {
      {PluginReply::kDroppedText, "cancelled: the call was dropped"},
      {"the print job ended without an answer", "cancelled: the print job ended without an answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropText);
    plugin_.dropText = c.dropText;
    plugin_.replies.clear();
    arrived_.clear();
    const size_t index = send();
    ASSERT_TRUE(plugin_.replies.back().isPending());
    plugin_.replies.clear();
    ASSERT_TRUE(waitUntil([&] { return !arrived_[index].empty(); }));
    settle();
    ASSERT_EQ(arrived_[index].size(), 1u);
    EXPECT_EQ(codeOf(arrived_[index][0]), c.expected);
  }
}

TEST_F(PluginReplyTest, OnlyTheFirstAnswerIsSent) {
  const size_t index = send();
  PluginReply& reply = plugin_.replies.back();
  reply.succeed(Json(1));
  EXPECT_FALSE(reply.isPending());
  reply.succeed(Json(2));
  reply.fail("internal", "too late");
  plugin_.replies.clear();  // answered already: the drop owes nothing
  ASSERT_TRUE(waitUntil([&] { return !arrived_[index].empty(); }));
  settle();
  ASSERT_EQ(arrived_[index].size(), 1u);
  EXPECT_EQ(morv::channels::codec::decodeReply(arrived_[index][0]).get<int>(), 1);
}

TEST_F(PluginReplyTest, MovedReplyOwesOnceAndOneReplacedIsDropped) {
  const size_t first = send();
  const size_t second = send();
  PluginReply moved = std::move(plugin_.replies[0]);
  EXPECT_FALSE(plugin_.replies[0].isPending()) << "moved from";
  EXPECT_TRUE(moved.isPending());

  // Replacing the second message's reply answers that message at once.
  plugin_.replies[1] = std::move(moved);
  ASSERT_TRUE(waitUntil([&] { return !arrived_[second].empty(); }));
  EXPECT_EQ(codeOf(arrived_[second][0]), "cancelled: the call was dropped");
  EXPECT_TRUE(arrived_[first].empty());

  plugin_.replies[1].fail("not-found", "no such store");
  plugin_.replies.clear();
  ASSERT_TRUE(waitUntil([&] { return !arrived_[first].empty(); }));
  settle();
  ASSERT_EQ(arrived_[first].size(), 1u);
  ASSERT_EQ(arrived_[second].size(), 1u);
  EXPECT_EQ(codeOf(arrived_[first][0]), "not-found: no such store");
}

}  // namespace
