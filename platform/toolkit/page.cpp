#include "toolkit/page.h"

#include "toolkit/app_bar.h"

#include <QVBoxLayout>

namespace morv::toolkit {

Page::Page(const QString& title, QWidget* parent)
    : QWidget(parent), appBar_(new AppBar(title, this)), layout_(new QVBoxLayout(this)) {
  // Opaque, so that a page sliding in hides the one below it.
  setAutoFillBackground(true);
  setAccessibleName(title);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addWidget(appBar_);
  layout_->addStretch(1);
}

void Page::setBody(QWidget* body) {
  if (body_ != nullptr) {
    layout_->removeWidget(body_);
    delete body_;
  } else {
    delete layout_->takeAt(1);  // the stretch that stood in for the body
  }
  body_ = body;
  if (body_ != nullptr) {
    layout_->addWidget(body_, 1);
  } else {
    layout_->addStretch(1);
  }
}

}  // namespace morv::toolkit
