#include "pdf/font.h"

#include <QFontDatabase>
#include <QStringList>

#include <utility>

namespace morv::pdf {

class Font::Registration {
 public:
  Registration(int id, QString family) : id_(id), family_(std::move(family)) {}
  ~Registration() { QFontDatabase::removeApplicationFont(id_); }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  const QString& family() const { return family_; }

 private:
  int id_;
  QString family_;
};

Font::Font(std::shared_ptr<const Registration> registration)
    : registration_(std::move(registration)) {}

Font Font::fromTrueType(const QByteArray& bytes) {
  if (bytes.isEmpty()) {
    throw PdfError("the font data is empty");
  }
  const int id = QFontDatabase::addApplicationFontFromData(bytes);
  if (id < 0) {
    throw PdfError("the font data is not a font that can be loaded");
  }
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    QFontDatabase::removeApplicationFont(id);
    throw PdfError("the font data names no font family");
  }
  return Font(std::make_shared<const Registration>(id, families.front()));
}

const QString& Font::family() const {
  return registration_->family();
}

}  // namespace morv::pdf
