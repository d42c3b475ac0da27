#include "toolkit/list_tile.h"

#include "toolkit/focus_ring.h"
#include "toolkit/theme.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace morv::toolkit {
namespace {

// The tile's shape: the corners of the card it fills.
constexpr qreal kRadius = 12.0;

// The leading icon: a glyph centred in a filled circle.
class IconBadge final : public QWidget {
 public:
  explicit IconBadge(QWidget* parent) : QWidget(parent) {
    setFixedSize(40, 40);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void setIcon(Icon icon) {
    icon_ = icon;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ColorScheme& s = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(s.primaryContainer));
    p.drawEllipse(rect());
    paintIcon(p, QRectF(rect()).adjusted(8, 8, -8, -8), icon_,
              QColor::fromRgb(s.onPrimaryContainer));
  }

 private:
  Icon icon_ = Icon::None;
};

QLabel* makeLabel(QWidget* parent, int pixelSize, QRgb color) {
  auto* label = new QLabel(parent);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
  label->setPalette(palette);
  return label;
}

}  // namespace

ListTile::ListTile(QWidget* parent) : QAbstractButton(parent) {
  const ColorScheme& s = Theme::current();
  setFocusPolicy(Qt::StrongFocus);
  FocusRing::setShape(this, FocusShape::rounded(kRadius));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(16);
  auto* badge = new IconBadge(this);
  badge->hide();
  badge_ = badge;
  row->addWidget(badge_, 0, Qt::AlignVCenter);

  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  titleLabel_ = makeLabel(this, 16, s.onSurface);
  subtitleLabel_ = makeLabel(this, 14, s.onSurfaceVariant);
  subtitleLabel_->setWordWrap(true);
  subtitleLabel_->hide();
  column->addWidget(titleLabel_);
  column->addWidget(subtitleLabel_);
  row->addLayout(column, 1);
  textColumn_ = column;

  trailingLabel_ = makeLabel(this, 14, s.onSurfaceVariant);
  trailingLabel_->hide();
  row->addWidget(trailingLabel_, 0, Qt::AlignVCenter);
}

void ListTile::setTitle(const QString& title) {
  setText(title);
  setAccessibleName(title);
  titleLabel_->setText(title);
}

void ListTile::setSubtitle(const QString& subtitle) {
  subtitleLabel_->setText(subtitle);
  subtitleLabel_->setVisible(!subtitle.isEmpty());
  // A hidden label doesn't mark its nested layout dirty, so the tile's size would lag behind.
  textColumn_->invalidate();
  layout()->invalidate();
  setAccessibleDescription(subtitle);
}

QString ListTile::subtitle() const {
  return subtitleLabel_->text();
}

bool ListTile::hasSubtitle() const {
  return !subtitleLabel_->isHidden();
}

void ListTile::setLeadingIcon(Icon icon) {
  leading_ = icon;
  static_cast<IconBadge*>(badge_)->setIcon(icon);
  badge_->setVisible(icon != Icon::None);
}

void ListTile::setTrailingChevron(bool shown) {
  trailingIsChevron_ = shown;
  if (shown) {
    const QColor color = trailingLabel_->palette().color(QPalette::WindowText);
    trailingLabel_->setPixmap(makeIcon(Icon::ChevronRight, color).pixmap(QSize(24, 24)));
  } else {
    trailingLabel_->clear();
  }
  trailingLabel_->setVisible(shown);
}

bool ListTile::hasTrailingChevron() const {
  return trailingIsChevron_;
}

void ListTile::setTrailingText(const QString& text) {
  trailingIsChevron_ = false;
  QFont font = this->font();
  font.setPixelSize(14);
  trailingLabel_->setFont(font);
  trailingLabel_->setText(text);
  trailingLabel_->setVisible(!text.isEmpty());
}

QString ListTile::trailingText() const {
  return trailingIsChevron_ ? QString() : trailingLabel_->text();
}

void ListTile::setInteractive(bool interactive) {
  interactive_ = interactive;
  setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void ListTile::paintEvent(QPaintEvent*) {
  if (!interactive_) {
    return;
  }
  const ColorScheme& s = Theme::current();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double opacity = isDown() || FocusRing::isShownOn(this) ? 0.10 : (hovered_ ? 0.08 : 0.0);
  if (opacity > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(s.onSurface, opacity));
    p.drawRoundedRect(rect(), kRadius, kRadius);
  }
}

void ListTile::keyPressEvent(QKeyEvent* event) {
  if (!interactive_) {
    event->ignore();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

bool ListTile::hitButton(const QPoint& pos) const {
  return interactive_ && QAbstractButton::hitButton(pos);
}

void ListTile::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ListTile::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace morv::toolkit
