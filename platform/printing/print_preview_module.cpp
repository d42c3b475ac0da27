#include "print_preview_module.h"

#include "channels.h"
#include "morv_engine.h"
#include "pdf_printer.h"
#include "plugin_reply.h"
#include "printing_protocol.h"
#include "threads/ui_thread.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace morv::printing {
namespace {

using channels::ChannelError;
namespace codec = channels::codec;

constexpr char kPrintToFileVariable[] = "MORV_PRINT_TO_FILE";

using plugin::PluginReply;

// What a print job that ends unanswered (its engine went) tells the application.
constexpr char kUnansweredText[] = "the print job ended without an answer";

bool flag(const Json& args, const char* key, bool fallback) {
  auto found = args.find(key);
  if (found == args.end() || found->is_null()) {
    return fallback;
  }
  if (!found->is_boolean()) {
    throw ChannelError("invalid-argument", std::string("\"") + key + "\" must be true or false");
  }
  return found->get<bool>();
}

std::string text(const Json& args, const char* key, const std::string& fallback) {
  auto found = args.find(key);
  if (found == args.end() || found->is_null()) {
    return fallback;
  }
  if (!found->is_string()) {
    throw ChannelError("invalid-argument", std::string("\"") + key + "\" must be a text");
  }
  return found->get<std::string>();
}

// The arguments of "layoutPdf", with the defaults of an application that sets none.
struct Request {
  Json job;
  QString name;
  PageFormat format;
  bool dynamicLayout;
  bool usePrinterSettings;
  std::string outputType;  // only one kind of output here: kept for the protocol's sake
  bool forceCustomPaper;

  static Request fromArgs(const Json& args) {
    if (!args.is_object()) {
      throw ChannelError("invalid-argument", "layoutPdf takes an object");
    }
    auto format = args.find("format");
    return Request{
        args.value("job", Json()),
        QString::fromStdString(text(args, "name", "Document")),
        format == args.end() || format->is_null() ? PageFormat::a4() : decodeFormat(*format),
        flag(args, "dynamicLayout", true),
        flag(args, "usePrinterSettings", false),
        text(args, "outputType", "generic"),
        flag(args, "forceCustomPaper", false),
    };
  }
};

void onLayoutReply(const uint8_t* reply, size_t size, void* userData);
void dropLater(std::uint64_t id);

void* asUserData(std::uint64_t id) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

// One print request, from its "layoutPdf" until its answer: the bytes the application laid out,
// the document read from them, the printer and the preview dialog.
class PrintJob : public QObject {
 public:
  PrintJob(std::uint64_t id, MorvRegistrarRef registrar, Request request, PluginReply reply)
      : id_(id),
        registrar_(registrar),
        request_(std::move(request)),
        reply_(std::move(reply)),
        printer_(QPrinter::HighResolution) {}

  ~PrintJob() override {
    // The dialog paints with printer_: it must go before the printer does.
    delete dialog_.data();
    document_.close();
  }

  MorvRegistrarRef registrar() const { return registrar_; }

  void start() { requestLayout(request_.format); }

  void layoutArrived(std::optional<QByteArray> reply) {
    layoutPending_ = false;
    if (finished_) {
      return;
    }
    try {
      if (!reply) {
        throw ChannelError("no-layout", "the application does not answer on the printing channel");
      }
      loadDocument(bytesOf(codec::decodeReply(*reply)));
    } catch (const ChannelError& error) {
      fail(error.code(), error.detail());
      return;
    } catch (const std::exception& error) {
      fail("error", error.what());
      return;
    }
    if (dialog_) {
      if (auto* preview = dialog_->findChild<QPrintPreviewWidget*>()) {
        preview->updatePreview();
      }
      return;
    }
    const QByteArray file = qgetenv(kPrintToFileVariable);
    if (!file.isEmpty()) {
      writeTo(QString::fromLocal8Bit(file));
      return;
    }
    showPreview();
  }

 private:
  void requestLayout(const PageFormat& format) {
    layoutFormat_ = format;
    layoutPending_ = true;
    const QByteArray message =
        codec::encodeCall(kOnLayout, Json{{"job", request_.job}, {"format", encodeFormat(format)}});
    MorvMessengerSend(MorvRegistrarGetMessenger(registrar_), kChannel,
                      reinterpret_cast<const uint8_t*>(message.constData()),
                      static_cast<size_t>(message.size()), &onLayoutReply, asUserData(id_));
  }

