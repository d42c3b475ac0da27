// A TrueType font made from its file's bytes, for the documents of this builder.
//
// Making a Font registers the bytes with Qt's font database for this process; the registration is
// shared by every copy of the Font and is removed when the last copy goes, so a document build
// leaves no font behind. Any thread (Qt's font database is thread-safe), while a Qt GUI
// application exists.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace morv::pdf {

// A document that can't be built: a font that won't load, content that can't be laid out, a
// writer that fails.
class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Font {
 public:
  // Registers the font in `bytes` (a .ttf file). Qt reads from them, without a copy of its own,
  // for as long as the Font or a copy of it exists: bytes made with QByteArray::fromRawData must
  // outlive it. Throws PdfError when Qt can't read a font from them.
  static Font fromTrueType(const QByteArray& bytes);

  // The family name under which Qt knows the font.
  const QString& family() const;

 private:
  class Registration;
  explicit Font(std::shared_ptr<const Registration> registration);

  std::shared_ptr<const Registration> registration_;
};

}  // namespace morv::pdf
