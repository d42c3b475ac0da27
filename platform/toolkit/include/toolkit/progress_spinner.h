// A Material 3 circular progress indicator in the primary colour. Indeterminate by default: a
// turning arc, animated only while visible. Given a value, it stands still and shows how far that
// value is towards 1: the arc grows and turns with it, and fades in until it is complete.
// Accessible name "Loading". Owned by its Qt parent.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace morv::toolkit {

class ProgressSpinner : public QWidget {
  Q_OBJECT

 public:
  // 48 pixels across, with an arc 4 pixels wide.
  explicit ProgressSpinner(QWidget* parent = nullptr);
  // `diameter` pixels across, with an arc `strokeWidth` pixels wide inside that square.
  ProgressSpinner(int diameter, qreal strokeWidth, QWidget* parent = nullptr);

  // Whether the arc is turning: indeterminate and visible.
  bool isSpinning() const { return timer_.isActive(); }
  // Nothing while indeterminate.
  std::optional<double> value() const { return value_; }
  // Nothing makes the spinner indeterminate; a value makes it determinate, held to 0 to 1.
  void setValue(std::optional<double> value);

  QSize sizeHint() const override { return {diameter_, diameter_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void startTurning();

  int diameter_;
  qreal strokeWidth_;
  std::optional<double> value_;
  QTimer timer_;
  QElapsedTimer clock_;
};

}  // namespace morv::toolkit
