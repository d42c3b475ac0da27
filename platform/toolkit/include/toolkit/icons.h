// The Material Icons glyphs that the screens use, drawn from the Material Icons font, and QIcons
// made from them. The icon font is loaded on first use (fonts.h). UI thread only.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>

#include <span>

namespace morv::toolkit {

// Values are the font's code points.
enum class Icon : char32_t {
  None = 0,
  Tune = 0xe429,
  Article = 0xef42,
  History = 0xe889,
  BarChart = 0xe26b,
  PictureAsPdf = 0xe415,
  Save = 0xe161,
  Analytics = 0xef3e,
  RestartAlt = 0xf053,
  HelpOutline = 0xe8fd,
  ArrowBack = 0xe5c4,
  ChevronRight = 0xe5cc,
  Storefront = 0xea12,
  Login = 0xea77,
  DeleteSweep = 0xe16c,
  Print = 0xe8ad,
  Description = 0xe873,
  Check = 0xe5ca,
};

// Every icon above except None, for tests and pickers.
std::span<const Icon> allIcons();

// Paints the glyph in `color`, as large as fits in `rect` and centred in it. None paints nothing.
void paintIcon(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color);

// A scalable QIcon that paints the glyph in `color`, dimmed to 38 % when disabled. None gives a
// null QIcon.
QIcon makeIcon(Icon icon, QColor color);

}  // namespace morv::toolkit
