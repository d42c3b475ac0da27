// Finds the toolkit dialog that is open now, wherever in the application it stands.
#pragma once

#include <QApplication>
#include <QDialog>

namespace morv::testing {

// The visible dialog named "morvDialog", or nullptr.
inline QDialog* shownDialog() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == QStringLiteral("morvDialog") && widget->isVisible()) {
      return qobject_cast<QDialog*>(widget);
    }
  }
  return nullptr;
}

}  // namespace morv::testing
