// A Material 3 discrete slider on QSlider: `divisions` equal steps from minimum to maximum, so it
// takes only those values. Its value label (the value without decimals) shows in a bubble above
// the handle while the handle is held, and is the slider's accessible description. A click on the
// track moves the handle there. The mouse wheel moves it only while it has the keyboard focus;
// otherwise the wheel goes on to the scroll area around it. Owned by its Qt parent; owns the slider
// and the bubble.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

class QSlider;

namespace morv::toolkit {

class DiscreteSlider : public QWidget {
  Q_OBJECT

 public:
  // Throws std::invalid_argument unless minimum < maximum and divisions >= 1. Starts at minimum.
  DiscreteSlider(double minimum, double maximum, int divisions, QWidget* parent = nullptr);
  ~DiscreteSlider() override;

  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  int divisions() const { return divisions_; }

  double value() const;
  // Moves to the step nearest `value` (clamped to the range) without emitting valueChanged.
  void setValue(double value);
  // The value label: the value without decimals ("3" for 3.0).
  QString valueText() const;

  // The accessible name of the slider, normally the label of what it sets.
  void setLabel(const QString& label);

  QSlider* slider() const { return slider_; }
  // The bubble above the handle; visible only while the handle is held.
  QLabel* valueBubble() const { return bubble_; }

 Q_SIGNALS:
  // The user moved the slider to `value`, always one of the steps.
  void valueChanged(double value);

 private:
  double valueAt(int step) const;
  void showBubble();
  void placeBubble();
  void updateValueText();

  double minimum_;
  double maximum_;
  int divisions_;
  QSlider* slider_;
  // Lives in the window so it can stand above the slider; deleted with this slider.
  QPointer<QLabel> bubble_;
};

}  // namespace morv::toolkit
