// A Material 3 list tile on QAbstractButton: a leading icon in a circular badge, a title, a
// subtitle below it (no line at all when there is none), and at the end a chevron or a short text.
// Emits clicked() on a click, Space or Enter; a tile made non-interactive takes no input and no
// focus. Owned by its Qt parent; owns its child labels.
#pragma once

#include "toolkit/icons.h"

#include <QAbstractButton>

class QLabel;
class QLayout;

namespace morv::toolkit {

class ListTile : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ListTile(QWidget* parent = nullptr);

  // The title is also the accessible name, the subtitle the accessible description.
  void setTitle(const QString& title);
  QString title() const { return text(); }
  // An empty subtitle hides the subtitle line.
  void setSubtitle(const QString& subtitle);
  QString subtitle() const;
  bool hasSubtitle() const;

  // Icon::None hides the badge.
  void setLeadingIcon(Icon icon);
  Icon leadingIcon() const { return leading_; }

  // A chevron at the end; replaces any trailing text.
  void setTrailingChevron(bool shown);
  bool hasTrailingChevron() const;
  // A text at the end; replaces the chevron. Empty hides it.
  void setTrailingText(const QString& text);
  QString trailingText() const;

  void setInteractive(bool interactive);
  bool isInteractive() const { return interactive_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QWidget* badge_;
  QLabel* titleLabel_;
  QLabel* subtitleLabel_;
  QLayout* textColumn_;
  QLabel* trailingLabel_;
  Icon leading_ = Icon::None;
  bool trailingIsChevron_ = false;
  bool interactive_ = true;
  bool hovered_ = false;
};

}  // namespace morv::toolkit
