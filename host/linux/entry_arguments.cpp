/*
 * Decodes each argument on its own with the locale's decoder and re-encodes it as UTF-8.
 */
#include "entry_arguments.h"

#include <QString>
#include <QStringDecoder>

namespace morv::host {

std::vector<std::string> CollectEntryArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    // A fresh stateless decoder for each argument keeps an error in one from marking the next.
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(argv[i]));
    if (decoder.hasError()) {
      arguments.emplace_back();
      continue;
    }
    const QByteArray utf8 = text.toUtf8();
    arguments.emplace_back(utf8.constData(), static_cast<size_t>(utf8.size()));
  }
  return arguments;
}

}  // namespace morv::host
