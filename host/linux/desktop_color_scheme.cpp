/*
 * Reads the desktop's colour-scheme setting from the freedesktop settings portal over the session
 * D-Bus, listens for its change signal, and writes the matching frame hint as an X11 window
 * property. The subscription and each read are both skipped when no session bus is visible. The
 * portal's value may arrive wrapped in variants and is unwrapped to a number, which
 * frameVariantFor maps to a frame.
 */
#include "desktop_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace morv::host {

namespace {
constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";

std::optional<unsigned> unsignedOf(QVariant value) {
  // The portal wraps the value in one or two variants, depending on its version.
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  bool ok = false;
  const unsigned number = value.toUInt(&ok);
  // A value that does not convert to an unsigned number, such as a string, yields nothing rather
  // than 0.
  return ok ? std::optional<unsigned>(number) : std::nullopt;
}

// Without a session bus there is no settings service to ask; connecting would only start the
// bus library's autolaunch, which costs start-up time for nothing.
bool hasSessionBus() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    return true;
  }
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A socket at $XDG_RUNTIME_DIR/bus counts as a session bus even when the address variable is
  // unset.
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  // only_if_exists is 0, so the server creates the atom if it does not exist yet; a failed request
  // gives XCB_ATOM_NONE.
  auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) {
    return XCB_ATOM_NONE;
  }
  const xcb_atom_t result = reply->atom;
  std::free(reply);
  return result;
}
}  // namespace

std::optional<FrameVariant> frameVariantFor(std::optional<unsigned> colorScheme) {
  if (!colorScheme) {
    return std::nullopt;
  }
  // Example: 1 gives a dark frame; 0 or 2 give a light one.
  return *colorScheme == 1 ? FrameVariant::kDark : FrameVariant::kLight;
}

DesktopColorScheme::DesktopColorScheme(std::function<void()> onChanged)
    : onChanged_(std::move(onChanged)) {
  // Without a bus nothing is subscribed, so onChanged_ is never called.
  if (!hasSessionBus()) {
    return;
  }
  QDBusConnection::sessionBus().connect(
      QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
      QString::fromLatin1(kSettingsInterface), QStringLiteral("SettingChanged"), this,
      SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

std::optional<unsigned> DesktopColorScheme::read() const {
  if (!hasSessionBus()) {
    return std::nullopt;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return std::nullopt;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
      QString::fromLatin1(kSettingsInterface), QStringLiteral("Read"));
  call << QString::fromLatin1(kAppearance) << QString::fromLatin1(kColorScheme);
  // Short: a missing portal must not hold up the window's creation.
  QDBusReply<QVariant> reply = bus.call(call, QDBus::Block, 500);
  if (!reply.isValid()) {
    return std::nullopt;
  }
  return unsignedOf(reply.value());
}

void DesktopColorScheme::onSettingChanged(const QString& group, const QString& key,
                                          const QDBusVariant&) {
  // The new value itself is ignored; the owner learns of the change only through the call-back,
  // and BaseWindow reads the setting again there.
  if (group == QLatin1String(kAppearance) && key == QLatin1String(kColorScheme) && onChanged_) {
    onChanged_();
  }
}

void DesktopColorScheme::applyToWindow(QWidget* window, FrameVariant variant) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || window == nullptr) {
    return;  // not on X11 (offscreen, Wayland): the compositor follows the desktop by itself
  }
  xcb_connection_t* connection = x11->connection();
  const xcb_atom_t hint = atom(connection, "_GTK_THEME_VARIANT");
  const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
  if (hint == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) {
    return;
  }
  const char* text = variant == FrameVariant::kDark ? "dark" : "light";
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      hint, utf8, 8, static_cast<uint32_t>(std::strlen(text)), text);
  // Flushed so the hint reaches the server now rather than with later requests.
  xcb_flush(connection);
}

}  // namespace morv::host
