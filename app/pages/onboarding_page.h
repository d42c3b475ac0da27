// The store setup: the first screen on a machine that belongs to no store. A manager registers a
// new store, or a crew member joins one with its code; either way the session is saved and the
// home screen replaces the whole stack. A new store gets a code that no store had when it was
// registered.
//
// The three texts live in the state, so they survive switching between the two forms. An
// operation that ends after the screen was discarded touches nothing of it.
#pragma once

#include "services/store_session.h"
#include "toolkit/page.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace morv {

// The alphabet of store codes: capitals without I and O, then the digits 2 to 9.
inline constexpr const char* storeCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// "MRV-" followed by four characters drawn from the secure random source.
QString _generateStoreCode();

// How many codes a registration draws, each looked up as joining does, before it gives up because
// every one was taken.
inline constexpr int kStoreCodeDraws = 5;

// Registration draws its codes from `source` instead of _generateStoreCode, until it is reset with
// an empty function. For tests, which need to know the codes drawn.
void setStoreCodeSourceForTesting(std::function<QString()> source);

class OnboardingPage : public toolkit::Page {
  Q_OBJECT

 public:
  explicit OnboardingPage(StoreSession& sharedSession, QWidget* parent = nullptr);
  ~OnboardingPage() override;

 private:
  StoreSession& session_;
  class OnboardingPageState;
  std::unique_ptr<OnboardingPageState> state_;
};

}  // namespace morv
