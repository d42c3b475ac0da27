// The host's base class for its top-level window on Linux, over Qt: one object owns one top-level
// widget and shows one child widget in it, filling it, as the window's content.
//
// The window is created hidden at the scale of the screen nearest its origin; its frame follows the
// desktop's light or dark preference. Derived windows override the three hooks. Main thread only.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace morv::host {

class DesktopColorScheme;

class BaseWindow {
 public:
  BaseWindow();
  virtual ~BaseWindow();
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  // Creates the window hidden: origin and size at 96 DPI, scaled by the DPI of the screen nearest
  // the origin and cut to whole pixels. True when the window exists and OnWindowCreated succeeded.
  bool OpenWindow(const QString& title, QPoint origin, QSize size);
  // Runs the destroyed hook and destroys the native window, if any.
  void CloseWindow();
  // The client area: (0, 0, width, height) in pixels.
  QRect ClientRectangle() const;
  // Makes `child` the content, sized to the client area and focused.
  void EmbedChildWindow(QWidget* child);
  // Shows the window; true when it was already visible.
  bool RevealWindow();
  void SetQuitWhenClosed(bool quitWhenClosed);

  QWidget* nativeWindow() const { return nativeWindow_.get(); }

  // The origin and size of a window, scaled from 96 DPI to `dpi` and cut towards zero.
  static QRect ScaledGeometry(QPoint origin, QSize size, unsigned dpi);

 protected:
  // Every event of the window; returns true when it was handled.
  virtual bool HandleMessage(QEvent* event);
  virtual bool OnWindowCreated() { return true; }
  virtual void OnWindowDestroyed() {}

 private:
  class Widget;
  void ApplySystemTheme();

  bool quitWhenClosed_ = false;
  std::unique_ptr<QWidget> nativeWindow_;
  QPointer<QWidget> embeddedChild_;
  std::unique_ptr<DesktopColorScheme> colorScheme_;
};

}  // namespace morv::host
