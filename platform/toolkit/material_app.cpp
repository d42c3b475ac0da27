#include "toolkit/material_app.h"

#include "toolkit/snack_bar_host.h"
#include "toolkit/theme.h"

#include <QVBoxLayout>

#include <stdexcept>

namespace morv::toolkit {

MaterialApp::MaterialApp(const QString& title, const ColorScheme& theme, std::vector<Route> routes,
                         const QString& initialRoute, QWidget* parent)
    : QWidget(parent), title_(title), theme_(theme) {
  Theme::apply(theme_);
  setWindowTitle(title_);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  navigator_ = new Navigator(this);
  layout->addWidget(navigator_);
  // Created after the navigator so that its bar stands above the pages.
  snackBars_ = new SnackBarHost(this);
  navigator_->setRoutes(std::move(routes));
  navigator_->pushNamed(initialRoute);
}

void MaterialApp::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  navigator_->focusCurrentPage();
}

MaterialApp* MaterialApp::maybeOf(const QWidget* widget) {
  const QWidget* top = nullptr;
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* app = qobject_cast<MaterialApp*>(const_cast<QWidget*>(w))) {
      return app;
    }
    top = w;
  }
  return top != nullptr ? top->findChild<MaterialApp*>() : nullptr;
}

MaterialApp* MaterialApp::of(const QWidget* widget) {
  if (MaterialApp* app = maybeOf(widget)) {
    return app;
  }
  throw std::runtime_error("no MaterialApp above this widget");
}

}  // namespace morv::toolkit
