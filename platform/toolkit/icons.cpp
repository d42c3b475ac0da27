#include "toolkit/icons.h"

#include "toolkit/fonts.h"

#include <QGlyphRun>
#include <QIconEngine>
#include <QPixmap>
#include <QRawFont>

#include <algorithm>
#include <array>

namespace morv::toolkit {
namespace {

constexpr std::array kAllIcons{
    Icon::Tune,         Icon::Article,    Icon::History,    Icon::BarChart,    Icon::PictureAsPdf,
    Icon::Save,         Icon::Analytics,  Icon::RestartAlt, Icon::HelpOutline, Icon::ArrowBack,
    Icon::ChevronRight, Icon::Storefront, Icon::Login,      Icon::DeleteSweep, Icon::Print,
    Icon::Description,  Icon::Check,
};

// Paints the glyph at whatever size the style asks for, so icons stay sharp at any scale.
class GlyphIconEngine final : public QIconEngine {
 public:
  GlyphIconEngine(Icon icon, QColor color) : icon_(icon), color_(color) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QColor color = color_;
    if (mode == QIcon::Disabled) {
      color.setAlphaF(color.alphaF() * 0.38f);
    }
    paintIcon(*painter, rect, icon_, color);
  }

  // The base class paints into an uncleared pixmap.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new GlyphIconEngine(icon_, color_); }

 private:
  Icon icon_;
  QColor color_;
};

}  // namespace

std::span<const Icon> allIcons() {
  return kAllIcons;
}

void paintIcon(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color) {
  if (icon == Icon::None) {
    return;
  }
  const QRawFont font = Fonts::iconFont(std::max(1.0, std::min(rect.width(), rect.height())));
  const char32_t codePoint = static_cast<char32_t>(icon);
  const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
  const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
  if (glyphs.isEmpty() || advances.isEmpty()) {
    return;
  }
  // Centred as one line of text would be: the advance across, ascent plus descent down.
  const qreal left = rect.left() + (rect.width() - advances.front().x()) / 2;
  const qreal baseline =
      rect.top() + (rect.height() - (font.ascent() + font.descent())) / 2 + font.ascent();
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes(glyphs);
  run.setPositions({QPointF(left, baseline)});
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(color);
  painter.drawGlyphRun(QPointF(0, 0), run);
  painter.restore();
}

QIcon makeIcon(Icon icon, QColor color) {
  if (icon == Icon::None) {
    return {};
  }
  // QIcon takes ownership of the engine.
  return QIcon(new GlyphIconEngine(icon, color));
}

}  // namespace morv::toolkit
