// A Material 3 top app bar: a back arrow, shown while the page it sits on can be popped off its
// navigator (a press pops that page), the title, and action widgets at the right end.
// Owned by its Qt parent; owns its actions.
#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace morv::toolkit {

class AppBar : public QWidget {
  Q_OBJECT

 public:
  explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const;

  // Adds `action` (an IconButton, a Button, ...) at the right end, after the actions already there,
  // and takes it as a child.
  void addActionWidget(QWidget* action);
  QList<QWidget*> actionWidgets() const;

  // The back arrow, accessible name "Back".
  QToolButton* backButton() const { return back_; }
  // Whether the back arrow follows the navigator (the default); off, it never shows.
  void setAutomaticBack(bool automatic);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void updateBack();
  void goBack();

  QToolButton* back_;
  QLabel* title_;
  QHBoxLayout* actions_;
  bool automaticBack_ = true;
};

}  // namespace morv::toolkit
