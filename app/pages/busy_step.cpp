#include "pages/busy_step.h"

#include "toolkit/snack_bar_host.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <utility>

namespace morv {

QCoro::Task<void> runBusyStep(QWidget* screen, std::function<void(bool)> setBusy,
                              std::function<QCoro::Task<BusyStepDone>()> step,
                              QString failurePrefix) {
  QPointer<QWidget> shown(screen);
  setBusy(true);
  try {
    BusyStepDone done = co_await step();
    if (shown) {
      done();
    }
  } catch (const std::exception& error) {
    if (shown) {
      toolkit::SnackBarHost::of(shown)->show(failurePrefix + QString::fromUtf8(error.what()));
    }
  }
  if (shown) {
    setBusy(false);
  }
}

}  // namespace morv
