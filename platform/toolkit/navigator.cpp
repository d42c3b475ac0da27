#include "toolkit/navigator.h"

#include "threads/ui_thread.h"
#include "toolkit/material_app.h"
#include "toolkit/page.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <algorithm>

namespace morv::toolkit {
namespace {

constexpr int kTransitionMs = 200;

bool animationsOffByEnvironment() {
  const QByteArray value = qgetenv("MORV_NO_ANIMATIONS");
  return !value.isEmpty() && value != "0";
}

}  // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent), animated_(!animationsOffByEnvironment()) {
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { rememberFocus(now); });
}

Navigator::~Navigator() {
  // Our children are deleted by ~QWidget after this object's members are gone; their signals must
  // not reach us then.
  for (QObject* child : children()) {
    child->disconnect(this);
  }
}

Navigator* Navigator::maybeOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) {
      return navigator;
    }
  }
  MaterialApp* app = MaterialApp::maybeOf(widget);
  return app != nullptr ? app->navigator() : nullptr;
}

Navigator* Navigator::of(const QWidget* widget) {
  if (Navigator* navigator = maybeOf(widget)) {
    return navigator;
  }
  throw std::runtime_error("no Navigator above this widget");
}

void Navigator::setRoutes(std::vector<Route> routes) {
  MORV_DCHECK_ON_UI_THREAD();
  routes_ = std::move(routes);
}

bool Navigator::hasRoute(const QString& name) const {
  return std::any_of(routes_.begin(), routes_.end(),
                     [&](const Route& route) { return route.name == name; });
}

QWidget* Navigator::pushNamed(const QString& name) {
  MORV_DCHECK_ON_UI_THREAD();
  const auto route =
      std::find_if(routes_.begin(), routes_.end(), [&](const Route& r) { return r.name == name; });
  if (route == routes_.end() || !route->builder) {
    throw UnknownRouteError(QStringLiteral("no route named \"%1\"").arg(name).toStdString());
  }
  return pushEntry(route->builder(), name, {});
}

QWidget* Navigator::push(std::unique_ptr<QWidget> page) {
  MORV_DCHECK_ON_UI_THREAD();
  return pushEntry(std::move(page), QString(), {});
}

QWidget* Navigator::pushAndRemoveAll(std::unique_ptr<QWidget> page) {
  MORV_DCHECK_ON_UI_THREAD();
  std::vector<QPointer<QWidget>> old;
  for (const Entry& entry : stack_) {
    old.push_back(entry.page);
  }
  stack_.clear();
  return pushEntry(std::move(page), QString(), std::move(old));
}

QWidget* Navigator::pushEntry(std::unique_ptr<QWidget> page, const QString& name,
                              std::vector<QPointer<QWidget>> retired) {
  if (!page) {
    throw std::invalid_argument("Navigator: cannot push a null page");
  }
  finishTransition();
  QWidget* raw = page.release();
  raw->setParent(this);  // from here on the navigator owns the page
  connect(raw, &QObject::destroyed, this, &Navigator::forget);
  stack_.push_back(Entry{raw, name, {}});
  retired_ = std::move(retired);
  raw->setGeometry(rect());
  // A page pushed while the navigator is hidden shows with it. Shown now it would be styled and
  // laid out here, and again when the navigator is put into its window.
  if (isVisible()) {
    raw->show();
  }
  raw->raise();
  focusCurrentPage();
  Q_EMIT stackChanged();
  startTransition(raw, true);
  return raw;
}

bool Navigator::pop() {
  MORV_DCHECK_ON_UI_THREAD();
  if (!canPop()) {
    return false;
  }
  finishTransition();
  QWidget* leaving = stack_.back().page;
  stack_.pop_back();
  retired_ = {leaving};
  if (QWidget* below = currentPage()) {
    below->setGeometry(rect());
    below->show();
    focusCurrentPage();
  }
  if (leaving != nullptr) {
    leaving->raise();
  }
  Q_EMIT stackChanged();
  startTransition(leaving, false);
  return true;
}

