// The application module's entry routine and its shell.
//
// The engine runs `main` once. It prepares what the screens take for granted and hands `MorvApp`
// to the engine as the root of the user interface. The shell owns the one store session of the run
// and lives as long as the engine's view.
#pragma once

#include "services/store_session.h"
#include "toolkit/material_app.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace morv {

class MorvApp : public toolkit::MaterialApp {
  Q_OBJECT

 public:
  explicit MorvApp(std::unique_ptr<StoreSession> session, QWidget* parent = nullptr);
  ~MorvApp() override;

  // The route opened first: "/home" when the session has a store, else "/onboarding".
  static QString initialRouteFor(const StoreSession& session);
  // The seven named routes, each building a new screen every time it is opened.
  static std::vector<toolkit::Route> routesFor(StoreSession& session);

  StoreSession& session() const { return *session_; }

 private:
  std::unique_ptr<StoreSession> session_;
};

// The start sequence; throws whatever stopped it.
QCoro::Task<void> main();

}  // namespace morv
