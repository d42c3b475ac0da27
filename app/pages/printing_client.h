// The application's end of the printing plug-in: hands a document to the plug-in for preview and
// printing, and serves the plug-in's requests for the document's bytes.
//
// UI thread only. Each request keeps its layout call-back until the plug-in has answered it.
#pragma once

#include "printing_protocol.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace morv {

// Makes the document's PDF bytes for a page format; the plug-in calls it whenever it needs them.
using LayoutCallback = std::function<QCoro::Task<QByteArray>(printing::PageFormat format)>;

// What a print request asks of the plug-in besides the document.
struct PrintOptions {
  QString name = QStringLiteral("Document");
  printing::PageFormat format = printing::PageFormat::a4();
  bool dynamicLayout = true;
  bool usePrinterSettings = false;
  QString outputType = QStringLiteral("generic");
  bool forceCustomPaper = false;
};

class Printing {
 public:
  Printing() = delete;

  // Hands the document that `onLayout` makes to the printing plug-in, which shows it for preview,
  // lets the user print it, and calls `onLayout` as often as it needs the bytes. Completes when the
  // print job is over: true when the document was printed, false when the user cancelled. Throws
  // channels::ChannelError with the plug-in's code when it reports a failure (an error thrown by
  // `onLayout` reaches the plug-in and fails the request), and "no-handler" when no plug-in serves
  // the channel.
  static QCoro::Task<bool> layoutPdf(LayoutCallback onLayout, PrintOptions options = {});
};

}  // namespace morv
