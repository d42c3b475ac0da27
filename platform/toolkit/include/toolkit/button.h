// Material 3 common buttons on QPushButton: filled, filled tonal, outlined and text, with an
// optional leading icon. Activated by click, Space and Enter. Owned by its Qt parent.
#pragma once

#include "toolkit/icons.h"

#include <QPushButton>

namespace morv::toolkit {

enum class ButtonVariant { Filled, Tonal, Outlined, Text };

class Button : public QPushButton {
  Q_OBJECT

 public:
  // `text` is also the accessible name.
  Button(ButtonVariant variant, const QString& text, Icon icon = Icon::None,
         QWidget* parent = nullptr);

  ButtonVariant variant() const { return variant_; }
  Icon materialIcon() const { return icon_; }
  void setMaterialIcon(Icon icon);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ButtonVariant variant_;
  Icon icon_ = Icon::None;
};

}  // namespace morv::toolkit
