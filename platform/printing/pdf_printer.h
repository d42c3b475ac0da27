// Puts the pages of a PDF document (read by Qt PDF) onto a printer's pages, and sets a printer up
// for a page format. Used for both the preview and the real print, which Qt drives alike.
#pragma once

#include "printing_protocol.h"

class QPdfDocument;
class QPrinter;

namespace morv::printing {

// Sets `printer`'s paper and margins to `format`: a standard paper size when one matches, or a
// custom one of exactly that size when `forceCustomPaper` is set or none matches. Painting always
// covers the whole paper.
void applyPageFormat(QPrinter& printer, const PageFormat& format, bool forceCustomPaper);

// The paper and margins that `printer` holds now, in points.
PageFormat pageFormatOf(const QPrinter& printer);

// Whether two formats agree to within a point (printers round their paper to whole points).
bool sameFormat(const PageFormat& a, const PageFormat& b);

// Paints the pages of `document` in `printer`'s page range (all when none is set), one PDF page per
// sheet, each scaled to fit the paper and centred on it. Returns false when the printer can't be
// painted on.
bool paintDocument(QPdfDocument& document, QPrinter& printer);

}  // namespace morv::printing
