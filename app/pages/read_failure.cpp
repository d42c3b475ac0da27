#include "pages/read_failure.h"

#include "services/record_store.h"

#include "toolkit/theme.h"

namespace morv {

QString readFailureText(const std::exception& error) {
  return QString::fromUtf8("記録を読み込めませんでした: ") + QString::fromUtf8(error.what());
}

QCoro::Task<RecordsRead> readStoredRecords() {
  RecordsRead read;
  try {
    read.records = co_await RecordStore::all();
  } catch (const std::exception& error) {
    read.failure = readFailureText(error);
  }
  co_return read;
}

ReadFailureNotice::ReadFailureNotice(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("readFailure"));
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignCenter);
  setContentsMargins(16, 16, 16, 16);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, QColor::fromRgb(toolkit::Theme::current().error));
  setPalette(colours);
  hide();
}

void ReadFailureNotice::showFailure(const QString& text) {
  setText(text);
  setAccessibleName(text);
  show();
}

void ReadFailureNotice::clearFailure() {
  hide();
  clear();
  setAccessibleName(QString());
}

}  // namespace morv
