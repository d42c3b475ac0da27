#include "toolkit/scroll_view.h"

namespace morv::toolkit {

ScrollView::ScrollView(QWidget* content, QWidget* parent) : QScrollArea(parent), content_(content) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  content_->setParent(viewport());
}

void ScrollView::showEvent(QShowEvent* event) {
  if (widget() == nullptr && content_ != nullptr) {
    setWidget(content_);
  }
  QScrollArea::showEvent(event);
}

bool ScrollView::focusNextPrevChild(bool next) {
  if (!QScrollArea::focusNextPrevChild(next)) {
    return false;
  }
  // Qt scrolls only a control that is partly hidden; its ring needs a few pixels more.
  constexpr int kRingRoom = 8;
  QWidget* focused = focusWidget();
  if (focused != nullptr && widget() != nullptr && widget()->isAncestorOf(focused)) {
    const QRect box(focused->mapTo(widget(), QPoint(0, 0)), focused->size());
    ensureVisible(box.center().x(), box.center().y(), box.width() / 2 + kRingRoom,
                  box.height() / 2 + kRingRoom);
  }
  return true;
}

}  // namespace morv::toolkit
