#include "pdf/document.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>

#include <memory>

namespace {

using morv::pdf::Document;
using morv::pdf::Element;
using morv::pdf::Font;
using morv::pdf::Gap;
using morv::pdf::Heading;
using morv::pdf::PageFormat;
using morv::pdf::PdfError;
using morv::pdf::Table;
using morv::pdf::Text;
using morv::pdf::Theme;

QByteArray fontBytes() {
  QFile file(QStringLiteral(MORV_CJK_TRUETYPE_FONT));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << MORV_CJK_TRUETYPE_FONT;
  return file.readAll();
}

QByteArray build(std::vector<Element> elements) {
  Document document(Theme::withFont(Font::fromTrueType(fontBytes())));
  document.addMultiPage(PageFormat::a4(), std::move(elements));
  return document.save();
}

// The document read back by Qt PDF; the bytes must outlive it.
struct Read {
  explicit Read(const QByteArray& pdf) : bytes(pdf), buffer(&bytes) {
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
  }
  QString text(int page) { return document.getAllText(page).text(); }
  QRectF textBounds(int page) { return document.getAllText(page).boundingRectangle(); }

  QByteArray bytes;
  QBuffer buffer;
  QPdfDocument document;
};

TEST(PdfDocument, A4PageWithTextInsideTheMarginsAndNoTitleOrAuthor) {
  Read pdf(build({Heading{QStringLiteral("月次 レポート")}, Text{QStringLiteral("本文 text")}}));
  ASSERT_EQ(pdf.document.status(), QPdfDocument::Status::Ready);
  ASSERT_EQ(pdf.document.pageCount(), 1);
  const QSizeF page = pdf.document.pagePointSize(0);
  EXPECT_NEAR(page.width(), 595.28, 1.0);
  EXPECT_NEAR(page.height(), 841.89, 1.0);
  const QString text = pdf.text(0);
  EXPECT_LT(text.indexOf(QStringLiteral("月次 レポート")),
            text.indexOf(QStringLiteral("本文 text")))
      << text.toStdString();
  EXPECT_GE(text.indexOf(QStringLiteral("月次 レポート")), 0) << text.toStdString();
  const QRectF bounds = pdf.textBounds(0);
  EXPECT_NEAR(bounds.left(), 56.69, 3.0);
  EXPECT_GE(bounds.top(), 56.69 - 0.5);
  EXPECT_TRUE(pdf.document.metaData(QPdfDocument::MetaDataField::Title).toString().isEmpty());
  EXPECT_TRUE(pdf.document.metaData(QPdfDocument::MetaDataField::Author).toString().isEmpty());
}

// A character the theme's font lacks is not borrowed from another font: the file embeds the one.
TEST(PdfDocument, EveryTextIsSetInTheThemeFontAlone) {
  const QByteArray pdf = build({Heading{QStringLiteral("週報 한국어")},
                                Table{{QStringLiteral("項目"), QStringLiteral("平均 한")}, {}}});
  ASSERT_TRUE(pdf.startsWith("%PDF-"));
  EXPECT_EQ(pdf.count("/FontFile2"), 1) << "fonts embedded";
}

TEST(PdfDocument, LongTextWrapsWithinTheContentWidthAndRunsOnToTheNextPage) {
  QString paragraph;
  for (int i = 0; i < 1500; ++i) {
    paragraph += QStringLiteral("店舗%1 ").arg(i);
  }
  Read pdf(build({Text{paragraph, 12.0}}));
  ASSERT_GE(pdf.document.pageCount(), 2);
  for (int page = 0; page < pdf.document.pageCount(); ++page) {
    const QRectF bounds = pdf.textBounds(page);
    EXPECT_GE(bounds.left(), 56.69 - 0.5) << "page " << page;
    EXPECT_LE(bounds.right(), 595.28 - 56.69 + 0.5) << "page " << page;
    EXPECT_LE(bounds.bottom(), 841.89 - 56.69 + 0.5) << "page " << page;
  }
  EXPECT_TRUE(pdf.text(pdf.document.pageCount() - 1).contains(QStringLiteral("店舗1499")));
}

TEST(PdfDocument, TableLongerThanAPageRepeatsItsHeaderOnEveryPage) {
  Table table{{QStringLiteral("品目"), QStringLiteral("数量")}, {}};
  for (int i = 0; i < 90; ++i) {
    table.rows.push_back(
        {QStringLiteral("row-%1").arg(i, 3, 10, QLatin1Char('0')), QString::number(i * 7)});
  }
  Read pdf(build({Text{QStringLiteral("在庫"), 16.0}, Gap{12.0}, table}));
  const int pages = pdf.document.pageCount();
  ASSERT_GE(pages, 2);
  int nextRow = 0;
  for (int page = 0; page < pages; ++page) {
    const QString text = pdf.text(page);
    EXPECT_EQ(text.count(QStringLiteral("品目")), 1)
        << "page " << page << ": " << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("数量")), 1) << "page " << page;
    // Rows continue where the previous page stopped, each exactly once.
    int onPage = 0;
    while (nextRow < 90 &&
           text.contains(QStringLiteral("row-%1").arg(nextRow, 3, 10, QLatin1Char('0')))) {
      ++nextRow;
      ++onPage;
    }
    EXPECT_GT(onPage, 0) << "page " << page;
  }
  EXPECT_EQ(nextRow, 90);
}

