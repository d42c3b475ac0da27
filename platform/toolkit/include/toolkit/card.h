// A Material 3 card: a QFrame with rounded corners (12 px) that holds its content in a vertical
// layout; elevated cards cast a soft shadow, flat cards none. Owned by its Qt parent.
#pragma once

#include <QFrame>
#include <QVBoxLayout>

namespace morv::toolkit {

class Card : public QFrame {
  Q_OBJECT

 public:
  enum class Variant { Elevated, Flat };

  explicit Card(Variant variant = Variant::Elevated, QWidget* parent = nullptr);

  Variant variant() const { return variant_; }
  // The layout that holds the card's content; no margins of its own.
  QVBoxLayout* contentLayout() const { return layout_; }

 private:
  Variant variant_;
  QVBoxLayout* layout_;
};

}  // namespace morv::toolkit
