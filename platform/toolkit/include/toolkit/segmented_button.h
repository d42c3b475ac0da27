// A Material 3 segmented button with one selected segment: exclusive checkable QPushButtons in a
// QButtonGroup. Owned by its Qt parent; owns its segments.
#pragma once

#include <QButtonGroup>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace morv::toolkit {

class SegmentedButton : public QWidget {
  Q_OBJECT

 public:
  // One segment per label, left to right; segment 0 starts selected. Each label is its segment's
  // accessible name.
  explicit SegmentedButton(const QStringList& labels, QWidget* parent = nullptr);

  int count() const { return static_cast<int>(group_->buttons().size()); }
  int currentIndex() const { return group_->checkedId(); }
  // Selects segment `index` without emitting segmentPressed; out-of-range indexes are ignored.
  void setCurrentIndex(int index);
  QPushButton* segment(int index) const;

 Q_SIGNALS:
  // The user pressed segment `index` (also when it was already selected).
  void segmentPressed(int index);

 private:
  void updateIcons();

  QButtonGroup* group_;
};

}  // namespace morv::toolkit
