#include "toolkit/icon_button.h"

#include "toolkit/focus_ring.h"
#include "toolkit/theme.h"

#include <QKeyEvent>

namespace morv::toolkit {

IconButton::IconButton(Icon icon, const QString& tooltip, QWidget* parent)
    : QToolButton(parent), icon_(icon) {
  setProperty("morvIconButton", true);
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setFocusPolicy(Qt::StrongFocus);
  FocusRing::setShape(this, FocusShape::rounded(FocusShape::kFull));
  setCursor(Qt::PointingHandCursor);
  setAutoRaise(true);
  setIconSize(QSize(24, 24));
  setIcon(makeIcon(icon, QColor::fromRgb(Theme::current().onSurfaceVariant)));
}

void IconButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    event->accept();
    return;
  }
  QToolButton::keyPressEvent(event);
}

}  // namespace morv::toolkit
