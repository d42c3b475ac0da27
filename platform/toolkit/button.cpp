#include "toolkit/button.h"

#include "toolkit/focus_ring.h"
#include "toolkit/theme.h"

#include <QKeyEvent>

namespace morv::toolkit {
namespace {

const char* variantName(ButtonVariant variant) {
  switch (variant) {
    case ButtonVariant::Filled:
      return "filled";
    case ButtonVariant::Tonal:
      return "tonal";
    case ButtonVariant::Outlined:
      return "outlined";
    case ButtonVariant::Text:
      return "text";
  }
  return "text";
}

QRgb contentColor(ButtonVariant variant) {
  const ColorScheme& s = Theme::current();
  switch (variant) {
    case ButtonVariant::Filled:
      return s.onPrimary;
    case ButtonVariant::Tonal:
      return s.onSecondaryContainer;
    case ButtonVariant::Outlined:
    case ButtonVariant::Text:
      return s.primary;
  }
  return s.primary;
}

}  // namespace

Button::Button(ButtonVariant variant, const QString& text, Icon icon, QWidget* parent)
    : QPushButton(text, parent), variant_(variant) {
  setProperty("morvVariant", QLatin1String(variantName(variant)));
  setAccessibleName(text);
  setFocusPolicy(Qt::StrongFocus);
  FocusRing::setShape(this, FocusShape::rounded(FocusShape::kFull));
  setCursor(Qt::PointingHandCursor);
  setIconSize(QSize(18, 18));
  setMaterialIcon(icon);
}

void Button::setMaterialIcon(Icon icon) {
  icon_ = icon;
  setIcon(makeIcon(icon, QColor::fromRgb(contentColor(variant_))));
}

void Button::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace morv::toolkit
