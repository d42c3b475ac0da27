#include "engine.h"

#include "app_side_bindings.h"
#include "coro_test.h"
#include "morv_engine.h"
#include "threads/ui_thread.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include <atomic>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using morv::channels::ChannelError;
using morv::channels::Json;
using morv::channels::MethodChannel;
using morv::engine::AppBindings;
using morv::engine::Engine;
using morv::testing::runTask;
using morv::testing::waitUntil;

MorvRegistrarRef handle(MorvRegistrar* registrar) {
  return registrar;
}

// The code of the ChannelError that `call` ends with; empty when it succeeds.
std::string failureCode(QCoro::Task<Json> call) {
  try {
    runTask(std::move(call));
  } catch (const ChannelError& error) {
    return error.code();
  }
  return {};
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { AppBindings::attach(engine.appBinding()); }
  void TearDown() override { AppBindings::detach(); }
  Engine engine{QDir::tempPath(), {QStringLiteral("a"), QString()}, 640, 480};
};

TEST_F(EngineTest, AppCallReachesPluginHandlerAndGetsItsResult) {
  MethodChannel plugin(engine.pluginMessenger(), "test/echo");
  plugin.setMethodHandler([](std::string method, Json args) -> QCoro::Task<Json> {
    co_return Json{{"method", method}, {"args", args}};
  });
  MethodChannel app(AppBindings::instance().messenger(), "test/echo");
  Json result = runTask(app.invoke("ping", Json{{"n", 1}}));
  EXPECT_EQ(result.dump(), R"({"method":"ping","args":{"n":1}})");
}

TEST_F(EngineTest, CallOnAChannelNobodyServesFailsWithNoHandler) {
  MethodChannel app(AppBindings::instance().messenger(), "test/nobody");
  EXPECT_EQ(failureCode(app.invoke("ping", Json())), "no-handler");
}

TEST_F(EngineTest, PluginThrowingReachesTheAppAsItsError) {
  MethodChannel plugin(engine.pluginMessenger(), "test/fail");
  plugin.setMethodHandler([](std::string, Json) -> QCoro::Task<Json> {
    throw ChannelError("permission-denied", "Missing or insufficient permissions.");
    co_return Json();
  });
  MethodChannel app(AppBindings::instance().messenger(), "test/fail");
  try {
    runTask(app.invoke("add", Json()));
    FAIL() << "expected a failure";
  } catch (const ChannelError& error) {
    EXPECT_EQ(error.code(), "permission-denied");
    EXPECT_EQ(error.detail(), "Missing or insufficient permissions.");
  }
}

TEST_F(EngineTest, PluginCanCallTheApp) {
  MethodChannel app(AppBindings::instance().messenger(), "test/layout");
  app.setMethodHandler(
      [](std::string, Json args) -> QCoro::Task<Json> { co_return args.value("width", 0) * 2; });
  MethodChannel plugin(engine.pluginMessenger(), "test/layout");
  EXPECT_EQ(runTask(plugin.invoke("layout", Json{{"width", 21}})).get<int>(), 42);
}

// A plug-in answers from its worker thread through the C interface: the reply must still arrive
// on the UI thread.
struct ThreadedPlugin {
  MorvRegistrarRef registrar;
  std::thread worker;
  std::atomic<bool> answeredOffThread{false};
};

void answerLater(void* userData) {
  auto* pending = static_cast<std::pair<MorvResponseHandle*, MorvRegistrarRef>*>(userData);
  static const char reply[] = R"({"result":"done"})";
  MorvMessengerSendResponse(MorvRegistrarGetMessenger(pending->second), pending->first,
                            reinterpret_cast<const uint8_t*>(reply), sizeof(reply) - 1);
  delete pending;
}

void onThreadedMessage(MorvMessengerRef, const char*, const uint8_t*, size_t,
                       MorvResponseHandle* response, void* userData) {
  auto* plugin = static_cast<ThreadedPlugin*>(userData);
  plugin->worker = std::thread([plugin, response] {
    plugin->answeredOffThread = true;
    MorvRegistrarPostTask(
        plugin->registrar, &answerLater,
        new std::pair<MorvResponseHandle*, MorvRegistrarRef>(response, plugin->registrar));
  });
}