void Navigator::focusCurrentPage() {
  if (stack_.empty() || !stack_.back().page) {
    return;
  }
  QWidget* page = stack_.back().page;
  QWidget* target = stack_.back().focus;
  const bool usable = target != nullptr && target->isVisibleTo(page) && target->isEnabled();
  if (!usable) {
    auto* withInitial = qobject_cast<Page*>(page);
    target = withInitial != nullptr && withInitial->initialFocus() != nullptr
                 ? withInitial->initialFocus()
                 : page;
  }
  target->setFocus(Qt::OtherFocusReason);
}

void Navigator::rememberFocus(QWidget* focused) {
  QWidget* page = focused != nullptr ? pageOf(focused) : nullptr;
  if (page == nullptr) {
    return;
  }
  for (Entry& entry : stack_) {
    if (entry.page == page) {
      entry.focus = focused;
    }
  }
}

QWidget* Navigator::currentPage() const {
  return stack_.empty() ? nullptr : stack_.back().page;
}

QString Navigator::currentRouteName() const {
  return stack_.empty() ? QString() : stack_.back().name;
}

int Navigator::indexOf(const QWidget* page) const {
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    if (stack_[i].page == page) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

QWidget* Navigator::pageOf(const QWidget* widget) const {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w->parentWidget() == this) {
      return indexOf(w) >= 0 ? const_cast<QWidget*>(w) : nullptr;
    }
  }
  return nullptr;
}

void Navigator::startTransition(QWidget* moving, bool entering) {
  if (!animated_ || !isVisible() || moving == nullptr) {
    finishTransition();
    return;
  }
  auto* effect = new QGraphicsOpacityEffect(moving);
  moving->setGraphicsEffect(effect);  // the page owns the effect
  auto* group = new QParallelAnimationGroup(this);
  auto* fade = new QPropertyAnimation(effect, "opacity", group);
  fade->setDuration(kTransitionMs);
  fade->setStartValue(entering ? 0.0 : 1.0);
  fade->setEndValue(entering ? 1.0 : 0.0);
  auto* slide = new QPropertyAnimation(moving, "pos", group);
  slide->setDuration(kTransitionMs);
  const QPoint offset(width() / 8, 0);
  slide->setStartValue(entering ? offset : QPoint(0, 0));
  slide->setEndValue(entering ? QPoint(0, 0) : offset);
  slide->setEasingCurve(entering ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
  group->addAnimation(fade);
  group->addAnimation(slide);
  moving_ = moving;
  animation_ = group;
  connect(group, &QAbstractAnimation::finished, this, &Navigator::finishTransition);
  group->start();
}

void Navigator::finishTransition() {
  if (animation_ != nullptr) {
    QAbstractAnimation* animation = animation_;
    animation_ = nullptr;
    animation->disconnect(this);
    animation->stop();
    animation->deleteLater();
  }
  if (moving_) {
    moving_->setGraphicsEffect(nullptr);
    moving_->move(0, 0);
    moving_.clear();
  }
  // Only the top page stays visible: the others neither paint nor take focus.
  for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
    if (stack_[i].page) {
      stack_[i].page->hide();
    }
  }
  std::vector<QPointer<QWidget>> retired = std::move(retired_);
  retired_.clear();
  for (const QPointer<QWidget>& page : retired) {
    if (page) {
      page->hide();
      page->deleteLater();
    }
  }
  Q_EMIT transitionFinished();
}

void Navigator::forget(QObject*) {
  // The destroyed page's QPointer is already null here.
  const auto before = stack_.size();
  std::erase_if(stack_, [](const Entry& entry) { return entry.page.isNull(); });
  if (stack_.size() != before) {
    if (QWidget* top = currentPage()) {
      top->show();
      focusCurrentPage();
    }
    Q_EMIT stackChanged();
  }
}

void Navigator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const Entry& entry : stack_) {
    if (entry.page && entry.page != moving_) {
      entry.page->setGeometry(rect());
    }
  }
  if (moving_) {
    moving_->resize(size());
  }
}

}  // namespace morv::toolkit
