#include "pdf/document.h"

#include "internal/flow_painter.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <utility>

namespace morv::pdf {
namespace {

// Fine enough that placing glyphs and lines on device units loses nothing visible.
constexpr int kResolution = 1200;

// The whole page is the writer's paint area: our own flow keeps the margins.
void usePage(QPdfWriter& writer, const PageFormat& format) {
  const QPageLayout layout(QPageSize(QSizeF(format.width, format.height), QPageSize::Point),
                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  if (!writer.setPageLayout(layout)) {
    throw PdfError("the PDF writer does not take the page format");
  }
}

}  // namespace

PageFormat PageFormat::a4() {
  return PageFormat{mm(210.0), mm(297.0), mm(20.0), mm(20.0), mm(20.0), mm(20.0)};
}

Theme Theme::withFont(const Font& font) {
  return Theme{font, font, font, font};
}

Document::Document(Theme theme) : theme_(std::move(theme)) {}

void Document::addMultiPage(PageFormat format, std::vector<Element> elements) {
  flows_.push_back(Flow{format, std::move(elements)});
}

QByteArray Document::save() const {
  if (flows_.empty()) {
    throw PdfError("the document has no pages");
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    writer.setTitle(QString());
    writer.setCreator(QString());
    usePage(writer, flows_.front().format);
    QPainter painter;
    if (!painter.begin(&writer)) {
      throw PdfError("the PDF writer could not start the document");
    }
    for (std::size_t i = 0; i < flows_.size(); ++i) {
      const Flow& flow = flows_[i];
      if (i > 0) {
        usePage(writer, flow.format);
        if (!writer.newPage()) {
          throw PdfError("the PDF writer could not start a new page");
        }
      }
      internal::FlowPainter painted(writer, painter, theme_, flow.format);
      for (const Element& element : flow.elements) {
        painted.paint(element);
      }
    }
    if (!painter.end()) {
      throw PdfError("the PDF writer could not finish the document");
    }
  }
  buffer.close();
  return bytes;
}

}  // namespace morv::pdf
