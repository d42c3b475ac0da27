// Wraps a body widget and, while busy, covers it with a dimming layer (black at 20 %) with a
// progress spinner in its centre, and keeps every pointer and keyboard input from reaching the
// body: clicks, drags, the wheel, keys and shortcuts. Keyboard focus inside the body moves onto
// the layer and comes back when the layer goes. While not busy it changes nothing.
// Owned by its Qt parent; owns the body and the layer.
#pragma once

#include <QPointer>
#include <QWidget>

namespace morv::toolkit {

class ProgressSpinner;

class BusyLayer : public QWidget {
  Q_OBJECT

 public:
  // Takes `body` as its child.
  explicit BusyLayer(QWidget* body, QWidget* parent = nullptr);
  ~BusyLayer() override;

  QWidget* body() const { return body_; }
  bool isBusy() const { return busy_; }
  void setBusy(bool busy);

  // The dimming layer; visible only while busy.
  QWidget* layer() const { return layer_; }
  ProgressSpinner* spinner() const { return spinner_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool isInBody(QObject* receiver) const;

  QWidget* body_;
  QWidget* layer_;
  ProgressSpinner* spinner_;
  bool busy_ = false;
  QPointer<QWidget> focusBeforeBusy_;
};

}  // namespace morv::toolkit
