// A Material 3 outlined text field on QLineEdit: one line of plain text inside an outline, with a
// label that rests inside the field while it is empty and unfocused and floats onto the outline
// otherwise, and a hint (the placeholder) shown while the label floats over an empty field.
// Owned by its Qt parent.
#pragma once

#include <QLineEdit>

namespace morv::toolkit {

class TextField : public QLineEdit {
  Q_OBJECT

 public:
  // `label` is also the accessible name; `hint` is the placeholder text while the label floats.
  explicit TextField(const QString& label, const QString& hint = {}, QWidget* parent = nullptr);

  QString label() const { return label_; }
  QString hint() const { return hint_; }
  // Whether the label stands on the outline (the field has focus or text).
  bool isLabelFloating() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void updateLabelState();

  QString label_;
  QString hint_;
};

}  // namespace morv::toolkit
