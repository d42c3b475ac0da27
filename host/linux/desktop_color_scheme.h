// The desktop's light or dark preference (the freedesktop appearance setting), and the window
// manager hint that makes a window's frame follow it.
#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QDBusVariant;
class QWidget;

namespace morv::host {

enum class FrameVariant { kLight, kDark };

// The frame for a stored colour-scheme value: 1 prefers dark; every other value gives an explicit
// light frame; no value leaves the frame as it is.
std::optional<FrameVariant> frameVariantFor(std::optional<unsigned> colorScheme);

class DesktopColorScheme : public QObject {
  Q_OBJECT

 public:
  // Calls `onChanged` whenever the desktop reports a new preference.
  explicit DesktopColorScheme(std::function<void()> onChanged);

  // The stored value, or nothing when no desktop setting service answers.
  std::optional<unsigned> read() const;

  // Tells the window manager which frame `window` should have (the _GTK_THEME_VARIANT hint).
  static void applyToWindow(QWidget* window, FrameVariant variant);

 private Q_SLOTS:
  void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  std::function<void()> onChanged_;
};

}  // namespace morv::host
