#include "toolkit/snack_bar_host.h"

#include "toolkit/material_app.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <stdexcept>

namespace morv::toolkit {
namespace {

constexpr int kMargin = 12;
constexpr int kMaxWidth = 640;

}  // namespace

SnackBarHost::SnackBarHost(QWidget* root) : QObject(root), root_(root) {
  bar_ = new QFrame(root);
  bar_->setObjectName(QStringLiteral("morvSnackBar"));
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(16, 14, 16, 14);
  label_ = new QLabel(bar_);
  label_->setTextFormat(Qt::PlainText);
  row->addWidget(label_);
  bar_->hide();

  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &SnackBarHost::hide);
  root->installEventFilter(this);
}

SnackBarHost* SnackBarHost::of(const QWidget* widget) {
  if (MaterialApp* app = MaterialApp::maybeOf(widget)) {
    return app->snackBars();
  }
  throw std::runtime_error("no snack bar host above this widget");
}

void SnackBarHost::show(const QString& text, std::chrono::milliseconds duration) {
  label_->setText(text);
  label_->setAccessibleName(text);
  bar_->setAccessibleName(text);
  place();
  bar_->show();
  bar_->raise();
  timer_.start(duration);
  Q_EMIT shown(text);
}

void SnackBarHost::hide() {
  timer_.stop();
  if (bar_->isHidden()) {
    return;
  }
  bar_->hide();
  Q_EMIT hidden();
}

bool SnackBarHost::isShowing() const {
  return !bar_->isHidden();
}

QString SnackBarHost::currentText() const {
  return isShowing() ? label_->text() : QString();
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == root_ && event->type() == QEvent::Resize) {
    place();
  }
  return false;
}

void SnackBarHost::place() {
  const int width = std::min(root_->width() - 2 * kMargin, kMaxWidth);
  const int height =
      bar_->heightForWidth(width) > 0 ? bar_->heightForWidth(width) : bar_->sizeHint().height();
  bar_->setGeometry((root_->width() - width) / 2, root_->height() - height - kMargin, width,
                    height);
}

}  // namespace morv::toolkit
