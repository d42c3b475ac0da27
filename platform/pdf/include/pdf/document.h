// A small PDF document builder over QPdfWriter and QPainter: a theme with one font per style, and
// multi-page flows of headings, texts, vertical gaps and text tables that are laid out top to
// bottom and carried on to as many pages as they need.
//
// Lengths are PDF points (1/72 inch). A Document is a value: elements are kept until save(), which
// lays everything out and writes the file. One thread at a time, any thread: a worker may lay out
// a long document while the UI thread goes on (Qt paints PDF and shapes text off the GUI thread).
#pragma once

#include "pdf/font.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace morv::pdf {

// Millimetres in points.
constexpr double mm(double millimetres) {
  return millimetres * 72.0 / 25.4;
}

// A page size with the margins that bound its content area.
struct PageFormat {
  double width;
  double height;
  double marginLeft;
  double marginTop;
  double marginRight;
  double marginBottom;

  // A4 portrait (210 x 297 mm) with 20 mm on each side: the default page.
  static PageFormat a4();

  double contentWidth() const { return width - marginLeft - marginRight; }
  double contentHeight() const { return height - marginTop - marginBottom; }

  friend bool operator==(const PageFormat&, const PageFormat&) = default;
};

// The fonts of the four styles and the default text sizes. Every element of this builder is set
// in the regular style.
struct Theme {
  Font regular;
  Font bold;
  Font italic;
  Font boldItalic;
  double fontSize = 12.0;
  double headingSize = 22.0;

  // A theme with `font` in all four styles.
  static Theme withFont(const Font& font);
};

// A level-0 heading: the text at the theme's heading size, then 1 mm below it a 1 pt black rule
// across the content width, then 5 mm of space.
struct Heading {
  QString text;
};

// A paragraph, wrapped to the content width; `size` defaults to the theme's font size.
struct Text {
  QString text;
  std::optional<double> size = std::nullopt;
};

// Empty vertical space. Space that runs past the bottom of a page is dropped there.
struct Gap {
  double height;
};

// A table of texts across the content width: each column as wide as its share of the widest cells
// (with their 5 pt inner margins), 1 pt solid black lines everywhere, header cells centred, body
// cells at the top left. Every row must have as many cells as the header. When the table runs on to
// a new page its header row is drawn again at the top.
struct Table {
  QStringList header;
  std::vector<QStringList> rows;
};

using Element = std::variant<Heading, Text, Gap, Table>;

class Document {
 public:
  explicit Document(Theme theme);

  // Adds a flow that starts on a new page of `format` and goes on over as many pages as
  // `elements` need.
  void addMultiPage(PageFormat format, std::vector<Element> elements);

  // Lays out every flow and returns the PDF file. The file carries no title or author. Throws
  // PdfError when there is nothing to write, when a table row, a heading or a line of text is
  // taller than a page's content area, when a table row has the wrong number of cells, or when
  // the writer fails.
  QByteArray save() const;

 private:
  struct Flow {
    PageFormat format;
    std::vector<Element> elements;
  };

  Theme theme_;
  std::vector<Flow> flows_;
};

}  // namespace morv::pdf
