#include "pdf/internal/flow_painter.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <string>

namespace morv::pdf::internal {
namespace {

constexpr double kCellPadding = 5.0;  // points, each side of a cell
constexpr double kLineWidth = 1.0;    // points, the heading's rule and every table line
// Rounding slack in device units, so that a block exactly as tall as the space left still fits.
constexpr double kSlack = 0.01;
// A line width that no text reaches, for measuring lines unwrapped.
constexpr double kUnbounded = 1e9;

using Block = std::unique_ptr<QTextLayout>;

QFont regularFont(const Theme& theme, double size) {
  QFont font(theme.regular.family());
  font.setPointSizeF(size);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  // Unhinted outlines keep the measured widths those of the printed glyphs.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QString withLineBreaks(QString text) {
  return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// `text` broken into lines of at most `width` (words first, then anywhere), lines stacked from 0.
Block layOut(const QString& text, const QFont& font, QPaintDevice& device, double width,
             Qt::Alignment alignment) {
  auto block = std::make_unique<QTextLayout>(withLineBreaks(text), font, &device);
  QTextOption option(alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  block->setTextOption(option);
  block->beginLayout();
  double y = 0.0;
  for (QTextLine line = block->createLine(); line.isValid(); line = block->createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0.0, y));
    y += line.height();
  }
  block->endLayout();
  return block;
}

double heightOf(const QTextLayout& block) {
  if (block.lineCount() == 0) {
    return 0.0;
  }
  const QTextLine last = block.lineAt(block.lineCount() - 1);
  return last.y() + last.height();
}

// The width of the longest line of `text` when nothing is wrapped.
double naturalWidth(const QString& text, const QFont& font, QPaintDevice& device) {
  QTextLayout block(withLineBreaks(text), font, &device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  block.setTextOption(option);
  block.beginLayout();
  double widest = 0.0;
  for (QTextLine line = block.createLine(); line.isValid(); line = block.createLine()) {
    line.setLineWidth(kUnbounded);
    widest = std::max(widest, line.naturalTextWidth());
  }
  block.endLayout();
  return widest;
}

}  // namespace

FlowPainter::FlowPainter(QPdfWriter& writer, QPainter& painter, const Theme& theme,
                         const PageFormat& format)
    : writer_(writer),
      painter_(painter),
      theme_(theme),
      scale_(writer.resolution() / 72.0),
      left_(format.marginLeft * scale_),
      top_(format.marginTop * scale_),
      bottom_((format.height - format.marginBottom) * scale_),
      width_(format.contentWidth() * scale_),
      y_(top_) {
  if (format.contentWidth() <= 0.0 || format.contentHeight() <= 0.0) {
    throw PdfError("the page format leaves no room for content");
  }
}

void FlowPainter::paint(const Element& element) {
  std::visit(
      [this](const auto& item) {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, Heading>) {
          paintHeading(item);
        } else if constexpr (std::is_same_v<Item, Text>) {
          paintText(item);
        } else if constexpr (std::is_same_v<Item, Gap>) {
          paintGap(item);
        } else {
          paintTable(item);
        }
      },
      element);
}

void FlowPainter::requireRoom(double height, const char* what) const {
  if (height > bottom_ - top_ + kSlack) {
    throw PdfError(std::string(what) + " is taller than the content area of a page");
  }
}

bool FlowPainter::fits(double height) const {
  return y_ + height <= bottom_ + kSlack;
}

void FlowPainter::reserve(double height, const char* what) {
  requireRoom(height, what);
  if (!fits(height)) {
    newPage();
  }
}

void FlowPainter::newPage() {
  if (!writer_.newPage()) {
    throw PdfError("the PDF writer could not start a new page");
  }
  y_ = top_;
}

void FlowPainter::paintHeading(const Heading& heading) {
  const Block block =
      layOut(heading.text, regularFont(theme_, theme_.headingSize), writer_, width_, Qt::AlignLeft);
  const double textHeight = heightOf(*block);
  const double ruleGap = mm(1.0) * scale_;
  const double rule = kLineWidth * scale_;
  reserve(textHeight + ruleGap + rule, "a heading");
  painter_.setPen(Qt::black);
  block->draw(&painter_, QPointF(left_, y_));
  y_ += textHeight + ruleGap;
  painter_.fillRect(QRectF(left_, y_, width_, rule), Qt::black);
  y_ += rule + mm(5.0) * scale_;
}

void FlowPainter::paintText(const Text& text) {
  const Block block = layOut(text.text, regularFont(theme_, text.size.value_or(theme_.fontSize)),
                             writer_, width_, Qt::AlignLeft);
  painter_.setPen(Qt::black);
  // Line by line, so that a long paragraph goes on at the top of the next page.
  for (int i = 0; i < block->lineCount(); ++i) {
    const QTextLine line = block->lineAt(i);
    reserve(line.height(), "a line of text");
    line.draw(&painter_, QPointF(left_, y_ - line.y()));
    y_ += line.height();
  }
}

void FlowPainter::paintGap(const Gap& gap) {
  // Past the bottom, the next element's reserve() starts a new page and the rest is dropped.
  y_ += std::max(0.0, gap.height) * scale_;
}

void FlowPainter::paintTable(const Table& table) {
  const qsizetype columns = table.header.size();
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    if (table.rows[r].size() != columns) {
      throw PdfError("table row " + std::to_string(r + 1) + " has " +
                     std::to_string(table.rows[r].size()) + " cells where the header has " +
                     std::to_string(columns));
    }
  }
  if (columns == 0) {
    return;
  }
  const QFont font = regularFont(theme_, theme_.fontSize);
  const double padding = kCellPadding * scale_;

