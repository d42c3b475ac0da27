// The keyboard focus indicator of the toolkit's controls: a 3 px ring in the secondary colour,
// 2 px outside the control's shape, shown only while the focus is the keyboard's (the last input
// was a key, not a pointer press, as a browser's :focus-visible). While it shows, the control also
// carries the dynamic property "morvFocusVisible" = true, which the style sheet turns into the
// focus state layer. Process-wide once installed; UI thread only.
#pragma once

#include <QMetaType>
#include <QWidget>

namespace morv::toolkit {

// The outline that a control's ring follows: one radius per corner, in px.
struct FocusShape {
  // Stands for half the shorter side: a pill or a circle.
  static constexpr qreal kFull = -1.0;

  qreal topLeft = 0.0;
  qreal topRight = 0.0;
  qreal bottomRight = 0.0;
  qreal bottomLeft = 0.0;
  // Inside the edge instead of outside, for a control that fills its whole area.
  bool inward = false;

  static FocusShape rounded(qreal radius) { return {radius, radius, radius, radius}; }
};

class FocusRing {
 public:
  // Makes `control` show the ring around `shape` while it has the keyboard's focus.
  static void setShape(QWidget* control, const FocusShape& shape);
  // Makes `control` paint its own indicator, asking isShownOn(); it is repainted on each change.
  static void setPaintedByControl(QWidget* control);

  // Whether the indicator shows on `control` now.
  static bool isShownOn(const QWidget* control);
  // The ring while it shows, else nullptr.
  static QWidget* shownRing();

  // Starts following the focus and the input; later calls do nothing.
  static void install();
};

}  // namespace morv::toolkit

Q_DECLARE_METATYPE(morv::toolkit::FocusShape)