TEST_F(EngineTest, ReplyPostedFromAWorkerThreadCompletesTheCallOnTheUiThread) {
  ThreadedPlugin plugin{handle(engine.registrar("threaded")), {}, {}};
  MorvMessengerSetMessageHandler(MorvRegistrarGetMessenger(plugin.registrar), "test/threaded",
                                 &onThreadedMessage, &plugin);
  MethodChannel app(AppBindings::instance().messenger(), "test/threaded");
  Json result = runTask(app.invoke("work", Json()));
  plugin.worker.join();
  EXPECT_TRUE(plugin.answeredOffThread);
  EXPECT_EQ(result.get<std::string>(), "done");
}

TEST_F(EngineTest, SameNameGivesSameRegistrar) {
  EXPECT_EQ(engine.registrar("x"), engine.registrar("x"));
  EXPECT_NE(engine.registrar("x"), engine.registrar("y"));
}

TEST_F(EngineTest, NextFrameCallbackRunsOnceAfterTheRootIsHandedOver) {
  int frames = 0;
  engine.setNextFrameCallback([&] { ++frames; });
  QCoreApplication::processEvents();
  EXPECT_EQ(frames, 0) << "no frame before the application's first screen";
  AppBindings::instance().setRoot(new QLabel(QStringLiteral("root")));
  EXPECT_TRUE(waitUntil([&] { return frames == 1; }));
  engine.scheduleFrame();
  QCoreApplication::processEvents();
  EXPECT_EQ(frames, 1) << "the call-back runs once";
  EXPECT_EQ(engine.root()->parentWidget(), engine.view());
}

TEST_F(EngineTest, StartFailureShowsItsMessageAsAFrame) {
  bool shown = false;
  engine.setNextFrameCallback([&] { shown = true; });
  AppBindings::instance().reportStartFailure(QStringLiteral("preferences unreadable"));
  EXPECT_TRUE(waitUntil([&] { return shown; }));
  auto* label = qobject_cast<QLabel*>(engine.root());
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().contains(QStringLiteral("preferences unreadable")));
  EXPECT_TRUE(label->text().startsWith(QCoreApplication::applicationName() +
                                       QStringLiteral(" could not start")))
      << label->text().toStdString() << ": the application's own name";
}

