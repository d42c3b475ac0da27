#include "pages/printing_client.h"

#include "app_side_bindings.h"
#include "channels.h"
#include "coro_test.h"
#include "engine.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using morv::Printing;
using morv::channels::ChannelError;
using morv::channels::Json;
using morv::channels::MethodChannel;
using morv::testing::runTask;

class PrintingClientTest : public ::testing::Test {
 protected:
  void SetUp() override { morv::engine::AppBindings::attach(engine.appBinding()); }
  void TearDown() override { morv::engine::AppBindings::detach(); }

  static QCoro::Task<QByteArray> fixedLayout(morv::printing::PageFormat) { co_return "%PDF-1.4"; }

  morv::engine::Engine engine{QDir::tempPath(), {}, 640, 480};
  MethodChannel plugin{engine.pluginMessenger(), morv::printing::kChannel};
};

TEST_F(PrintingClientTest, PluginFailureReachesTheCallerWithItsCode) {
  plugin.setMethodHandler([](std::string, Json) -> QCoro::Task<Json> {
    throw ChannelError("print-failed", "the printer is out of paper");
    co_return Json();
  });
  try {
    runTask(Printing::layoutPdf(&fixedLayout));
    FAIL() << "no error";
  } catch (const ChannelError& error) {
    EXPECT_EQ(error.code(), "print-failed");
  }
}

TEST_F(PrintingClientTest, AnswerThatIsNotABooleanIsAnError) {
  plugin.setMethodHandler([](std::string, Json) -> QCoro::Task<Json> { co_return "yes"; });
  EXPECT_THROW(runTask(Printing::layoutPdf(&fixedLayout)), ChannelError);
}

TEST_F(PrintingClientTest, LayoutIsServedOnlyWhileItsRequestRuns) {
  Json job;
  plugin.setMethodHandler([&](std::string, Json args) -> QCoro::Task<Json> {
    job = args["job"];
    co_return false;
  });
  EXPECT_FALSE(runTask(Printing::layoutPdf(&fixedLayout)));
  try {
    runTask(plugin.invoke(
        morv::printing::kOnLayout,
        Json{{"job", job},
             {"format", morv::printing::encodeFormat(morv::printing::PageFormat::a4())}}));
    FAIL() << "a finished request still served its layout";
  } catch (const ChannelError& error) {
    EXPECT_EQ(error.code(), "unknown-job");
  }
}

}  // namespace
