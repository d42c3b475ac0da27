#include "toolkit/dialog.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace morv::toolkit {
namespace {

// Carries the dialog's end to the awaiting coroutine, also when the dialog is destroyed without
// finishing, so that the coroutine always resumes.
class DialogOutcome final : public QObject {
  Q_OBJECT

 public:
  explicit DialogOutcome(QDialog* dialog) {
    connect(dialog, &QDialog::finished, this, &DialogOutcome::ended);
    connect(dialog, &QObject::destroyed, this, [this] { Q_EMIT ended(QDialog::Rejected); });
  }

 Q_SIGNALS:
  void ended(int result);
};

// Result codes: 0 is "no answer" (QDialog::Rejected); button i closes with i + 1.
constexpr int kFirstButtonResult = 1;

QDialog* buildDialog(QWidget* parent, const QString& title, const QString& content,
                     const std::vector<DialogButton>& buttons) {
  auto* dialog = new QDialog(parent != nullptr ? parent->window() : nullptr);
  dialog->setObjectName(QStringLiteral("morvDialog"));
  dialog->setProperty("morvDialog", true);
  dialog->setWindowTitle(title);
  dialog->setAccessibleName(title);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setMinimumWidth(280);
  dialog->setMaximumWidth(560);

  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  auto* titleLabel = new QLabel(title, dialog);
  titleLabel->setObjectName(QStringLiteral("morvDialogTitle"));
  titleLabel->setTextFormat(Qt::PlainText);
  titleLabel->setWordWrap(true);
  column->addWidget(titleLabel);
  auto* contentLabel = new QLabel(content, dialog);
  contentLabel->setObjectName(QStringLiteral("morvDialogContent"));
  contentLabel->setTextFormat(Qt::PlainText);
  contentLabel->setWordWrap(true);
  column->addWidget(contentLabel);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto* button = new Button(buttons[i].variant, buttons[i].label, Icon::None, dialog);
    button->setAutoDefault(false);
    const int result = kFirstButtonResult + static_cast<int>(i);
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [dialog, result] { dialog->done(result); });
    row->addWidget(button);
  }
  column->addLayout(row);
  return dialog;
}

}  // namespace

QCoro::Task<std::optional<int>> showDialogChoice(QWidget* parent, QString title, QString content,
                                                 std::vector<DialogButton> buttons) {
  QPointer<QDialog> dialog = buildDialog(parent, title, content, buttons);
  DialogOutcome outcome(dialog);
  dialog->show();
  // Focus on the dialog, not its first button, so no focus ring shows until the keyboard moves.
  dialog->setFocus(Qt::OtherFocusReason);
  const int result = co_await qCoro(&outcome, &DialogOutcome::ended);
  if (dialog) {
    dialog->hide();
    dialog->deleteLater();
  }
  if (result < kFirstButtonResult ||
      result >= kFirstButtonResult + static_cast<int>(buttons.size())) {
    co_return std::nullopt;
  }
  co_return result - kFirstButtonResult;
}

}  // namespace morv::toolkit

#include "dialog.moc"
