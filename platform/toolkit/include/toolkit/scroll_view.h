// A vertically scrolling body for a page: a frameless QScrollArea that sizes its content to its
// width. It takes no focus itself, so Tab goes straight to the controls inside, and Tab scrolls it
// to bring the focused control and its focus ring into view; keys that the focused control leaves
// (arrows, Page Up and Down) scroll it. Owned by its Qt parent; owns its content.
//
// The content is in the view from construction (for the keyboard, accessibility and lookups) but
// becomes the area's widget only when the view is first shown. QScrollArea shows its widget at
// once, which styles every control in it, and Qt styles a styled control again each time it moves
// into another container: a page is built before it is put into its navigator and the navigator
// into its window, so set at once, the whole content would be styled three or four times.
#pragma once

#include <QPointer>
#include <QScrollArea>

namespace morv::toolkit {

class ScrollView : public QScrollArea {
  Q_OBJECT

 public:
  explicit ScrollView(QWidget* content, QWidget* parent = nullptr);

  // The content, whether or not it is the area's widget yet.
  QWidget* content() const { return content_; }

 protected:
  bool focusNextPrevChild(bool next) override;
  void showEvent(QShowEvent* event) override;

 private:
  QPointer<QWidget> content_;
};

}  // namespace morv::toolkit
