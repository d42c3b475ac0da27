// A Material 3 filter chip: a checkable QPushButton that shows a check mark while selected.
// Toggled by click and Space; toggled(bool) reports each change. Owned by its Qt parent.
#pragma once

#include <QPushButton>

namespace morv::toolkit {

class FilterChip : public QPushButton {
  Q_OBJECT

 public:
  // `label` is also the accessible name.
  explicit FilterChip(const QString& label, QWidget* parent = nullptr);

  bool isSelected() const { return isChecked(); }
  void setSelected(bool selected) { setChecked(selected); }

 private:
  void updateIcon(bool selected);
};

}  // namespace morv::toolkit
