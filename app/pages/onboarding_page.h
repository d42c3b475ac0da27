// The store setup: the first screen on a machine that belongs to no store. A manager registers a
// new store, or a crew member joins one with its code; either way the session is saved and the
// home screen replaces the whole stack.
//
// The three texts live in the state, so they survive switching between the two forms. An
// operation that ends after the screen was discarded touches nothing of it.
#pragma once

#include "services/store_session.h"
#include "toolkit/page.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace morv {

// The alphabet of store codes: capitals without I and O, then the digits 2 to 9.
inline constexpr const char* storeCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// "MRV-" followed by four characters drawn from the secure random source.
QString _generateStoreCode();

class OnboardingPage : public toolkit::Page {
  Q_OBJECT

 public:
  explicit OnboardingPage(StoreSession& sharedSession, QWidget* parent = nullptr);
  ~OnboardingPage() override;

  StoreSession& session;

 private:
  class OnboardingPageState;
  std::unique_ptr<OnboardingPageState> state_;
};

}  // namespace morv
