// Lays the elements of one flow out on the pages of a PDF writer and paints them, starting at the
// top of the writer's current page. Works in the writer's device units; all sizes given in points
// are converted here.
#pragma once

#include "pdf/document.h"

class QPainter;
class QPdfWriter;

namespace morv::pdf::internal {

class FlowPainter {
 public:
  // `writer`, `painter` (active on `writer`) and `theme` must outlive the FlowPainter.
  FlowPainter(QPdfWriter& writer, QPainter& painter, const Theme& theme, const PageFormat& format);

  // Paints `element` below the ones before it, on new pages as needed. Throws PdfError as
  // Document::save describes.
  void paint(const Element& element);

 private:
  void paintHeading(const Heading& heading);
  void paintText(const Text& text);
  void paintGap(const Gap& gap);
  void paintTable(const Table& table);

  // Throws PdfError when `height` is more than a page's content area holds.
  void requireRoom(double height, const char* what) const;
  bool fits(double height) const;
  // Starts a new page unless `height` still fits below the cursor; throws when it can't fit on
  // any page.
  void reserve(double height, const char* what);
  void newPage();

  QPdfWriter& writer_;
  QPainter& painter_;
  const Theme& theme_;
  double scale_;  // device units per point
  double left_;
  double top_;
  double bottom_;
  double width_;
  double y_;
};

}  // namespace morv::pdf::internal
