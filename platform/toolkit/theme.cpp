#include "toolkit/theme.h"

#include "toolkit/fonts.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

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
  currentScheme() = scheme;
  QFont font(Fonts::textFamily());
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

  rule(QStringLiteral("QToolTip { background-color: %1; color: %2; border: none; padding: 4px 8px;"
                      " border-radius: 4px; }")
           .arg(css(s.inverseSurface), css(s.inverseOnSurface)));
  rule(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

  // Buttons: a 2px border that is transparent until keyboard focus colours it.
  const QString buttonBase = QStringLiteral(
      "QPushButton[morvVariant] { border-radius: 20px; min-height: 36px; padding: 0 22px;"
      " font-size: 14px; font-weight: 500; border: 2px solid transparent; }");
  rule(buttonBase);
  rule(
      QStringLiteral("QPushButton[morvVariant]:focus { border-color: %1; }").arg(css(s.secondary)));
  rule(QStringLiteral("QPushButton[morvVariant]:disabled { color: %1; }")
           .arg(css(s.onSurface, 0.38)));

  rule(QStringLiteral("QPushButton[morvVariant=\"filled\"] { background-color: %1; color: %2; }")
           .arg(css(s.primary), css(s.onPrimary)));
  rule(QStringLiteral("QPushButton[morvVariant=\"filled\"]:hover { background-color: %1; }")
           .arg(layered(s.primary, s.onPrimary, 0.08)));
  rule(QStringLiteral("QPushButton[morvVariant=\"filled\"]:pressed { background-color: %1; }")
           .arg(layered(s.primary, s.onPrimary, 0.12)));

  rule(QStringLiteral("QPushButton[morvVariant=\"tonal\"] { background-color: %1; color: %2; }")
           .arg(css(s.secondaryContainer), css(s.onSecondaryContainer)));
  rule(QStringLiteral("QPushButton[morvVariant=\"tonal\"]:hover { background-color: %1; }")
           .arg(layered(s.secondaryContainer, s.onSecondaryContainer, 0.08)));
  rule(QStringLiteral("QPushButton[morvVariant=\"tonal\"]:pressed { background-color: %1; }")
           .arg(layered(s.secondaryContainer, s.onSecondaryContainer, 0.12)));

  rule(QStringLiteral("QPushButton[morvVariant=\"filled\"]:disabled,"
                      " QPushButton[morvVariant=\"tonal\"]:disabled { background-color: %1; }")
           .arg(css(s.onSurface, 0.12)));

  rule(QStringLiteral(
           "QPushButton[morvVariant=\"outlined\"] { background: transparent; color: %1;"
           " border: 1px solid %2; border-radius: 20px; min-height: 38px; padding: 0 23px; }")
           .arg(css(s.primary), css(s.outline)));
  rule(QStringLiteral("QPushButton[morvVariant=\"outlined\"]:focus { border: 2px solid %1;"
                      " border-radius: 20px; min-height: 36px; padding: 0 22px; }")
           .arg(css(s.secondary)));

  rule(QStringLiteral("QPushButton[morvVariant=\"text\"] { background: transparent; color: %1;"
                      " padding: 0 10px; }")
           .arg(css(s.primary)));
  for (const char* variant : {"outlined", "text"}) {
    rule(QStringLiteral("QPushButton[morvVariant=\"%1\"]:hover { background-color: %2; }")
             .arg(QLatin1String(variant), css(s.primary, 0.08)));
    rule(QStringLiteral("QPushButton[morvVariant=\"%1\"]:pressed { background-color: %2; }")
             .arg(QLatin1String(variant), css(s.primary, 0.12)));
  }

  rule(QStringLiteral(
      "QToolButton[morvIconButton=\"true\"] { background: transparent; border: 2px"
      " solid transparent; border-radius: 20px; min-width: 36px; min-height: 36px; }"));
  rule(QStringLiteral("QToolButton[morvIconButton=\"true\"]:hover { background-color: %1; }")
           .arg(css(s.onSurfaceVariant, 0.08)));
  rule(QStringLiteral("QToolButton[morvIconButton=\"true\"]:pressed { background-color: %1; }")
           .arg(css(s.onSurfaceVariant, 0.12)));
  rule(QStringLiteral("QToolButton[morvIconButton=\"true\"]:focus { border-color: %1; }")
           .arg(css(s.secondary)));

  // Filter chips.
  rule(QStringLiteral("QPushButton[morvChip=\"true\"] { background: transparent; color: %1;"
                      " border: 1px solid %2; border-radius: 8px; min-height: 30px;"
                      " padding: 0 12px; font-size: 14px; }")
           .arg(css(s.onSurfaceVariant), css(s.outline)));
  rule(QStringLiteral("QPushButton[morvChip=\"true\"]:hover { background-color: %1; }")
           .arg(css(s.onSurfaceVariant, 0.08)));
  rule(QStringLiteral("QPushButton[morvChip=\"true\"]:checked { background-color: %1; color: %2;"
                      " border-color: %1; }")
           .arg(css(s.secondaryContainer), css(s.onSecondaryContainer)));
  rule(QStringLiteral("QPushButton[morvChip=\"true\"]:checked:hover { background-color: %1; }")
           .arg(layered(s.secondaryContainer, s.onSecondaryContainer, 0.08)));
  rule(QStringLiteral("QPushButton[morvChip=\"true\"]:focus { border: 2px solid %1;"
                      " border-radius: 8px; }")
           .arg(css(s.secondary)));

  // Segments of a segmented button: one outline, rounded at the ends.
  rule(QStringLiteral("QPushButton[morvSegment] { background: transparent; color: %1;"
                      " border: 1px solid %2; min-height: 38px; padding: 0 12px; font-size: 14px;"
                      " border-radius: 0; }")
           .arg(css(s.onSurface), css(s.outline)));
  rule(
      QStringLiteral("QPushButton[morvSegment=\"first\"], QPushButton[morvSegment=\"only\"] {"
                     " border-top-left-radius: 20px; border-bottom-left-radius: 20px; }"));
  rule(
      QStringLiteral("QPushButton[morvSegment=\"last\"], QPushButton[morvSegment=\"only\"] {"
                     " border-top-right-radius: 20px; border-bottom-right-radius: 20px; }"));
  rule(QStringLiteral("QPushButton[morvSegment]:hover { background-color: %1; }")
           .arg(css(s.onSurface, 0.08)));
  rule(QStringLiteral("QPushButton[morvSegment]:checked { background-color: %1; color: %2; }")
           .arg(css(s.secondaryContainer), css(s.onSecondaryContainer)));
  rule(QStringLiteral("QPushButton[morvSegment]:focus { border: 2px solid %1; }")
           .arg(css(s.secondary)));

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

  // Dialogs.
  rule(QStringLiteral("QDialog[morvDialog=\"true\"] { background-color: %1; }")
           .arg(css(s.surfaceContainerHigh)));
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
