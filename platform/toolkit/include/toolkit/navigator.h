// The stack of pages of one application window, with named routes. Pushing shows a new page on
// top with a short transition (a fade and slide of about 200 ms, skipped while animations are off
// or the navigator is hidden); popping removes the top page. The navigator owns every page on its
// stack (they are its Qt children) and deletes a page (deleteLater) once it has left the stack and
// its transition has ended, so a QPointer to a closed page becomes null. The top page gets the
// focus: back on the control of its own that had it last, else on its initial focus (see Page),
// else on the page itself. UI thread only (checked in debug builds).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QAbstractAnimation;

namespace morv::toolkit {

// Makes a new page each time it is called.
using PageBuilder = std::function<std::unique_ptr<QWidget>()>;

struct Route {
  QString name;
  PageBuilder builder;
};

class UnknownRouteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Navigator : public QWidget {
  Q_OBJECT

 public:
  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;

  // The navigator that `widget` lives under: the nearest one among its parents, else the one of
  // the application root of its window. Throws std::runtime_error when there is none.
  static Navigator* of(const QWidget* widget);
  // As of(), but nullptr when there is none.
  static Navigator* maybeOf(const QWidget* widget);

  void setRoutes(std::vector<Route> routes);
  bool hasRoute(const QString& name) const;

  // Builds a new page from the route `name` and pushes it; returns the page. Throws
  // UnknownRouteError when no route has that name.
  QWidget* pushNamed(const QString& name);
  // Pushes `page` (which must not be null); returns it.
  QWidget* push(std::unique_ptr<QWidget> page);
  // Removes the top page, unless it is the only one; returns whether a page was removed.
  bool pop();
  // Makes `page` the only page on the stack; the old pages are deleted when the transition ends.
  QWidget* pushAndRemoveAll(std::unique_ptr<QWidget> page);

  bool canPop() const { return depth() > 1; }
  int depth() const { return static_cast<int>(stack_.size()); }
  // The top page; nullptr when the stack is empty.
  QWidget* currentPage() const;
  // The route name the top page was pushed under; empty for pages pushed directly.
  QString currentRouteName() const;
  // The position of `page` on the stack (0 = bottom), or -1.
  int indexOf(const QWidget* page) const;
  // The page on the stack that contains `widget`, or nullptr.
  QWidget* pageOf(const QWidget* widget) const;

  // Focuses the top page as a push or pop does.
  void focusCurrentPage();

  // Transitions are on unless the environment variable MORV_NO_ANIMATIONS is set.
  void setAnimated(bool animated) { animated_ = animated; }
  bool isAnimated() const { return animated_; }
  bool isTransitioning() const { return animation_ != nullptr; }

 Q_SIGNALS:
  // The stack changed (push, pop or replacement); emitted at once, before any transition ends.
  void stackChanged();
  void transitionFinished();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> page;
    QString name;
    // The page's own widget that had the focus last.
    QPointer<QWidget> focus;
  };

  QWidget* pushEntry(std::unique_ptr<QWidget> page, const QString& name,
                     std::vector<QPointer<QWidget>> retired);
  void startTransition(QWidget* moving, bool entering);
  void finishTransition();
  void forget(QObject* page);
  void rememberFocus(QWidget* focused);

  std::vector<Route> routes_;
  std::vector<Entry> stack_;
  // Pages that have left the stack and are deleted when the running transition ends.
  std::vector<QPointer<QWidget>> retired_;
  QPointer<QWidget> moving_;
  QAbstractAnimation* animation_ = nullptr;
  bool animated_;
};

}  // namespace morv::toolkit
