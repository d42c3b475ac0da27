// Pull-to-refresh around a scrolling view. Pulling the content down past its top, by dragging it
// with the mouse (or a finger) or by scrolling up with the wheel or the touchpad while it is at the
// top, brings a round indicator down from the top edge: a progress spinner on a disc, whose arc
// grows with the pull. Let go far enough and the refresh action runs, with the spinner turning
// until the action has ended, successfully or not. F5 does the same from the keyboard. A pull
// while a refresh runs does nothing.
//
// Owned by its Qt parent; owns the content view and the indicator. The action is called on the UI
// thread; if the indicator is gone when a running action ends, nothing of it is touched.
#pragma once

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QVariantAnimation;

namespace morv::toolkit {

class RefreshIndicator : public QWidget {
  Q_OBJECT

 public:
  using Action = std::function<QCoro::Task<void>()>;

  // How far the content must be pulled past its top for a refresh.
  static constexpr int kTriggerDistance = 64;
  // How far one notch of a mouse wheel pulls.
  static constexpr int kWheelNotchDistance = 40;
  // A wheel pull that stops short is let go after this pause.
  static constexpr int kWheelPauseMs = 250;

  // Takes `content` as its child, filling the whole widget. The content scrolls per pixel (a drag
  // moves it by as many pixels as the pointer moves).
  RefreshIndicator(QAbstractScrollArea* content, Action onRefresh, QWidget* parent = nullptr);
  ~RefreshIndicator() override;

  QAbstractScrollArea* content() const { return content_; }
  bool isRefreshing() const { return refreshing_; }
  // How far the content is pulled past its top now, in pixels; 0 when it isn't.
  int pullDistance() const { return static_cast<int>(pull_); }
  // The round indicator; shown while pulled, while refreshing and while it goes back up.
  QWidget* indicator() const { return knob_; }

  // Runs the action as a completed pull does. Does nothing while a refresh runs.
  void refresh();

 Q_SIGNALS:
  void refreshStarted();
  void refreshFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool atTop() const;
  void setPull(double pull);
  // The end of a pull: refreshes when pulled far enough, else lets the indicator go back.
  void release();
  void retract();
  void placeKnob();
  QCoro::Task<void> run();

  bool handleMouse(QEvent* event);
  bool handleWheel(QEvent* event);

  QAbstractScrollArea* content_;
  Action onRefresh_;
  QWidget* knob_;
  QVariantAnimation* retraction_;
  // Ends a pull by the mouse wheel, which reports no end of its own.
  QTimer wheelIdle_;

  double pull_ = 0.0;
  double knobTop_ = 0.0;
  bool refreshing_ = false;
  bool pressed_ = false;
  bool dragging_ = false;
  int pressY_ = 0;
  int pressScroll_ = 0;
};

}  // namespace morv::toolkit
