#include "toolkit/filter_chip.h"

#include "toolkit/focus_ring.h"
#include "toolkit/icons.h"
#include "toolkit/theme.h"

namespace morv::toolkit {

FilterChip::FilterChip(const QString& label, QWidget* parent) : QPushButton(label, parent) {
  setProperty("morvChip", true);
  setCheckable(true);
  setAccessibleName(label);
  setFocusPolicy(Qt::StrongFocus);
  FocusRing::setShape(this, FocusShape::rounded(8));
  setCursor(Qt::PointingHandCursor);
  setIconSize(QSize(18, 18));
  connect(this, &QAbstractButton::toggled, this, &FilterChip::updateIcon);
  updateIcon(false);
}

void FilterChip::updateIcon(bool selected) {
  setIcon(selected ? makeIcon(Icon::Check, QColor::fromRgb(Theme::current().onSecondaryContainer))
                   : QIcon());
}

}  // namespace morv::toolkit
