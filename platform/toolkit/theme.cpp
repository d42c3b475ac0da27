#include "toolkit/theme.h"

#include "toolkit/focus_ring.h"
#include "toolkit/fonts.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <optional>

namespace morv::toolkit {
namespace {

// The toolkit's own default seed, used only until an application applies its scheme.
constexpr QRgb kDefaultSeed = 0xFF6750A4;

ColorScheme& currentScheme() {
  static ColorScheme scheme = ColorScheme::fromSeed(kDefaultSeed);
  return scheme;
}

QString css(QRgb rgb) {
  return QColor::fromRgb(rgb).name(QColor::HexRgb);
}

QString css(QRgb rgb, double opacity) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(qRed(rgb))
      .arg(qGreen(rgb))
      .arg(qBlue(rgb))
      .arg(static_cast<int>(opacity * 255.0 + 0.5));
}

// `over` laid on `base` at `opacity`: the opaque colour of a Material state layer.
QString layered(QRgb base, QRgb over, double opacity) {
  auto mix = [&](int b, int o) { return static_cast<int>(b + (o - b) * opacity + 0.5); };
  return css(qRgb(mix(qRed(base), qRed(over)), mix(qGreen(base), qGreen(over)),
                  mix(qBlue(base), qBlue(over))));
}

QPalette paletteFor(const ColorScheme& s) {
  QPalette p;
  auto set = [&p](QPalette::ColorRole role, QRgb rgb) { p.setColor(role, QColor::fromRgb(rgb)); };
  set(QPalette::Window, s.surface);
  set(QPalette::WindowText, s.onSurface);
  set(QPalette::Base, s.surface);
  set(QPalette::AlternateBase, s.surfaceContainer);
  set(QPalette::Text, s.onSurface);
  set(QPalette::Button, s.surfaceContainerLow);
  set(QPalette::ButtonText, s.primary);
  set(QPalette::BrightText, s.onPrimary);
  set(QPalette::Highlight, s.primary);
  set(QPalette::HighlightedText, s.onPrimary);
  set(QPalette::ToolTipBase, s.inverseSurface);
  set(QPalette::ToolTipText, s.inverseOnSurface);
  set(QPalette::PlaceholderText, s.onSurfaceVariant);
  set(QPalette::Link, s.primary);
  set(QPalette::LinkVisited, s.tertiary);
  set(QPalette::Light, s.surfaceContainerLowest);
  set(QPalette::Midlight, s.surfaceContainerHigh);
  set(QPalette::Mid, s.outlineVariant);
  set(QPalette::Dark, s.outline);
  set(QPalette::Shadow, s.shadow);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, withOpacity(s.onSurface, 0.38));
  }
  return p;
}

}  // namespace

void Theme::apply(const ColorScheme& scheme) {
  Fonts::ensureLoaded();
  FocusRing::install();
  currentScheme() = scheme;
  QFont font;
  font.setFamilies(Fonts::textFamilies());
  font.setPixelSize(14);
  QApplication::setFont(font);
  QApplication::setPalette(paletteFor(scheme));
  qApp->setStyleSheet(styleSheet(scheme));
}

const ColorScheme& Theme::current() {
  return currentScheme();
}

