// Shows snack bars: one line of text at the bottom of the application root for a while (4 s by
// default); a new one replaces the one shown. The host belongs to the application root
// (MaterialApp), lives as long as it and so survives navigation; the bar is a child widget of the
// root. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class QFrame;
class QLabel;
class QWidget;

namespace morv::toolkit {

class SnackBarHost : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDefaultDuration{4000};

  // Places its bar in `root`, which becomes this host's Qt parent.
  explicit SnackBarHost(QWidget* root);

  // The host of the application root that `widget` belongs to. Throws std::runtime_error when
  // there is none.
  static SnackBarHost* of(const QWidget* widget);

  // Shows `text` for `duration`, replacing any snack bar shown.
  void show(const QString& text, std::chrono::milliseconds duration = kDefaultDuration);
  void hide();

  bool isShowing() const;
  // The text shown; empty when no snack bar is shown.
  QString currentText() const;
  // The label of the bar; its accessible name is the text.
  QLabel* label() const { return label_; }

 Q_SIGNALS:
  void shown(const QString& text);
  void hidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QWidget* root_;
  QFrame* bar_;
  QLabel* label_;
  QTimer timer_;
};

}  // namespace morv::toolkit
