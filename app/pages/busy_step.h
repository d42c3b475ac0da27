// The shape that a screen's long step shares: the screen goes busy, the step runs, and the
// screen stops being busy; a failure is said in the snack bar with its message. All but the step
// itself happens only while the screen is still shown. UI thread only.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace morv {

// What a step does with the screen once it has succeeded; it runs only while the screen is still
// shown, so it may touch the screen and its state.
using BusyStepDone = std::function<void()>;

// Calls `setBusy(true)`, then waits for `step`, which must touch nothing of `screen` after a wait
// (the screen may be gone by then) and hands back what to do once it has succeeded. While the
// screen is still shown, that is then done, or, when the step threw a std::exception, the snack
// bar shows `failurePrefix` followed by the exception's message; and `setBusy(false)` is called
// last. Other exceptions go on to the caller, with the screen left busy.
QCoro::Task<void> runBusyStep(QWidget* screen, std::function<void(bool)> setBusy,
                              std::function<QCoro::Task<BusyStepDone>()> step,
                              QString failurePrefix);

}  // namespace morv