QString Theme::styleSheet(const ColorScheme& s) {
  QString sheet;
  auto rule = [&sheet](const QString& text) { sheet += text + QLatin1Char('\n'); };
  // The hover (8 %), keyboard focus (10 %) and pressed (10 %) layers of `content` on the controls
  // that `base` selects (a type and attributes) in the pseudo-state `state`: mixed into an opaque
  // `fill`, or the content colour at that opacity over a transparent control.
  auto stateLayers = [&rule](const QString& base, const QString& state, std::optional<QRgb> fill,
                             QRgb content) {
    auto layer = [&](double opacity) {
      return fill ? layered(*fill, content, opacity) : css(content, opacity);
    };
    rule(QStringLiteral("%1%2:hover { background-color: %3; }").arg(base, state, layer(0.08)));
    rule(QStringLiteral("%1[morvFocusVisible=\"true\"]%2 { background-color: %3; }")
             .arg(base, state, layer(0.10)));
    rule(QStringLiteral("%1%2:pressed { background-color: %3; }").arg(base, state, layer(0.10)));
  };

  rule(QStringLiteral("QToolTip { background-color: %1; color: %2; border: none; padding: 4px 8px;"
                      " border-radius: 4px; }")
           .arg(css(s.inverseSurface), css(s.inverseOnSurface)));
  rule(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

  // Scroll bars: a thin rounded thumb on no track, without arrow buttons.
  rule(QStringLiteral("QScrollBar:vertical { background: transparent; width: 12px; margin: 0; }"));
  rule(QStringLiteral(
      "QScrollBar:horizontal { background: transparent; height: 12px; margin: 0; }"));
  rule(QStringLiteral("QScrollBar::handle { background-color: %1; border-radius: 3px;"
                      " margin: 3px; }")
           .arg(css(s.onSurfaceVariant, 0.38)));
  rule(QStringLiteral("QScrollBar::handle:vertical { min-height: 32px; }"));
  rule(QStringLiteral("QScrollBar::handle:horizontal { min-width: 32px; }"));
  rule(QStringLiteral("QScrollBar::handle:hover, QScrollBar::handle:pressed {"
                      " background-color: %1; }")
           .arg(css(s.onSurfaceVariant, 0.62)));
  rule(
      QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0;"
                     " border: none; background: none; }"));
  rule(QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));

  // Buttons: the ring of the keyboard focus stands outside the shape, so no frame inside it.
  const QString button = QStringLiteral("QPushButton[morvVariant=\"%1\"]");
  rule(QStringLiteral(
      "QPushButton[morvVariant] { border-radius: 20px; min-height: 40px; padding: 0 24px;"
      " font-size: 14px; font-weight: 500; border: none; outline: none; }"));
  rule(QStringLiteral("%1 { background-color: %2; color: %3; }")
           .arg(button.arg(QLatin1String("filled")), css(s.primary), css(s.onPrimary)));
  stateLayers(button.arg(QLatin1String("filled")), {}, s.primary, s.onPrimary);
  rule(QStringLiteral("%1 { background-color: %2; color: %3; }")
           .arg(button.arg(QLatin1String("tonal")), css(s.secondaryContainer),
                css(s.onSecondaryContainer)));
  stateLayers(button.arg(QLatin1String("tonal")), {}, s.secondaryContainer, s.onSecondaryContainer);
  rule(QStringLiteral("%1 { background: transparent; color: %2; border: 1px solid %3;"
                      " min-height: 38px; padding: 0 23px; }")
           .arg(button.arg(QLatin1String("outlined")), css(s.primary), css(s.outline)));
  stateLayers(button.arg(QLatin1String("outlined")), {}, std::nullopt, s.primary);
  rule(QStringLiteral("%1 { background: transparent; color: %2; padding: 0 12px; }")
           .arg(button.arg(QLatin1String("text")), css(s.primary)));
  stateLayers(button.arg(QLatin1String("text")), {}, std::nullopt, s.primary);
  rule(QStringLiteral("QPushButton[morvVariant]:disabled { color: %1; }")
           .arg(css(s.onSurface, 0.38)));
  rule(QStringLiteral("QPushButton[morvVariant=\"filled\"]:disabled,"
                      " QPushButton[morvVariant=\"tonal\"]:disabled { background-color: %1; }")
           .arg(css(s.onSurface, 0.12)));

  const QString iconButton = QStringLiteral("QToolButton[morvIconButton=\"true\"]");
  rule(QStringLiteral("%1 { background: transparent; border: none; outline: none;"
                      " border-radius: 20px; min-width: 40px; min-height: 40px; }")
           .arg(iconButton));
  stateLayers(iconButton, {}, std::nullopt, s.onSurfaceVariant);

  // Filter chips.
  const QString chip = QStringLiteral("QPushButton[morvChip=\"true\"]");
  rule(QStringLiteral("%1 { background: transparent; color: %2; border: 1px solid %3;"
                      " border-radius: 8px; min-height: 30px; padding: 0 12px; font-size: 14px;"
                      " outline: none; }")
           .arg(chip, css(s.onSurfaceVariant), css(s.outline)));
  stateLayers(chip, {}, std::nullopt, s.onSurfaceVariant);
  rule(QStringLiteral("%1:checked { background-color: %2; color: %3; border-color: %2; }")
           .arg(chip, css(s.secondaryContainer), css(s.onSecondaryContainer)));
  stateLayers(chip, QStringLiteral(":checked"), s.secondaryContainer, s.onSecondaryContainer);

  // Segments of a segmented button: one outline, rounded at the ends.
  const QString segment = QStringLiteral("QPushButton[morvSegment]");
  rule(QStringLiteral("%1 { background: transparent; color: %2; border: 1px solid %3;"
                      " min-height: 38px; padding: 0 12px; font-size: 14px; border-radius: 0;"
                      " outline: none; }")
           .arg(segment, css(s.onSurface), css(s.outline)));
  rule(
      QStringLiteral("QPushButton[morvSegment=\"first\"], QPushButton[morvSegment=\"only\"] {"
                     " border-top-left-radius: 20px; border-bottom-left-radius: 20px; }"));
  rule(
      QStringLiteral("QPushButton[morvSegment=\"last\"], QPushButton[morvSegment=\"only\"] {"
                     " border-top-right-radius: 20px; border-bottom-right-radius: 20px; }"));
  stateLayers(segment, {}, std::nullopt, s.onSurface);
  rule(QStringLiteral("%1:checked { background-color: %2; color: %3; }")
           .arg(segment, css(s.secondaryContainer), css(s.onSecondaryContainer)));
  stateLayers(segment, QStringLiteral(":checked"), s.secondaryContainer, s.onSecondaryContainer);

  // Outlined text fields paint their own outline and label.
  rule(QStringLiteral("QLineEdit[morvField=\"true\"] { border: none; background: transparent;"
                      " color: %1; font-size: 16px; selection-background-color: %2;"
                      " selection-color: %3; }")
           .arg(css(s.onSurface), css(s.primaryContainer), css(s.onPrimaryContainer)));

  // Cards.
  rule(QStringLiteral("QFrame[morvCard=\"elevated\"] { background-color: %1; border-radius: 12px;"
                      " border: none; }")
           .arg(css(s.surfaceContainerLow)));
  rule(QStringLiteral("QFrame[morvCard=\"flat\"] { background-color: %1; border-radius: 12px;"
                      " border: none; }")
           .arg(css(s.surfaceContainerLow)));

  // App bar.
  rule(QStringLiteral("QWidget#morvAppBar { background-color: %1; }").arg(css(s.surface)));
  rule(QStringLiteral("QLabel#morvAppBarTitle { color: %1; font-size: 22px; }")
           .arg(css(s.onSurface)));

  // Sliders paint their own track and handle; only the value bubble is styled here.
  rule(QStringLiteral("QLabel#morvSliderBubble { background-color: %1; color: %2;"
                      " border-radius: 14px; padding: 4px 10px; font-size: 14px; }")
           .arg(css(s.primary), css(s.onPrimary)));

  // Dialogs paint their own container.
  rule(QStringLiteral("QLabel#morvDialogTitle { color: %1; font-size: 24px; }")
           .arg(css(s.onSurface)));
  rule(QStringLiteral("QLabel#morvDialogContent { color: %1; font-size: 14px; }")
           .arg(css(s.onSurfaceVariant)));

  // Snack bar.
  rule(QStringLiteral("QFrame#morvSnackBar { background-color: %1; border-radius: 4px; }")
           .arg(css(s.inverseSurface)));
  rule(QStringLiteral("QFrame#morvSnackBar QLabel { color: %1; font-size: 14px; }")
           .arg(css(s.inverseOnSurface)));
  return sheet;
}

}  // namespace morv::toolkit
