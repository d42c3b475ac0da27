#include "toolkit/dialog.h"

#include "toolkit/material_app.h"
#include "toolkit/theme.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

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

constexpr int kMinWidth = 280;
constexpr int kMaxWidth = 560;
// The least room between the dialog and the edges of the window.
constexpr int kWindowMargin = 24;
constexpr qreal kCornerRadius = 28.0;
constexpr double kScrimOpacity = 0.32;

// The dialog's container, as a child of the scrim rather than a window of its own, so that it is
// drawn with rounded corners over the dimmed window on every platform. Like a window, it keeps
// Tab and Shift+Tab among its own controls.
class DialogSurface final : public QDialog {
 public:
  explicit DialogSurface(QWidget* parent) : QDialog(parent) {
    if (parent != nullptr) {
      setWindowFlags(Qt::Widget);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(Theme::current().surfaceContainerHigh));
    if (isWindow()) {
      p.drawRect(rect());
    } else {
      p.drawRoundedRect(rect(), kCornerRadius, kCornerRadius);
    }
  }

  bool focusNextPrevChild(bool next) override {
    if (isWindow()) {
      return QDialog::focusNextPrevChild(next);
    }
    QWidget* start = QApplication::focusWidget();
    if (start == nullptr || (start != this && !isAncestorOf(start))) {
      start = this;
    }
    QWidget* candidate = start;
    do {
      candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
      if (candidate != this && isAncestorOf(candidate) && candidate->isVisibleTo(this) &&
          candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus) != 0) {
        candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
      }
    } while (candidate != start);
    return false;
  }
};

// Covers the whole window of the dialog's parent with the scheme's scrim colour, takes every
// pointer input aimed at what lies below, and holds the dialog at its centre. A press on the scrim
// outside the dialog dismisses it without an answer.
class Scrim final : public QWidget {
 public:
  explicit Scrim(QWidget* host) : QWidget(host) {
    setObjectName(QStringLiteral("morvDialogScrim"));
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
  }

  void setDialog(QDialog* dialog) {
    dialog_ = dialog;
    placeDialog();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
    }
    return false;
  }

  void resizeEvent(QResizeEvent*) override { placeDialog(); }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), withOpacity(Theme::current().scrim, kScrimOpacity));
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (dialog_ && event->button() == Qt::LeftButton &&
        !dialog_->geometry().contains(event->position().toPoint())) {
      dialog_->reject();
    }
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { event->accept(); }

 private:
  void placeDialog() {
    if (!dialog_) {
      return;
    }
    const int room = std::max(kMinWidth, width() - 2 * kWindowMargin);
    const int w = std::clamp(dialog_->sizeHint().width(), kMinWidth, std::min(kMaxWidth, room));
    const int h =
        dialog_->hasHeightForWidth() ? dialog_->heightForWidth(w) : dialog_->sizeHint().height();
    dialog_->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
  }

  QPointer<QDialog> dialog_;
};

// The widget whose window the dialog dims: the application root, else the top-level window.
QWidget* hostFor(QWidget* parent) {
  if (parent == nullptr) {
    return nullptr;
  }
  if (MaterialApp* app = MaterialApp::maybeOf(parent)) {
    return app;
  }
  return parent->window();
}

QDialog* buildDialog(QWidget* host, const QString& title, const QString& content,
                     const std::vector<DialogButton>& buttons) {
  Scrim* scrim = host != nullptr ? new Scrim(host) : nullptr;
  auto* dialog = new DialogSurface(scrim);
  dialog->setObjectName(QStringLiteral("morvDialog"));
  dialog->setProperty("morvDialog", true);
  dialog->setWindowTitle(title);
  dialog->setAccessibleName(title);
  if (scrim == nullptr) {
    dialog->setWindowModality(Qt::ApplicationModal);
  }
  dialog->setMinimumWidth(kMinWidth);
  dialog->setMaximumWidth(kMaxWidth);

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
  column->addSpacing(8);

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
  if (scrim != nullptr) {
    scrim->setDialog(dialog);
  }
  return dialog;
}

}  // namespace

QCoro::Task<std::optional<int>> showDialogChoice(QWidget* parent, QString title, QString content,
                                                 std::vector<DialogButton> buttons) {
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  QPointer<QDialog> dialog = buildDialog(hostFor(parent), title, content, buttons);
  // The scrim when there is one, else the dialog's own window.
  QPointer<QWidget> layer = dialog->isWindow() ? dialog.data() : dialog->parentWidget();
  DialogOutcome outcome(dialog);
  layer->show();
  layer->raise();
  dialog->show();
  // Focus on the dialog, not its first button, so that Escape reaches it and the first Tab goes
  // to its first button.
  dialog->setFocus(Qt::OtherFocusReason);
  const int result = co_await qCoro(&outcome, &DialogOutcome::ended);
  if (layer) {
    layer->hide();
    layer->deleteLater();
  }
  if (focusBefore && focusBefore->isVisible()) {
    focusBefore->setFocus(Qt::OtherFocusReason);
  }
  if (result < kFirstButtonResult ||
      result >= kFirstButtonResult + static_cast<int>(buttons.size())) {
    co_return std::nullopt;
  }
  co_return result - kFirstButtonResult;
}

}  // namespace morv::toolkit

#include "dialog.moc"