TEST(PdfDocument, TableLinesSpanTheContentWidth) {
  Read pdf(build({Table{{QStringLiteral("a"), QStringLiteral("b")}, {{QStringLiteral("1"), {}}}}}));
  ASSERT_EQ(pdf.document.pageCount(), 1);
  // Two pixels per point, on white paper.
  QImage image(1191, 1684, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter(&image).drawImage(0, 0, pdf.document.render(0, image.size()));
  const int top = qRound(56.69 * 2);  // on the table's top line
  auto dark = [&](int x) { return qGray(image.pixel(x, top)) < 128; };
  EXPECT_FALSE(dark(qRound(56.69 * 2) - 6));
  EXPECT_TRUE(dark(qRound(56.69 * 2) + 2));
  EXPECT_TRUE(dark(qRound(595.28 * 2 / 2)));
  EXPECT_TRUE(dark(qRound((595.28 - 56.69) * 2) - 2));
  EXPECT_FALSE(dark(qRound((595.28 - 56.69) * 2) + 6));
}

TEST(PdfDocument, ColumnsShareTheContentWidthByTheirWidestCells) {
  // Widest cells with their 5 pt margins: about 10 + 30 x 6.6 pt against 10 + 6.6 pt.
  Read pdf(build({Table{{QStringLiteral("a"), QStringLiteral("b")},
                        {{QString(30, QLatin1Char('x')), QStringLiteral("y")}}}}));
  QImage image(1191, 1684, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter(&image).drawImage(0, 0, pdf.document.render(0, image.size()));
  // Along the header row, just below its top line, the only dark pixels are the three lines.
  const int y = qRound(56.69 * 2) + 4;
  std::vector<int> lines;
  for (int x = 0; x < image.width(); ++x) {
    if (qGray(image.pixel(x, y)) < 128 && (lines.empty() || x > lines.back() + 3)) {
      lines.push_back(x);
    }
  }
  ASSERT_EQ(lines.size(), 3u);
  const double share = double(lines[1] - lines[0]) / double(lines[2] - lines[0]);
  EXPECT_GT(share, 0.85) << share;
  EXPECT_LT(share, 0.97) << share;
}

TEST(PdfDocument, SaveFailsForContentThatCannotBeLaidOut) {
  struct Case {
    const char* name;
    std::vector<Element> elements;
  };
  const Case cases[] = {
      {"row with too few cells",
       {Table{{QStringLiteral("a"), QStringLiteral("b")}, {{QStringLiteral("1")}}}}},
      {"row taller than a page",
       {Table{{QStringLiteral("a")}, {{QString(QStringLiteral("x\n")).repeated(200)}}}}},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(build(c.elements), PdfError) << c.name;
  }
  Document empty(Theme::withFont(Font::fromTrueType(fontBytes())));
  EXPECT_THROW(empty.save(), PdfError);
}

TEST(PdfFont, BytesThatAreNotAFontAreRefused) {
  EXPECT_THROW(Font::fromTrueType(QByteArray("not a font")), PdfError);
  EXPECT_THROW(Font::fromTrueType(QByteArray()), PdfError);
}

}  // namespace
