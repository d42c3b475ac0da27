#include "toolkit/busy_layer.h"

#include "toolkit/progress_spinner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace morv::toolkit {
namespace {

// The input that must not reach the body while busy: every pointer, key, shortcut, input method,
// touch, tablet and drag event, except Tab and Backtab, so that focus can still leave.
bool isBlockedInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const int key = static_cast<const QKeyEvent*>(event)->key();
      return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

bool isDrag(const QEvent* event) {
  return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop;
}

// The dimming layer. It takes the input aimed at the area it covers, so that none of it goes on
// to the widgets around; a drag is refused, so nothing can be dropped there.
class DimLayer final : public QWidget {
 public:
  explicit DimLayer(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Else touches and drags would pass the layer by and go to the widgets around.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAcceptDrops(true);
  }

 protected:
  bool event(QEvent* event) override {
    if (isBlockedInput(event)) {
      event->setAccepted(!isDrag(event));
      return true;
    }
    return QWidget::event(event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 51));
  }
};

}  // namespace

BusyLayer::BusyLayer(QWidget* body, QWidget* parent) : QWidget(parent), body_(body) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(body_);

  layer_ = new DimLayer(this);
  layer_->setObjectName(QStringLiteral("morvBusyLayer"));
  auto* center = new QVBoxLayout(layer_);
  spinner_ = new ProgressSpinner(layer_);
  center->addWidget(spinner_, 0, Qt::AlignCenter);
  layer_->hide();
}

BusyLayer::~BusyLayer() {
  if (busy_) {
    qApp->removeEventFilter(this);
  }
}

void BusyLayer::setBusy(bool busy) {
  if (busy == busy_) {
    return;
  }
  busy_ = busy;
  if (busy) {
    // Direct deliveries (a focused widget's keys, synthetic events) don't pass the layer's hit
    // test, so the body is also guarded by an application-wide filter while busy.
    qApp->installEventFilter(this);
    QWidget* focused = window()->focusWidget();
    if (focused != nullptr && isInBody(focused)) {
      focusBeforeBusy_ = focused;
    }
    layer_->setGeometry(rect());
    layer_->show();
    layer_->raise();
    if (focusBeforeBusy_) {
      layer_->setFocus(Qt::OtherFocusReason);
    }
  } else {
    qApp->removeEventFilter(this);
    if (focusBeforeBusy_ && layer_->hasFocus()) {
      focusBeforeBusy_->setFocus(Qt::OtherFocusReason);
    }
    focusBeforeBusy_.clear();
    layer_->hide();
  }
}

bool BusyLayer::isInBody(QObject* receiver) const {
  QWidget* widget = qobject_cast<QWidget*>(receiver);
  if (widget == nullptr && receiver != nullptr) {
    // Shortcuts and similar helpers act for the widget they belong to.
    widget = qobject_cast<QWidget*>(receiver->parent());
  }
  return widget != nullptr && (widget == body_ || body_->isAncestorOf(widget));
}

bool BusyLayer::eventFilter(QObject* watched, QEvent* event) {
  return isBlockedInput(event) && isInBody(watched);
}

void BusyLayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layer_->setGeometry(rect());
}

}  // namespace morv::toolkit
