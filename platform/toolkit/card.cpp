#include "toolkit/card.h"

#include "toolkit/theme.h"

#include <QGraphicsDropShadowEffect>

namespace morv::toolkit {

Card::Card(Variant variant, QWidget* parent)
    : QFrame(parent), variant_(variant), layout_(new QVBoxLayout(this)) {
  setProperty("morvCard", variant == Variant::Elevated ? "elevated" : "flat");
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  if (variant == Variant::Elevated) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(withOpacity(Theme::current().shadow, 0.25));
    setGraphicsEffect(shadow);
  }
}

}  // namespace morv::toolkit
