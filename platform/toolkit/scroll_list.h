// A screen's vertically scrolling list: a frameless QScrollArea that keeps its content as wide as
// itself. Owned by its Qt parent; UI thread only.
//
// The content is in the area from construction (for the keyboard, accessibility and lookups) but
// becomes the area's widget only when the area is first shown. QScrollArea shows its widget at
// once, which styles every control in it, and Qt styles a styled control again each time it moves
// into another container: a screen is built before it is put into its navigator and the navigator
// into its window, so set at once, the whole list would be styled three or four times.
#pragma once

#include <QPointer>
#include <QScrollArea>

namespace morv::toolkit {

class ScrollList : public QScrollArea {
  Q_OBJECT

 public:
  // Takes over `content`.
  explicit ScrollList(QWidget* content, QWidget* parent = nullptr);

  // The list, whether or not it is the area's widget yet.
  QWidget* content() const { return content_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPointer<QWidget> content_;
};

}  // namespace morv::toolkit
