// A Material 3 indeterminate circular progress indicator: a turning arc in the primary colour.
// It animates only while visible. Accessible name "Loading". Owned by its Qt parent.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace morv::toolkit {

class ProgressSpinner : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressSpinner(QWidget* parent = nullptr);

  bool isSpinning() const { return timer_.isActive(); }
  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer timer_;
  QElapsedTimer clock_;
};

}  // namespace morv::toolkit
