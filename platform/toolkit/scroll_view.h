// A vertically scrolling body for a page: a frameless QScrollArea that sizes its content to its
// width. It takes no focus itself, so Tab goes straight to the controls inside, and Tab scrolls it
// to bring the focused control and its focus ring into view; keys that the focused control leaves
// (arrows, Page Up and Down) scroll it. Owned by its Qt parent; owns its content.
#pragma once

#include <QScrollArea>

namespace morv::toolkit {

class ScrollView : public QScrollArea {
  Q_OBJECT

 public:
  explicit ScrollView(QWidget* content, QWidget* parent = nullptr);

 protected:
  bool focusNextPrevChild(bool next) override;
};

}  // namespace morv::toolkit