TEST(EngineLifetime, DestructionRunsPluginCallbacksAndDropsQueuedTasks) {
  int destroyed = 0;
  int ran = 0;
  {
    Engine engine(QDir::tempPath(), {}, 100, 100);
    MorvRegistrarRef registrar = handle(engine.registrar("p"));
    MorvRegistrarSetDestructionCallback(
        registrar, [](void* count) { ++*static_cast<int*>(count); }, &destroyed);
    MorvRegistrarPostTask(
        registrar, [](void* count) { ++*static_cast<int*>(count); }, &ran);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(ran, 0);
}

TEST(EngineCApi, MissingModuleGivesAControllerWithoutEngineOrView) {
  MorvEngineProject project{sizeof(MorvEngineProject),
                            "data/assets",
                            nullptr,
                            "data/no-such-module.so",
                            nullptr,
                            0,
                            nullptr,
                            0,
                            0};
  MorvViewControllerRef controller = MorvViewControllerCreate(320, 200, &project);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(MorvViewControllerGetEngine(controller), nullptr);
  EXPECT_EQ(MorvViewControllerGetView(controller), nullptr);
  MorvViewControllerDestroy(controller);
}

// Nothing is thrown across the C interface, in either direction: a copy that can't be made (a
// message larger than any memory) or a handler that throws ends in the entry's failure result.
constexpr size_t kLargerThanMemory = static_cast<size_t>(std::numeric_limits<qsizetype>::max());

struct Answer {
  bool arrived = false;
  bool empty = false;
};

void recordAnswer(const uint8_t* reply, size_t, void* userData) {
  auto* answer = static_cast<Answer*>(userData);
  answer->arrived = true;
  answer->empty = reply == nullptr;
}

TEST_F(EngineTest, AMessageThatCantBeCopiedIsAnsweredAtOnceWithNoReply) {
  const uint8_t byte = 0;
  Answer toApp;
  MorvMessengerSend(MorvRegistrarGetMessenger(handle(engine.registrar("p"))), "test/large", &byte,
                    kLargerThanMemory, &recordAnswer, &toApp);
  EXPECT_TRUE(toApp.arrived);
  EXPECT_TRUE(toApp.empty);

  Answer toPlugins;
  const MorvAppBinding* binding = engine.appBinding();
  binding->send(binding->engine, "test/large", &byte, kLargerThanMemory, &recordAnswer, &toPlugins);
  EXPECT_TRUE(toPlugins.arrived);
  EXPECT_TRUE(toPlugins.empty);
}

void keepResponse(MorvMessengerRef, const char*, const uint8_t*, size_t,
                  MorvResponseHandle* response, void* kept) {
  *static_cast<MorvResponseHandle**>(kept) = response;
}

TEST_F(EngineTest, AResponseThatCantBeCopiedReachesTheSenderAsNoReply) {
  MorvResponseHandle* response = nullptr;
  MorvMessengerRef messenger = MorvRegistrarGetMessenger(handle(engine.registrar("p")));
  MorvMessengerSetMessageHandler(messenger, "test/kept", &keepResponse, &response);
  MethodChannel app(AppBindings::instance().messenger(), "test/kept");
  auto call = app.invoke("get", Json());
  ASSERT_TRUE(waitUntil([&] { return response != nullptr; }));
  const uint8_t byte = 0;
  MorvMessengerSendResponse(messenger, response, &byte, kLargerThanMemory);
  EXPECT_EQ(failureCode(std::move(call)), "no-handler");
}

TEST_F(EngineTest, AHandlerThatThrowsLeavesTheSenderWithNoReply) {
  engine.pluginMessenger().setMessageHandler("test/throws",
                                             [](const QByteArray&, morv::channels::Responder) {
                                               throw std::runtime_error("the handler failed");
                                             });
  MethodChannel app(AppBindings::instance().messenger(), "test/throws");
  EXPECT_EQ(failureCode(app.invoke("get", Json())), "no-handler");
}

#if MORV_DCHECK_IS_ON
// Debug and sanitizer builds check the thread of every entry bound to the UI thread.
TEST(EngineThreadDeathTest, EntriesOfTheUiThreadAbortWhenCalledFromAnother) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Engine engine(QDir::tempPath(), {}, 100, 100);
  AppBindings::attach(engine.appBinding());
  auto* engineHandle = reinterpret_cast<MorvEngineRef>(&engine);
  MorvRegistrarRef registrar = handle(engine.registrar("p"));
  MorvMessengerRef messenger = MorvRegistrarGetMessenger(registrar);
  const struct {
    const char* entry;
    std::function<void()> call;
  } cases[] = {
      {"MorvEngineGetRegistrarForPlugin",
       [&] { MorvEngineGetRegistrarForPlugin(engineHandle, "q"); }},
      {"MorvEngineSetNextFrameCallback",
       [&] {
         MorvEngineSetNextFrameCallback(
             engineHandle, [](void*) {}, nullptr);
       }},
      {"MorvRegistrarSetDestructionCallback",
       [&] { MorvRegistrarSetDestructionCallback(registrar, nullptr, nullptr); }},
      {"MorvMessengerSetMessageHandler",
       [&] { MorvMessengerSetMessageHandler(messenger, "test/c", nullptr, nullptr); }},
      {"MorvMessengerSend",
       [&] { MorvMessengerSend(messenger, "test/c", nullptr, 0, nullptr, nullptr); }},
      {"MorvMessengerSendResponse",
       [&] { MorvMessengerSendResponse(messenger, nullptr, nullptr, 0); }},
      {"send", [&] { AppBindings::instance().messenger().send("test/c", QByteArray(), {}); }},
      {"setMethodHandler",
       [&] { MethodChannel(engine.pluginMessenger(), "test/c").setMethodHandler({}); }},
  };
  for (const auto& c : cases) {
    EXPECT_DEATH(std::thread(c.call).join(),
                 std::string(c.entry) + " \\(.*\\) must run on the UI thread")
        << c.entry;
  }
  // The one entry for any thread.
  int ran = 0;
  std::thread([&] {
    MorvRegistrarPostTask(
        registrar, [](void* count) { ++*static_cast<int*>(count); }, &ran);
  }).join();
  EXPECT_TRUE(waitUntil([&] { return ran == 1; }));
  AppBindings::detach();
}
#endif

}  // namespace
