#include "toolkit/segmented_button.h"

#include "toolkit/focus_ring.h"
#include "toolkit/icons.h"
#include "toolkit/theme.h"

#include <QHBoxLayout>

namespace morv::toolkit {

SegmentedButton::SegmentedButton(const QStringList& labels, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
  group_->setExclusive(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int i = 0; i < labels.size(); ++i) {
    auto* button = new QPushButton(labels.at(i), this);
    const char* position = labels.size() == 1       ? "only"
                           : i == 0                 ? "first"
                           : i == labels.size() - 1 ? "last"
                                                    : "middle";
    button->setProperty("morvSegment", QLatin1String(position));
    button->setCheckable(true);
    button->setAccessibleName(labels.at(i));
    button->setFocusPolicy(Qt::StrongFocus);
    const bool roundStart = i == 0;
    const bool roundEnd = i == labels.size() - 1;
    constexpr qreal full = FocusShape::kFull;
    FocusRing::setShape(button, {roundStart ? full : 0, roundEnd ? full : 0, roundEnd ? full : 0,
                                 roundStart ? full : 0});
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(18, 18));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group_->addButton(button, i);
    layout->addWidget(button);
  }
  if (QAbstractButton* first = group_->button(0)) {
    first->setChecked(true);
  }
  connect(group_, &QButtonGroup::idClicked, this, &SegmentedButton::segmentPressed);
  connect(group_, &QButtonGroup::idToggled, this, [this] { updateIcons(); });
  updateIcons();
}

void SegmentedButton::setCurrentIndex(int index) {
  if (QAbstractButton* button = group_->button(index)) {
    button->setChecked(true);
  }
}

QPushButton* SegmentedButton::segment(int index) const {
  return qobject_cast<QPushButton*>(group_->button(index));
}

void SegmentedButton::updateIcons() {
  const QColor color = QColor::fromRgb(Theme::current().onSecondaryContainer);
  for (QAbstractButton* button : group_->buttons()) {
    button->setIcon(button->isChecked() ? makeIcon(Icon::Check, color) : QIcon());
  }
}

}  // namespace morv::toolkit
