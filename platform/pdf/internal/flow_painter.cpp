#include "internal/flow_painter.h"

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
  // Every text is set in the theme's font alone: no glyph comes from another font.
  font.setStyleStrategy(QFont::NoFontMerging);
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

// `text` on lines that are never wrapped (only its own line breaks start new ones), stacked from 0.
Block unwrapped(const QString& text, const QFont& font, QPaintDevice& device) {
  auto block = std::make_unique<QTextLayout>(withLineBreaks(text), font, &device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  block->setTextOption(option);
  block->beginLayout();
  double y = 0.0;
  for (QTextLine line = block->createLine(); line.isValid(); line = block->createLine()) {
    line.setLineWidth(kUnbounded);
    line.setPosition(QPointF(0.0, y));
    y += line.height();
  }
  block->endLayout();
  return block;
}

// The width of the longest line of `block`.
double naturalWidth(const QTextLayout& block) {
  double widest = 0.0;
  for (int i = 0; i < block.lineCount(); ++i) {
    widest = std::max(widest, block.lineAt(i).naturalTextWidth());
  }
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

  // Each cell's text is shaped once, unwrapped, to measure it; a cell that then turns out wider
  // than its column is laid out again, wrapped. Shaping is most of the cost of a table.
  struct Cell {
    Block block;
    bool wrapped = false;
  };
  struct Row {
    std::vector<Cell> cells;
    double height = 0.0;
  };
  std::vector<double> widest(static_cast<std::size_t>(columns), 0.0);
  auto measure = [&](const QStringList& texts) {
    Row row;
    for (qsizetype c = 0; c < columns; ++c) {
      Block block = unwrapped(texts[c], font, writer_);
      const double width = naturalWidth(*block) + 2.0 * padding;
      widest[static_cast<std::size_t>(c)] = std::max(widest[static_cast<std::size_t>(c)], width);
      row.cells.push_back(Cell{std::move(block)});
    }
    return row;
  };
  Row header = measure(table.header);
  std::vector<Row> rows;
  rows.reserve(table.rows.size());
  for (const QStringList& texts : table.rows) {
    rows.push_back(measure(texts));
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

  auto fitRow = [&](Row& row, const QStringList& texts, Qt::Alignment alignment) {
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      Cell& cell = row.cells[c];
      const double inner = std::max(0.0, widths[c] - 2.0 * padding);
      // The slack keeps a cell exactly as wide as its text from wrapping by a rounding error.
      if (naturalWidth(*cell.block) > inner + kSlack) {
        cell.block =
            layOut(texts[static_cast<qsizetype>(c)], font, writer_, inner + kSlack, alignment);
        cell.wrapped = true;
      }
      row.height = std::max(row.height, heightOf(*cell.block) + 2.0 * padding);
    }
  };
  auto drawRow = [&](const Row& row, bool isHeader) {
    painter_.setBrush(Qt::NoBrush);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const Cell& cell = row.cells[c];
      const QTextLayout& block = *cell.block;
      const double inner = std::max(0.0, widths[c] - 2.0 * padding);
      const double offset = isHeader ? (row.height - 2.0 * padding - heightOf(block)) / 2.0 : 0.0;
      const QPointF origin(x[c] + padding, y_ + padding + offset);
      painter_.setPen(Qt::black);
      if (cell.wrapped) {
        block.draw(&painter_, origin);
      } else {
        // Unwrapped lines are aligned here: header cells centred, body cells at the left.
        for (int i = 0; i < block.lineCount(); ++i) {
          const QTextLine line = block.lineAt(i);
          const double indent = isHeader ? (inner - line.naturalTextWidth()) / 2.0 : 0.0;
          line.draw(&painter_, origin + QPointF(indent, 0.0));
        }
      }
      painter_.setPen(
          QPen(Qt::black, kLineWidth * scale_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      painter_.drawRect(QRectF(x[c], y_, widths[c], row.height));
    }
    y_ += row.height;
  };

  fitRow(header, table.header, Qt::AlignHCenter);
  if (rows.empty()) {
    reserve(header.height, "a table's header row");
    drawRow(header, true);
    return;
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Row& row = rows[r];
    fitRow(row, table.rows[r], Qt::AlignLeft);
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
    row.cells.clear();  // drawn: its shaped text is no longer needed
  }
}

}  // namespace morv::pdf::internal
