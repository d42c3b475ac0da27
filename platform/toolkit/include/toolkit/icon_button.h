// A Material 3 standard icon button on QToolButton: one glyph and a tooltip, which is also its
// accessible name. Activated by click, Space and Enter. Owned by its Qt parent.
#pragma once

#include "toolkit/icons.h"

#include <QToolButton>

namespace morv::toolkit {

class IconButton : public QToolButton {
  Q_OBJECT

 public:
  IconButton(Icon icon, const QString& tooltip, QWidget* parent = nullptr);

  Icon materialIcon() const { return icon_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Icon icon_;
};

}  // namespace morv::toolkit