  std::vector<double> widest(static_cast<std::size_t>(columns), 0.0);
  auto measure = [&](const QStringList& cells) {
    for (qsizetype c = 0; c < columns; ++c) {
      const double width = naturalWidth(cells[c], font, writer_) + 2.0 * padding;
      widest[static_cast<std::size_t>(c)] = std::max(widest[static_cast<std::size_t>(c)], width);
    }
  };
  measure(table.header);
  for (const QStringList& row : table.rows) {
    measure(row);
  }
  double total = 0.0;
  for (double width : widest) {
    total += width;
  }
  std::vector<double> x;
  std::vector<double> widths;
  double edge = left_;
  for (double width : widest) {
    x.push_back(edge);
    widths.push_back(width_ * width / total);
    edge += widths.back();
  }

  struct Row {
    std::vector<Block> cells;
    double height = 0.0;
  };
  auto layOutRow = [&](const QStringList& cells, Qt::Alignment alignment) {
    Row row;
    for (qsizetype c = 0; c < columns; ++c) {
      // The slack keeps a cell exactly as wide as its text from wrapping by a rounding error.
      const double inner = std::max(0.0, widths[static_cast<std::size_t>(c)] - 2.0 * padding);
      row.cells.push_back(layOut(cells[c], font, writer_, inner + kSlack, alignment));
      row.height = std::max(row.height, heightOf(*row.cells.back()) + 2.0 * padding);
    }
    return row;
  };
  auto drawRow = [&](const Row& row, bool isHeader) {
    painter_.setBrush(Qt::NoBrush);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const QTextLayout& cell = *row.cells[c];
      const double offset = isHeader ? (row.height - 2.0 * padding - heightOf(cell)) / 2.0 : 0.0;
      painter_.setPen(Qt::black);
      cell.draw(&painter_, QPointF(x[c] + padding, y_ + padding + offset));
      painter_.setPen(
          QPen(Qt::black, kLineWidth * scale_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      painter_.drawRect(QRectF(x[c], y_, widths[c], row.height));
    }
    y_ += row.height;
  };

  const Row header = layOutRow(table.header, Qt::AlignHCenter);
  if (table.rows.empty()) {
    reserve(header.height, "a table's header row");
    drawRow(header, true);
    return;
  }
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const Row row = layOutRow(table.rows[r], Qt::AlignLeft);
    if (r == 0) {
      // The header never stands alone at the foot of a page.
      reserve(header.height + row.height, "a table row with its header");
      drawRow(header, true);
    } else if (!fits(row.height)) {
      requireRoom(header.height + row.height, "a table row with its header");
      newPage();
      drawRow(header, true);
    }
    drawRow(row, false);
  }
}

}  // namespace morv::pdf::internal
