#include "monitor_dpi.h"

#include <QGuiApplication>
#include <QScreen>

namespace morv::engine {

uint32_t monitorDpi(void* monitor) {
  QScreen* screen =
      monitor != nullptr ? static_cast<QScreen*>(monitor) : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return 96;
  }
  return static_cast<uint32_t>(qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
}

}  // namespace morv::engine