  static QByteArray bytesOf(const Json& result) {
    auto bytes = result.is_object() ? result.find("bytes") : result.end();
    if (!result.is_object() || bytes == result.end() || !bytes->is_string()) {
      throw ChannelError("invalid-document", "the layout must give the document's bytes");
    }
    const std::string& encoded = bytes->get_ref<const std::string&>();
    auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size())),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
      throw ChannelError("invalid-document", "the document's bytes are not valid base64");
    }
    return *decoded;
  }

  void loadDocument(QByteArray bytes) {
    // The document reads from the buffer for as long as it is open.
    document_.close();
    buffer_.close();
    bytes_ = std::move(bytes);
    buffer_.setData(bytes_);
    buffer_.open(QIODevice::ReadOnly);
    document_.load(&buffer_);
    if (document_.status() != QPdfDocument::Status::Ready || document_.pageCount() == 0) {
      throw ChannelError("invalid-document", "the layout is not a PDF document with pages");
    }
  }

  void writeTo(const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size() || !file.commit()) {
      fail("print-failed", "the document could not be written to " + path.toStdString() + ": " +
                               file.errorString().toStdString());
      return;
    }
    finish(true);
  }

  void showPreview() {
    printer_.setDocName(request_.name);
    if (!request_.usePrinterSettings) {
      applyPageFormat(printer_, request_.format, request_.forceCustomPaper);
    }
    auto* view = static_cast<QWidget*>(MorvRegistrarGetView(registrar_));
    dialog_ = new QPrintPreviewDialog(&printer_, view);
    dialog_->setWindowTitle(request_.name);
    connect(dialog_, &QPrintPreviewDialog::paintRequested, this, &PrintJob::paint);
    connect(dialog_, &QDialog::finished, this, &PrintJob::previewFinished);
    dialog_->open();
  }

  void paint(QPrinter* printer) {
    if (request_.dynamicLayout && !layoutPending_) {
      const PageFormat now = pageFormatOf(*printer);
      if (!sameFormat(now, layoutFormat_)) {
        // This paint shows the pages as they are; the new layout repaints the preview.
        requestLayout(now);
      }
    }
    paintFailed_ = !paintDocument(document_, *printer) || paintFailed_;
  }

  void previewFinished(int result) {
    if (finished_) {
      return;
    }
    const bool printed = result == QDialog::Accepted;
    if (printed && (paintFailed_ || printer_.printerState() == QPrinter::Error)) {
      fail("print-failed", "the printer could not print the document");
      return;
    }
    finish(printed);
  }

  void finish(bool printed) {
    finished_ = true;
    reply_.succeed(Json(printed));
    dropLater(id_);
  }

  void fail(const std::string& code, const std::string& message) {
    finished_ = true;
    reply_.fail(code, message);
    if (dialog_) {
      dialog_->reject();
    }
    dropLater(id_);
  }

  std::uint64_t id_;
  MorvRegistrarRef registrar_;
  Request request_;
  // Answers the "layoutPdf" call exactly once.
  PluginReply reply_;
  QByteArray bytes_;
  QBuffer buffer_;
  QPdfDocument document_;
  QPrinter printer_;
  QPointer<QPrintPreviewDialog> dialog_;
  PageFormat layoutFormat_;
  bool layoutPending_ = false;
  bool paintFailed_ = false;
  bool finished_ = false;
};

// Every unfinished request of the process, by the plug-in's own number.
std::map<std::uint64_t, std::unique_ptr<PrintJob>>& jobs() {
  static std::map<std::uint64_t, std::unique_ptr<PrintJob>> all;
  return all;
}

// Not at once: the job may be in the middle of one of its own call-backs.
void dropLater(std::uint64_t id) {
  QTimer::singleShot(0, [id] { jobs().erase(id); });
}

// A C call-back of the engine: nothing is thrown back into it.
void onLayoutReply(const uint8_t* reply, size_t size, void* userData) {
  MORV_DCHECK_ON_UI_THREAD();
  const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(userData));
  auto found = jobs().find(id);
  if (found == jobs().end()) {
    return;  // the engine went, and the job with it
  }
  try {
    std::optional<QByteArray> bytes;
    if (reply != nullptr) {
      bytes = QByteArray(reinterpret_cast<const char*>(reply), static_cast<qsizetype>(size));
    }
    found->second->layoutArrived(std::move(bytes));
  } catch (...) {
    // Memory ran out: the job goes, and its request answers "cancelled".
    jobs().erase(found);
  }
}

void onMessage(MorvMessengerRef messenger, const char*, const uint8_t* message, size_t size,
               MorvResponseHandle* response, void* userData) {
  MORV_DCHECK_ON_UI_THREAD();
  static std::uint64_t nextId = 1;
  PluginReply reply(messenger, response, kUnansweredText);
  std::optional<Request> request;
  try {
    auto [method, args] = codec::decodeCall(
        QByteArray(reinterpret_cast<const char*>(message), static_cast<qsizetype>(size)));
    if (method != kLayoutPdf) {
      throw ChannelError("unimplemented", "the printing plug-in has no method \"" + method + "\"");
    }
    request = Request::fromArgs(args);
  } catch (const ChannelError& error) {
    reply.fail(error.code(), error.detail());
    return;
  } catch (const std::exception& error) {
    reply.fail("error", error.what());
    return;
  }
  const std::uint64_t id = nextId++;
  auto job = std::make_unique<PrintJob>(id, static_cast<MorvRegistrarRef>(userData),
                                        std::move(*request), std::move(reply));
  PrintJob& started = *job;
  jobs().emplace(id, std::move(job));
  started.start();
}

void onEngineDestroyed(void* userData) {
  MORV_DCHECK_ON_UI_THREAD();
  auto* registrar = static_cast<MorvRegistrarRef>(userData);
  std::erase_if(jobs(),
                [registrar](const auto& entry) { return entry.second->registrar() == registrar; });
}

}  // namespace
}  // namespace morv::printing

extern "C" {

MORV_MODULE_EXPORT void MorvPrintPreviewHandleMessage(MorvMessengerRef messenger,
                                                      const char* channel, const uint8_t* message,
                                                      size_t size, MorvResponseHandle* response,
                                                      void* registrar) {
  try {
    morv::printing::onMessage(messenger, channel, message, size, response, registrar);
  } catch (...) {
    // Out of memory: the request's reply has answered it already.
  }
}

MORV_MODULE_EXPORT void MorvPrintPreviewEngineDestroyed(void* registrar) {
  try {
    morv::printing::onEngineDestroyed(registrar);
  } catch (...) {
  }
}

}  // extern "C"
