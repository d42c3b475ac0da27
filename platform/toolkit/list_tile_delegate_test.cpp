#include "toolkit/list_tile_delegate.h"

#include "toolkit/theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace {

using namespace morv::toolkit;

QStandardItem* row(const QString& title, const QString& subtitle, const QString& trailing) {
  auto* item = new QStandardItem(title);
  item->setData(subtitle, ListTileDelegate::SubtitleRole);
  item->setData(trailing, ListTileDelegate::TrailingTextRole);
  return item;
}

TEST(ListTileDelegate, RowWithoutSubtitleHasNoSubtitleLine) {
  QStandardItemModel model;
  model.appendRow(row(QStringLiteral("2025/03/07 18:05"), QString(), QStringLiteral("3.6")));
  model.appendRow(row(QStringLiteral("2025/03/07 18:05"), QStringLiteral("レジ / ピーク"),
                      QStringLiteral("3.6")));
  ListTileDelegate delegate;
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 360, 0);
  const int plain = delegate.sizeHint(option, model.index(0, 0)).height();
  const int withSubtitle = delegate.sizeHint(option, model.index(1, 0)).height();
  EXPECT_GT(withSubtitle, plain + 10);
}

TEST(ListTileDelegate, PaintsTheRowAsACardInsideItsMargins) {
  QStandardItemModel model;
  model.appendRow(
      row(QStringLiteral("2025/03/07 18:05"), QStringLiteral("フロア"), QStringLiteral("3.0")));
  ListTileDelegate delegate;
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 360, 0);
  option.rect.setHeight(delegate.sizeHint(option, model.index(0, 0)).height());
  QImage image(option.rect.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
  }
  const QRect card = ListTileDelegate::cardRect(option.rect);
  EXPECT_EQ(qAlpha(image.pixel(2, option.rect.height() / 2)), 0) << "margin left clear";
  EXPECT_EQ(image.pixel(card.left() + 4, card.bottom() - 4) | 0xFF000000u,
            Theme::current().surfaceContainerLow);
}

}  // namespace
