// The application root: applies the theme, gives the window its title, holds the Navigator with
// the route table (opening the initial route at construction) and the SnackBarHost above it.
// Owned by whoever shows it (a window or the engine's view); owns the navigator, its pages and the
// snack bar host. UI thread only.
#pragma once

#include "toolkit/color_scheme.h"
#include "toolkit/navigator.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace morv::toolkit {

class SnackBarHost;

class MaterialApp : public QWidget {
  Q_OBJECT

 public:
  // Applies `theme` to the application and pushes `initialRoute`; throws UnknownRouteError when
  // `routes` has no route of that name.
  MaterialApp(const QString& title, const ColorScheme& theme, std::vector<Route> routes,
              const QString& initialRoute, QWidget* parent = nullptr);

  // The root that `widget` belongs to: the nearest among its parents, else the one inside its
  // top-level window (for dialogs and for a root embedded in a host window). nullptr when none.
  static MaterialApp* maybeOf(const QWidget* widget);
  // As maybeOf(), but throws std::runtime_error when there is none.
  static MaterialApp* of(const QWidget* widget);

  QString title() const { return title_; }
  const ColorScheme& theme() const { return theme_; }
  Navigator* navigator() const { return navigator_; }
  SnackBarHost* snackBars() const { return snackBars_; }

 protected:
  // The root takes no focus of its own: handed it, it focuses the top page.
  void focusInEvent(QFocusEvent* event) override;

 private:
  QString title_;
  ColorScheme theme_;
  Navigator* navigator_;
  SnackBarHost* snackBars_;
};

}  // namespace morv::toolkit
