// The main menu and the bottom of the screen stack: its title tells the user's role, and five cards
// open the other screens. Reads the session on every build; writes nothing.
#pragma once

#include "services/store_session.h"
#include "toolkit/icons.h"
#include "toolkit/page.h"

#include <functional>

namespace morv {

class HomePage : public toolkit::Page {
  Q_OBJECT

 public:
  explicit HomePage(StoreSession& sharedSession, QWidget* parent = nullptr);

  // "Morvane コンビニ " followed by the role suffix of `session`.
  static QString titleFor(const StoreSession& session);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* _menuCard(toolkit::Icon icon, const QString& title, const QString& subtitle,
                     std::function<void()> action);
  void build();

  const StoreSession& session_;
};

}  // namespace morv
