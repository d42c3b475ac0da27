#include "printing_plugin.h"

#include "app_side_bindings.h"
#include "channels.h"
#include "coro_test.h"
#include "engine.h"
#include "loaded_library.h"
#include "print_preview_module.h"
#include "printing_protocol.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using morv::channels::ChannelError;
using morv::channels::Json;
using morv::channels::MethodChannel;
using morv::engine::AppBindings;
using morv::engine::Engine;
using morv::printing::PageFormat;
using morv::testing::runTask;
using morv::testing::waitUntil;

// A PDF of `pages` A4 pages, written by Qt itself.
QByteArray samplePdf(int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  for (int page = 0; page < pages; ++page) {
    if (page > 0) {
      writer.newPage();
    }
    painter.drawText(QPointF(500, 500), QStringLiteral("page %1").arg(page + 1));
  }
  painter.end();
  return bytes;
}

Json layoutArgs(int job, const Json& format = morv::printing::encodeFormat(PageFormat::a4())) {
  return Json{{"job", job},
              {"name", "Document"},
              {"format", format},
              {"dynamicLayout", true},
              {"usePrinterSettings", false},
              {"outputType", "generic"},
              {"forceCustomPaper", false}};
}

class PrintingPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("MORV_PRINT_TO_FILE");
    AppBindings::attach(engine.appBinding());
    MorvPrintingPluginRegisterWithRegistrar(engine.registrar(MORV_PRINTING_PLUGIN_NAME));
    // The application's side: hands out `layout` and notes each request for it.
    app().setMethodHandler([this](std::string method, Json args) -> QCoro::Task<Json> {
      if (method != morv::printing::kOnLayout) {
        throw ChannelError("unimplemented", method);
      }
      asked.push_back(args);
      if (layoutError) {
        throw ChannelError("layout-failed", "no report today");
      }
      co_return Json{{"bytes", layout.toBase64().toStdString()}};
    });
  }
  void TearDown() override {
    unsetenv("MORV_PRINT_TO_FILE");
    AppBindings::detach();
  }

  // The application's end of the channel.
  static MethodChannel app() {
    return MethodChannel(AppBindings::instance().messenger(), morv::printing::kChannel);
  }
  static QCoro::Task<Json> print(Json args) {
    return app().invoke(morv::printing::kLayoutPdf, args);
  }

  static QPrintPreviewDialog* openPreview() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(widget);
          dialog && dialog->isVisible()) {
        return dialog;
      }
    }
    return nullptr;
  }

  Engine engine{QDir::tempPath(), {}, 800, 600};
  QByteArray layout = samplePdf(2);
  bool layoutError = false;
  std::vector<Json> asked;
};

TEST_F(PrintingPluginTest, PrintToFileWritesTheLaidOutBytesAndReportsPrinted) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.pdf"));
  setenv("MORV_PRINT_TO_FILE", path.toLocal8Bit().constData(), 1);
  EXPECT_EQ(runTask(print(layoutArgs(7))), Json(true));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["job"], Json(7));
  EXPECT_EQ(morv::printing::decodeFormat(asked[0]["format"]), PageFormat::a4());
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), layout);
}

TEST_F(PrintingPluginTest, ThePreviewLibraryIsLoadedByTheFirstRequestOnly) {
  EXPECT_FALSE(morv::testing::isLibraryLoaded(MORV_PRINT_PREVIEW_MODULE_FILE))
      << "registering must not load Qt Print Support";
  QTemporaryDir dir;
  setenv("MORV_PRINT_TO_FILE", dir.filePath(QStringLiteral("out.pdf")).toLocal8Bit().constData(),
         1);
  EXPECT_EQ(runTask(print(layoutArgs(2))), Json(true));
  EXPECT_TRUE(morv::testing::isLibraryLoaded(MORV_PRINT_PREVIEW_MODULE_FILE));
}

TEST_F(PrintingPluginTest, FailuresCompleteTheRequestWithAnError) {
  QTemporaryDir dir;
  setenv("MORV_PRINT_TO_FILE", dir.filePath(QStringLiteral("out.pdf")).toLocal8Bit().constData(),
         1);
  struct Case {
    const char* name;
    QByteArray layout;
    bool layoutError;
    Json args;
    std::string method;
    const char* code;
  };
  const Case cases[] = {
      {"layout throws", samplePdf(1), true, layoutArgs(1), "layoutPdf", "layout-failed"},
      {"bytes are no PDF", "plain text", false, layoutArgs(1), "layoutPdf", "invalid-document"},
      {"no bytes", QByteArray(), false, layoutArgs(1), "layoutPdf", "invalid-document"},
      {"format without height", samplePdf(1), false, layoutArgs(1, Json{{"width", 10}}),
       "layoutPdf", "invalid-argument"},
      {"unknown method", samplePdf(1), false, layoutArgs(1), "printPdf", "unimplemented"},
  };
  for (const Case& c : cases) {
    layout = c.layout;
    layoutError = c.layoutError;
    try {
      runTask(app().invoke(c.method, c.args));
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ChannelError& error) {
      EXPECT_EQ(error.code(), c.code) << c.name << ": " << error.what();
    }
  }
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
}

TEST_F(PrintingPluginTest, NoApplicationHandlerCompletesWithNoLayout) {
  app().setMethodHandler({});
  try {
    runTask(print(layoutArgs(1)));
    FAIL() << "no error";
  } catch (const ChannelError& error) {
    EXPECT_EQ(error.code(), "no-layout");
  }
}

TEST_F(PrintingPluginTest, PreviewShowsEveryPageOnA4AndCancelReportsNotPrinted) {
  std::optional<Json> result;
  auto printing = [&]() -> QCoro::Task<void> { result = co_await print(layoutArgs(3)); };
  auto running = printing();
  ASSERT_TRUE(waitUntil([] { return openPreview() != nullptr; }));
  QPrintPreviewDialog* dialog = openPreview();
  EXPECT_EQ(dialog->parentWidget(), engine.view());
  auto* preview = dialog->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(waitUntil([&] { return preview->pageCount() == 2; }));
  const QRectF paper = dialog->printer()->pageLayout().fullRectPoints();
  EXPECT_NEAR(paper.width(), 595.28, 1.0);
  EXPECT_NEAR(paper.height(), 841.89, 1.0);
  EXPECT_FALSE(result.has_value());
  dialog->reject();
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, Json(false));
}

TEST_F(PrintingPluginTest, OtherPaperInThePreviewAsksForTheLayoutAgain) {
  std::optional<Json> result;
  auto printing = [&]() -> QCoro::Task<void> { result = co_await print(layoutArgs(4)); };
  auto running = printing();
  ASSERT_TRUE(waitUntil([] { return openPreview() != nullptr; }));
  QPrintPreviewDialog* dialog = openPreview();
  auto* preview = dialog->findChild<QPrintPreviewWidget*>();
  ASSERT_TRUE(waitUntil([&] { return preview->pageCount() == 2; }));
  ASSERT_EQ(asked.size(), 1u);
  layout = samplePdf(3);
  dialog->printer()->setPageSize(QPageSize(QPageSize::Letter));
  preview->updatePreview();
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 2u; }));
  EXPECT_EQ(asked[1]["job"], Json(4));
  const PageFormat letter = morv::printing::decodeFormat(asked[1]["format"]);
  EXPECT_NEAR(letter.width, 612.0, 1.0);
  EXPECT_NEAR(letter.height, 792.0, 1.0);
  EXPECT_TRUE(waitUntil([&] { return preview->pageCount() == 3; }));
  dialog->reject();
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
}

}  // namespace
