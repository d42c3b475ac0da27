#include "toolkit/scroll_list.h"

namespace morv::toolkit {

ScrollList::ScrollList(QWidget* content, QWidget* parent) : QScrollArea(parent), content_(content) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  content_->setParent(viewport());
}

void ScrollList::showEvent(QShowEvent* event) {
  if (widget() == nullptr && content_ != nullptr) {
    setWidget(content_);
  }
  QScrollArea::showEvent(event);
}

}  // namespace morv::toolkit
