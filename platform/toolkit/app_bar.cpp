#include "toolkit/app_bar.h"

#include "toolkit/icon_button.h"
#include "toolkit/navigator.h"

#include <QHBoxLayout>
#include <QLabel>

namespace morv::toolkit {

AppBar::AppBar(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("morvAppBar"));
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(64);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 8, 8, 8);
  row->setSpacing(4);

  back_ = new IconButton(Icon::ArrowBack, QStringLiteral("Back"), this);
  back_->hide();
  connect(back_, &QToolButton::clicked, this, &AppBar::goBack);
  row->addWidget(back_);

  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("morvAppBarTitle"));
  title_->setTextFormat(Qt::PlainText);
  title_->setContentsMargins(12, 0, 0, 0);
  row->addWidget(title_, 1);

  actions_ = new QHBoxLayout;
  actions_->setSpacing(4);
  row->addLayout(actions_);
  setAccessibleName(title);
}

void AppBar::setTitle(const QString& title) {
  title_->setText(title);
  setAccessibleName(title);
}

QString AppBar::title() const {
  return title_->text();
}

void AppBar::addActionWidget(QWidget* action) {
  actions_->addWidget(action);
}

QList<QWidget*> AppBar::actionWidgets() const {
  QList<QWidget*> widgets;
  for (int i = 0; i < actions_->count(); ++i) {
    if (QWidget* w = actions_->itemAt(i)->widget()) {
      widgets.append(w);
    }
  }
  return widgets;
}

void AppBar::setAutomaticBack(bool automatic) {
  automaticBack_ = automatic;
  updateBack();
}

void AppBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The page is pushed (and so placed under its navigator) after it was built.
  if (Navigator* navigator = Navigator::maybeOf(this)) {
    connect(navigator, &Navigator::stackChanged, this, &AppBar::updateBack, Qt::UniqueConnection);
  }
  updateBack();
}

void AppBar::updateBack() {
  bool shown = false;
  if (automaticBack_) {
    if (Navigator* navigator = Navigator::maybeOf(this)) {
      shown = navigator->indexOf(navigator->pageOf(this)) > 0;
    }
  }
  back_->setVisible(shown);
}

void AppBar::goBack() {
  Navigator* navigator = Navigator::maybeOf(this);
  // Only the top page's arrow pops, so a second press during a transition can't pop twice.
  if (navigator != nullptr && navigator->pageOf(this) == navigator->currentPage()) {
    navigator->pop();
  }
}

}  // namespace morv::toolkit
