#include "toolkit/focus_ring.h"

#include "toolkit/theme.h"

#include <QApplication>
#include <QEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>

#include <algorithm>

namespace morv::toolkit {
namespace {

constexpr qreal kWidth = 3.0;
constexpr qreal kOffset = 2.0;
// Room around the control for the ring, whole pixels.
constexpr int kMargin = 5;

const char* const kShapeProperty = "morvFocusShape";
const char* const kSelfPaintedProperty = "morvFocusSelfPainted";
const char* const kVisibleProperty = "morvFocusVisible";

// Places the frame above the control, in the nearest scroll viewport or window, so that neither a
// zero-margin layout nor a card clips the ring, while scrolling still does; the frame is
// transparent except for the ring.
class RingStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) {
      return kMargin;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_FocusFrame_AboveWidget) {
      return 1;
    }
    if (hint == SH_FocusFrame_Mask) {
      return 0;  // a mask would cut the ring where it passes inside the control's corners
    }
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

qreal cornerRadius(qreal corner, const QRectF& shape) {
  return corner == FocusShape::kFull ? std::min(shape.width(), shape.height()) / 2.0 : corner;
}

QPainterPath roundedPath(const QRectF& r, qreal tl, qreal tr, qreal br, qreal bl) {
  QPainterPath path;
  path.moveTo(r.left() + tl, r.top());
  path.lineTo(r.right() - tr, r.top());
  path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
  path.lineTo(r.right(), r.bottom() - br);
  path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(r.left() + bl, r.bottom());
  path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(r.left(), r.top() + tl);
  path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

// A QFocusFrame, so that it follows the control through moves, scrolling and reparenting, and
// stays out of the accessibility tree.
class RingFrame final : public QFocusFrame {
 public:
  explicit RingFrame(QStyle* style) : QFocusFrame(nullptr) {
    setObjectName(QStringLiteral("morvFocusRing"));
    setStyle(style);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QWidget* control = widget();
    if (control == nullptr) {
      return;
    }
    const auto shape = control->property(kShapeProperty).value<FocusShape>();
    const QRectF outline = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // The stroke's centre line, and each corner grown (or shrunk) with it.
    const qreal grow = shape.inward ? -kWidth / 2.0 : kOffset + kWidth / 2.0;
    auto radius = [&](qreal corner) {
      const qreal r = cornerRadius(corner, outline);
      return r > 0.0 ? std::max(0.0, r + grow) : 0.0;
    };
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgb(Theme::current().secondary), kWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedPath(outline.adjusted(-grow, -grow, grow, grow), radius(shape.topLeft),
                           radius(shape.topRight), radius(shape.bottomRight),
                           radius(shape.bottomLeft)));
  }
};

bool hasIndicator(const QWidget* widget) {
  return widget->property(kShapeProperty).isValid() ||
         widget->property(kSelfPaintedProperty).toBool();
}

// Follows the focus widget and whether the last input came from the keyboard.
class FocusTracker final : public QObject {
 public:
  FocusTracker() : QObject(qApp) {
    style_ = new RingStyle;
    style_->setParent(this);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });
    connect(this, &QObject::destroyed, [] { instance() = nullptr; });
  }

  static FocusTracker*& instance() {
    static FocusTracker* tracker = nullptr;
    return tracker;
  }

  bool isShownOn(const QWidget* widget) const { return shown_ != nullptr && shown_ == widget; }
  QWidget* ring() const { return ring_ != nullptr && ring_->isVisible() ? ring_.data() : nullptr; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        setKeyboard(true);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        setKeyboard(false);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void setKeyboard(bool keyboard) {
    if (keyboard_ != keyboard) {
      keyboard_ = keyboard;
      refresh();
    }
  }

  void refresh() {
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = keyboard_ && focus != nullptr && hasIndicator(focus) ? focus : nullptr;
    if (target == shown_) {
      return;
    }
    if (shown_) {
      markVisible(shown_, false);
    }
    shown_ = target;
    if (target == nullptr) {
      if (ring_) {
        ring_->setWidget(nullptr);
      }
      return;
    }
    markVisible(target, true);
    if (target->property(kShapeProperty).isValid()) {
      if (!ring_) {
        ring_ = new RingFrame(style_);
      }
      ring_->setWidget(target);
      ring_->update();
    } else if (ring_) {
      ring_->setWidget(nullptr);
    }
  }

  // The style sheet reads the property only when the widget is polished again.
  static void markVisible(QWidget* widget, bool visible) {
    widget->setProperty(kVisibleProperty, visible);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
  }

  QStyle* style_;
  bool keyboard_ = false;
  QPointer<QWidget> shown_;
  // Lives in the control's viewport or window, which deletes it with itself.
  QPointer<RingFrame> ring_;
};

}  // namespace

void FocusRing::setShape(QWidget* control, const FocusShape& shape) {
  control->setProperty(kShapeProperty, QVariant::fromValue(shape));
}

void FocusRing::setPaintedByControl(QWidget* control) {
  control->setProperty(kSelfPaintedProperty, true);
}

bool FocusRing::isShownOn(const QWidget* control) {
  const FocusTracker* tracker = FocusTracker::instance();
  return tracker != nullptr && tracker->isShownOn(control);
}

QWidget* FocusRing::shownRing() {
  const FocusTracker* tracker = FocusTracker::instance();
  return tracker != nullptr ? tracker->ring() : nullptr;
}

void FocusRing::install() {
  if (FocusTracker::instance() == nullptr) {
    FocusTracker::instance() = new FocusTracker;
  }
}

}  // namespace morv::toolkit
