/*
 * Implements a Qt top-level window whose widget passes every event to the owner's virtual
 * HandleMessage before Qt's own handling. OpenWindow replaces any earlier window, sizes the new
 * one from 96-DPI units, forces its native handle, then attaches the colour-scheme watcher and
 * runs OnWindowCreated. CloseWindow undoes these steps in reverse. A close event only runs the
 * destroyed hook and hides the window, so the hook can run more than once and must tolerate that.
 */
#include "base_window.h"

#include "desktop_color_scheme.h"
#include "morv_engine.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace morv::host {

// The top-level widget: every event goes to the owner's handler first.
class BaseWindow::Widget final : public QWidget {
 public:
  explicit Widget(BaseWindow& owner) : owner_(owner) {}

 protected:
  bool event(QEvent* event) override {
    if (owner_.HandleMessage(event)) {
      return true;
    }
    return QWidget::event(event);
  }

 private:
  BaseWindow& owner_;
};

BaseWindow::BaseWindow() = default;

// Virtual dispatch in a destructor reaches only BaseWindow's own empty hook, so a derived class
// must release its own state before this runs.
BaseWindow::~BaseWindow() {
  CloseWindow();
}

QRect BaseWindow::ScaledGeometry(QPoint origin, QSize size, unsigned dpi) {
  const double scale = static_cast<double>(dpi) / 96.0;
  // Example: at 144 DPI the scale is 1.5, so origin (10, 10) and size 1280 x 720 become (15, 15)
  // and 1920 x 1080; a value of 7 gives 10.5, cut to 10.
  auto scaled = [scale](int value) { return static_cast<int>(std::trunc(value * scale)); };
  return QRect(scaled(origin.x()), scaled(origin.y()), scaled(size.width()), scaled(size.height()));
}

bool BaseWindow::OpenWindow(const QString& title, QPoint origin, QSize size) {
  CloseWindow();

  QScreen* screen = QGuiApplication::screenAt(origin);
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  const QRect physical = ScaledGeometry(origin, size, MorvGetDpiForMonitor(screen));
  // Qt places widgets in device-independent pixels.
  const double ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;

  auto window = std::make_unique<Widget>(*this);
  window->setWindowTitle(title);
  window->setAttribute(Qt::WA_QuitOnClose, false);
  // Dividing by the device pixel ratio turns physical pixels into Qt's units: 2560 x 1440 at ratio
  // 2 gives 1280 x 720.
  window->setGeometry(QRect(
      static_cast<int>(physical.x() / ratio), static_cast<int>(physical.y() / ratio),
      static_cast<int>(physical.width() / ratio), static_cast<int>(physical.height() / ratio)));
  window->winId();  // the native window exists from here on, still hidden
  nativeWindow_ = std::move(window);

  // Created only after the widget is stored, so the change call-back always finds a window to
  // apply the frame to.
  colorScheme_ = std::make_unique<DesktopColorScheme>([this] { ApplySystemTheme(); });
  ApplySystemTheme();
  return OnWindowCreated();
}

void BaseWindow::CloseWindow() {
  OnWindowDestroyed();
  // The watcher goes before the widget, so no call-back can reach a destroyed window.
  colorScheme_.reset();
  nativeWindow_.reset();
}

QRect BaseWindow::ClientRectangle() const {
  if (!nativeWindow_) {
    return {};
  }
  return QRect(QPoint(0, 0), nativeWindow_->size());
}

void BaseWindow::EmbedChildWindow(QWidget* child) {
  embeddedChild_ = child;
  child->setParent(nativeWindow_.get());
  child->setGeometry(ClientRectangle());
  child->show();
  child->setFocus();
}

bool BaseWindow::RevealWindow() {
  const bool wasVisible = nativeWindow_ && nativeWindow_->isVisible();
  if (nativeWindow_) {
    nativeWindow_->show();
  }
  return wasVisible;
}

void BaseWindow::SetQuitWhenClosed(bool quitWhenClosed) {
  quitWhenClosed_ = quitWhenClosed;
}

bool BaseWindow::HandleMessage(QEvent* event) {
  switch (event->type()) {
    case QEvent::Close:
      // Closing ends the window at once, without a question to the user.
      event->accept();
      OnWindowDestroyed();
      nativeWindow_->hide();
      if (quitWhenClosed_) {
        QCoreApplication::quit();
      }
      return true;
    case QEvent::Resize:
      if (embeddedChild_) {
        embeddedChild_->setGeometry(ClientRectangle());
      }
      return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      if (embeddedChild_) {
        embeddedChild_->setFocus();
      }
      return false;
    default:
      return false;
  }
}

void BaseWindow::ApplySystemTheme() {
  if (!nativeWindow_ || !colorScheme_) {
    return;
  }
  if (auto variant = frameVariantFor(colorScheme_->read())) {
    DesktopColorScheme::applyToWindow(nativeWindow_.get(), *variant);
  }
}

}  // namespace morv::host
