#include "pdf_printer.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace morv::printing {
namespace {

// Pages are drawn as images: fine enough for print, small enough to keep an A4 page near 35 MB.
constexpr double kMaxRenderDpi = 300.0;

// Qt PDF leaves the paper transparent; printers want it opaque white.
QImage onWhite(const QImage& page) {
  QImage opaque(page.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  QPainter(&opaque).drawImage(0, 0, page);
  return opaque;
}

}  // namespace

void applyPageFormat(QPrinter& printer, const PageFormat& format, bool forceCustomPaper) {
  const bool landscape = format.width > format.height;
  const QSizeF portrait(std::min(format.width, format.height),
                        std::max(format.width, format.height));
  const QPageSize size =
      forceCustomPaper
          ? QPageSize(portrait, QPageSize::Point, QStringLiteral("Custom"), QPageSize::ExactMatch)
          : QPageSize(portrait, QPageSize::Point);
  const QPageLayout::Orientation orientation =
      landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  const QMarginsF margins(format.marginLeft, format.marginTop, format.marginRight,
                          format.marginBottom);
  printer.setFullPage(true);
  if (!printer.setPageLayout(QPageLayout(size, orientation, margins, QPageLayout::Point))) {
    // Margins below the printer's minimum: keep the paper, let the printer keep its margins.
    printer.setPageSize(size);
    printer.setPageOrientation(orientation);
  }
}

PageFormat pageFormatOf(const QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  const QRectF paper = layout.fullRectPoints();
  const QMarginsF margins = layout.margins(QPageLayout::Point);
  return PageFormat{paper.width(), paper.height(),  margins.left(),
                    margins.top(), margins.right(), margins.bottom()};
}

bool sameFormat(const PageFormat& a, const PageFormat& b) {
  auto near = [](double x, double y) { return std::abs(x - y) < 1.0; };
  return near(a.width, b.width) && near(a.height, b.height) && near(a.marginLeft, b.marginLeft) &&
         near(a.marginTop, b.marginTop) && near(a.marginRight, b.marginRight) &&
         near(a.marginBottom, b.marginBottom);
}

bool paintDocument(QPdfDocument& document, QPrinter& printer) {
  const int count = document.pageCount();
  int first = 0;
  int last = count - 1;
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = printer.fromPage() - 1;
    if (printer.toPage() > 0) {
      last = std::min(last, printer.toPage() - 1);
    }
  }
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) {
    return false;
  }
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const double maxScale = std::min(static_cast<double>(printer.resolution()), kMaxRenderDpi) / 72.0;
  for (int page = first; page <= last; ++page) {
    if (page > first && !printer.newPage()) {
      return false;
    }
    const QSizeF points = document.pagePointSize(page);
    if (points.isEmpty()) {
      continue;
    }
    const double scale = std::min(paper.width() / points.width(), paper.height() / points.height());
    const QSizeF target = points * scale;
    const QRectF where(
        QPointF((paper.width() - target.width()) / 2.0, (paper.height() - target.height()) / 2.0),
        target);
    const QSize pixels = (points * std::min(scale, maxScale)).toSize();
    painter.drawImage(where, onWhite(document.render(page, pixels)));
  }
  return painter.end();
}

}  // namespace morv::printing
