// A screen: an app bar on top and a body below it, on the surface colour. Pages are pushed onto a
// Navigator, which then owns them. A page owns its app bar and its body.
#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace morv::toolkit {

class AppBar;

class Page : public QWidget {
  Q_OBJECT

 public:
  explicit Page(const QString& title, QWidget* parent = nullptr);

  AppBar* appBar() const { return appBar_; }

  // Puts `body` below the app bar and takes it as a child; an earlier body is deleted.
  void setBody(QWidget* body);
  QWidget* body() const { return body_; }

  // The control that takes the focus when the page is shown and none of its own had it before;
  // without one, the page itself holds the focus and Tab goes to its first control.
  void setInitialFocus(QWidget* control) { initialFocus_ = control; }
  QWidget* initialFocus() const { return initialFocus_; }

 private:
  AppBar* appBar_;
  QWidget* body_ = nullptr;
  QPointer<QWidget> initialFocus_;
  QVBoxLayout* layout_;
};

}  // namespace morv::toolkit
