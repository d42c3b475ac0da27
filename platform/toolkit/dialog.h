// Modal Material 3 dialogs that are awaited: a title, a content text and a row of action buttons,
// each of which closes the dialog with its answer. Closing it any other way (Escape, the window's
// close button, the dialog's parent going away) gives no answer. The dialog is an application-
// modal QDialog (object name "morvDialog") over the window of `parent`; it deletes itself once
// closed. Each action button's accessible name is its label. UI thread only.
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
// was closed otherwise. `parent` may be null (a dialog of its own).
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
