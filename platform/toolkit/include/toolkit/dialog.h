// Modal Material 3 basic dialogs that are awaited: a headline, a supporting text and a row of
// action buttons at the end, each of which closes the dialog with its answer. Closing it any other
// way (Escape, a press on the scrim, closing the dialog, its parent going away) gives no answer.
// The dialog is a QDialog (object name "morvDialog") with 28 px corners on a scrim (the scheme's
// scrim colour at 32 %, object name "morvDialogScrim") that covers the application root of
// `parent` (else its window) and takes all pointer input; Tab stays inside the dialog. Once closed
// it deletes itself and the focus goes back where it was. Each action button's accessible name is
// its label. UI thread only.
#pragma once

#include "toolkit/button.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace morv::toolkit {

template <typename T>
struct DialogAction {
  QString label;
  T answer;
  ButtonVariant variant = ButtonVariant::Text;
};

struct DialogButton {
  QString label;
  ButtonVariant variant = ButtonVariant::Text;
};

// Shows the dialog and completes with the index of the button pressed, or nullopt when the dialog
// was closed otherwise. `parent` may be null: then the dialog is an application-modal window of
// its own, without a scrim.
QCoro::Task<std::optional<int>> showDialogChoice(QWidget* parent, QString title, QString content,
                                                 std::vector<DialogButton> buttons);

// Shows the dialog and completes with the answer of the action pressed, or nullopt.
template <typename T>
QCoro::Task<std::optional<T>> showDialog(QWidget* parent, QString title, QString content,
                                         std::vector<DialogAction<T>> actions) {
  std::vector<DialogButton> buttons;
  buttons.reserve(actions.size());
  for (const DialogAction<T>& action : actions) {
    buttons.push_back(DialogButton{action.label, action.variant});
  }
  const std::optional<int> index =
      co_await showDialogChoice(parent, std::move(title), std::move(content), std::move(buttons));
  if (!index) {
    co_return std::nullopt;
  }
  co_return actions.at(static_cast<std::size_t>(*index)).answer;
}

}  // namespace morv::toolkit
