// Helpers shared by the toolkit's widget tests.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

namespace morv::toolkit::testing {

// Runs the pending deleteLater() calls now.
inline void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shows `window`, makes it the active window and waits until it is exposed and active, so that
// focus and key events behave as on a desktop.
inline bool showActive(QWidget& window) {
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
}

}  // namespace morv::toolkit::testing
