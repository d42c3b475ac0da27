#include "internal/widget_test_util.h"
#include "toolkit/button.h"
#include "toolkit/discrete_slider.h"
#include "toolkit/filter_chip.h"
#include "toolkit/flow_layout.h"
#include "toolkit/focus_ring.h"
#include "toolkit/fonts.h"
#include "toolkit/icon_button.h"
#include "toolkit/list_tile.h"
#include "toolkit/progress_spinner.h"
#include "toolkit/scroll_view.h"
#include "toolkit/segmented_button.h"
#include "toolkit/text_field.h"
#include "toolkit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

using namespace morv::toolkit;

// A shown, active window to put one control in.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layout_ = new QVBoxLayout(&window_);
    window_.resize(320, 240);
  }

  template <typename W>
  W* place(W* widget) {
    layout_->addWidget(widget);
    widget->show();
    EXPECT_TRUE(morv::toolkit::testing::showActive(window_));
    return widget;
  }

  QWidget window_;
  QVBoxLayout* layout_ = nullptr;
};

using FilterChipTest = ControlTest;

TEST_F(FilterChipTest, ClickAndSpaceToggleTheSelection) {
  auto* chip = place(new FilterChip(QStringLiteral("応援")));
  QSignalSpy toggled(chip, &QAbstractButton::toggled);
  EXPECT_EQ(chip->accessibleName(), QStringLiteral("応援"));
  EXPECT_FALSE(chip->isSelected());
  EXPECT_TRUE(chip->icon().isNull());

  QTest::mouseClick(chip, Qt::LeftButton);
  EXPECT_TRUE(chip->isSelected());
  EXPECT_FALSE(chip->icon().isNull()) << "a selected chip shows its check mark";
  chip->setFocus();
  QTest::keyClick(chip, Qt::Key_Space);
  EXPECT_FALSE(chip->isSelected());
  ASSERT_EQ(toggled.count(), 2);
  EXPECT_TRUE(toggled.at(0).at(0).toBool());
  EXPECT_FALSE(toggled.at(1).at(0).toBool());
}

TEST(FlowLayout, WrapsItemsIntoMoreRowsWhenNarrower) {
  QWidget host;
  auto* flow = new FlowLayout(&host, 8, 8);
  for (int i = 0; i < 10; ++i) {
    flow->addWidget(new FilterChip(QStringLiteral("タグ %1").arg(i)));
  }
  const int chipHeight = flow->itemAt(0)->sizeHint().height();
  EXPECT_EQ(flow->heightForWidth(10000), chipHeight) << "one row when wide";
  const int narrow = flow->heightForWidth(flow->itemAt(0)->sizeHint().width());
  EXPECT_EQ(narrow, 10 * chipHeight + 9 * 8) << "one chip a row when narrow";
  host.resize(300, flow->heightForWidth(300));
  flow->setGeometry(host.rect());
  for (int i = 0; i < flow->count(); ++i) {
    EXPECT_LE(flow->itemAt(i)->geometry().right(), 299) << i;
  }
}

using DiscreteSliderTest = ControlTest;

TEST_F(DiscreteSliderTest, DragGivesOnlyWholeValuesWithMatchingLabel) {
  auto* slider = place(new DiscreteSlider(1.0, 5.0, 4));
  slider->setValue(3.0);
  EXPECT_EQ(slider->valueText(), QStringLiteral("3"));
  QList<double> values;
  QObject::connect(slider, &DiscreteSlider::valueChanged, [&](double v) {
    values.append(v);
    EXPECT_EQ(slider->valueText(), QString::number(static_cast<int>(v)));
  });

  QSlider* track = slider->slider();
  const int y = track->height() / 2;
  QTest::mousePress(track, Qt::LeftButton, {}, QPoint(2, y));
  ASSERT_NE(slider->valueBubble(), nullptr);
  EXPECT_TRUE(slider->valueBubble()->isVisible());
  for (int x = 2; x < track->width(); x += 7) {
    QTest::mouseMove(track, QPoint(x, y));
    EXPECT_EQ(slider->valueBubble()->text(), slider->valueText()) << "at x " << x;
  }
  QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() - 1, y));
  EXPECT_FALSE(slider->valueBubble()->isVisible());

  ASSERT_FALSE(values.isEmpty());
  for (double v : values) {
    EXPECT_EQ(v, std::round(v));
    EXPECT_GE(v, 1.0);
    EXPECT_LE(v, 5.0);
  }
  EXPECT_EQ(values.front(), 1.0) << "pressing the start of the track jumps there";
  EXPECT_EQ(values.back(), 5.0);
  EXPECT_EQ(QSet<double>(values.begin(), values.end()).size(), 5) << "passes every step";
  EXPECT_EQ(slider->value(), 5.0);
  EXPECT_EQ(slider->valueText(), QStringLiteral("5"));
  EXPECT_EQ(track->accessibleDescription(), QStringLiteral("5"));
}

TEST_F(DiscreteSliderTest, KeysStepAndSetValueSnapsWithoutSignal) {
  auto* slider = place(new DiscreteSlider(1.0, 5.0, 4));
  QSignalSpy changed(slider, &DiscreteSlider::valueChanged);
  slider->setValue(3.4);
  EXPECT_EQ(slider->value(), 3.0);
  slider->setValue(99);
  EXPECT_EQ(slider->value(), 5.0);
  EXPECT_EQ(changed.count(), 0);

  slider->slider()->setFocus();
  QTest::keyClick(slider->slider(), Qt::Key_Left);
  EXPECT_EQ(slider->value(), 4.0);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toDouble(), 4.0);
  EXPECT_THROW(DiscreteSlider(5.0, 1.0, 4), std::invalid_argument);
}

using SegmentedButtonTest = ControlTest;

TEST_F(SegmentedButtonTest, ExactlyOneSegmentIsSelected) {
  auto* toggle = place(
      new SegmentedButton({QStringLiteral("店長として登録"), QStringLiteral("クルーとして参加")}));
  QSignalSpy pressed(toggle, &SegmentedButton::segmentPressed);
  EXPECT_EQ(toggle->currentIndex(), 0);
  EXPECT_EQ(toggle->segment(1)->accessibleName(), QStringLiteral("クルーとして参加"));

  QTest::mouseClick(toggle->segment(1), Qt::LeftButton);
  EXPECT_EQ(toggle->currentIndex(), 1);
  EXPECT_FALSE(toggle->segment(0)->isChecked());
  QTest::mouseClick(toggle->segment(1), Qt::LeftButton);
  EXPECT_EQ(toggle->currentIndex(), 1) << "pressing the selected segment keeps it";
  toggle->segment(0)->setFocus();
  QTest::keyClick(toggle->segment(0), Qt::Key_Space);
  EXPECT_EQ(toggle->currentIndex(), 0);
  ASSERT_EQ(pressed.count(), 3);
  EXPECT_EQ(pressed.at(0).at(0).toInt(), 1);
  EXPECT_EQ(pressed.at(1).at(0).toInt(), 1);
  EXPECT_EQ(pressed.at(2).at(0).toInt(), 0);

  toggle->setCurrentIndex(1);
  EXPECT_EQ(toggle->currentIndex(), 1);
  EXPECT_EQ(pressed.count(), 3) << "setting the index is not a press";
}

using ListTileTest = ControlTest;

TEST_F(ListTileTest, SubtitleLineOnlyWhenThereIsOne) {
  auto* tile = place(new ListTile);
  tile->setTitle(QStringLiteral("2025/03/07 18:05"));
  tile->setTrailingText(QStringLiteral("3.6"));
  const int oneLine = tile->sizeHint().height();
  EXPECT_FALSE(tile->hasSubtitle());
  tile->setSubtitle(QStringLiteral("レジ / ピーク"));
  EXPECT_TRUE(tile->hasSubtitle());
  EXPECT_GT(tile->sizeHint().height(), oneLine);
  tile->setSubtitle(QString());
  EXPECT_FALSE(tile->hasSubtitle());
  EXPECT_EQ(tile->sizeHint().height(), oneLine);
  EXPECT_EQ(tile->accessibleName(), QStringLiteral("2025/03/07 18:05"));
  EXPECT_EQ(tile->trailingText(), QStringLiteral("3.6"));
}

TEST_F(ListTileTest, ClickSpaceAndEnterActivateUnlessNotInteractive) {
  auto* tile = place(new ListTile);
  tile->setTitle(QStringLiteral("セルフチェック"));
  tile->setLeadingIcon(Icon::Tune);
  tile->setTrailingChevron(true);
  QSignalSpy clicked(tile, &QAbstractButton::clicked);
  QTest::mouseClick(tile, Qt::LeftButton);
  tile->setFocus();
  QTest::keyClick(tile, Qt::Key_Space);
  QTest::keyClick(tile, Qt::Key_Return);
  EXPECT_EQ(clicked.count(), 3);

  tile->setInteractive(false);
  QTest::mouseClick(tile, Qt::LeftButton);
  QTest::keyClick(tile, Qt::Key_Space);
  QTest::keyClick(tile, Qt::Key_Return);
  EXPECT_EQ(clicked.count(), 3);
  EXPECT_EQ(tile->focusPolicy(), Qt::NoFocus);
}

using TextFieldTest = ControlTest;

TEST_F(TextFieldTest, LabelIsTheNameAndHintThePlaceholder) {
  auto* field = place(new TextField(QStringLiteral("店舗コード"), QStringLiteral("例）MRV-4821")));
  auto* other = place(new TextField(QStringLiteral("名前")));
  EXPECT_EQ(field->accessibleName(), QStringLiteral("店舗コード"));
  EXPECT_EQ(field->hint(), QStringLiteral("例）MRV-4821"));
  EXPECT_TRUE(other->hint().isEmpty());

  other->setFocus();
  EXPECT_FALSE(field->isLabelFloating());
  EXPECT_TRUE(field->placeholderText().isEmpty()) << "the resting label takes the hint's place";
  field->setFocus();
  EXPECT_TRUE(field->isLabelFloating());
  EXPECT_EQ(field->placeholderText(), QStringLiteral("例）MRV-4821"));
  QTest::keyClicks(field, QStringLiteral("MRV-AB"));
  other->setFocus();
  EXPECT_TRUE(field->isLabelFloating()) << "a filled field keeps its label on the outline";
  EXPECT_EQ(field->text(), QStringLiteral("MRV-AB"));
  field->clear();
  EXPECT_FALSE(field->isLabelFloating());
}

using ButtonTest = ControlTest;

TEST_F(ButtonTest, VariantsCarryTheirNameAndActivateOnEnter) {
  const struct {
    ButtonVariant variant;
    const char* property;
  } cases[] = {{ButtonVariant::Filled, "filled"},
               {ButtonVariant::Tonal, "tonal"},
               {ButtonVariant::Outlined, "outlined"},
               {ButtonVariant::Text, "text"}};
  for (const auto& c : cases) {
    auto* button = place(new Button(c.variant, QStringLiteral("保存"), Icon::Save));
    EXPECT_EQ(button->property("morvVariant").toString(), QLatin1String(c.property));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("保存"));
    EXPECT_FALSE(button->icon().isNull());
    QSignalSpy clicked(button, &QPushButton::clicked);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Enter);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2) << c.property;
  }
  auto* help = place(new IconButton(Icon::HelpOutline, QStringLiteral("タグの説明")));
  EXPECT_EQ(help->accessibleName(), QStringLiteral("タグの説明"));
  EXPECT_EQ(help->toolTip(), QStringLiteral("タグの説明"));
  QSignalSpy helpClicked(help, &QToolButton::clicked);
  help->setFocus();
  QTest::keyClick(help, Qt::Key_Return);
  EXPECT_EQ(helpClicked.count(), 1);
}

class FocusRingTest : public ControlTest {
 protected:
  void SetUp() override {
    Theme::apply(ColorScheme::fromSeed(0xFF4B4FA8));
    ControlTest::SetUp();
    window_.resize(320, 200);
  }
};

bool sameColour(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
         std::abs(qBlue(a) - qBlue(b)) <= 3;
}

TEST_F(FocusRingTest, KeyboardFocusRingsTheShapeFromOutsideAndAPointerPressHidesIt) {
  const ColorScheme& s = Theme::current();
  auto* first = place(new Button(ButtonVariant::Filled, QStringLiteral("一")));
  auto* second = place(new Button(ButtonVariant::Filled, QStringLiteral("二")));
  QTest::mouseClick(first, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), first);
  EXPECT_EQ(FocusRing::shownRing(), nullptr) << "the focus of a click shows no ring";

  QTest::keyClick(first, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), second);
  EXPECT_TRUE(FocusRing::isShownOn(second));
  EXPECT_TRUE(second->property("morvFocusVisible").toBool());
  QWidget* ring = FocusRing::shownRing();
  ASSERT_NE(ring, nullptr);
  const QRect button = second->geometry();
  EXPECT_EQ(QRect(ring->mapTo(&window_, QPoint(0, 0)), ring->size()),
            button.adjusted(-5, -5, 5, 5));

  const QImage shot = window_.grab().toImage();
  const int middle = button.center().x();
  EXPECT_TRUE(sameColour(shot.pixel(middle, button.top() - 4), s.secondary))
      << "3 px ring, 2 px outside the top edge";
  EXPECT_TRUE(sameColour(shot.pixel(middle, button.top() - 1), s.surface)) << "the gap";
  EXPECT_TRUE(sameColour(shot.pixel(button.left() + 3, button.top() + 3), s.secondary))
      << "the ring follows the pill's end, inside the corner of its box";
  // Inside the pill, above the label, only the focus state layer: no frame of any kind.
  const QColor focusLayer = QColor::fromRgb(s.primary);
  const QRgb layered = qRgb(qRound(focusLayer.red() * 0.9 + qRed(s.onPrimary) * 0.1),
                            qRound(focusLayer.green() * 0.9 + qGreen(s.onPrimary) * 0.1),
                            qRound(focusLayer.blue() * 0.9 + qBlue(s.onPrimary) * 0.1));
  for (int y = button.top(); y < button.top() + 8; ++y) {
    for (int x = button.left() + 24; x < button.right() - 24; ++x) {
      ASSERT_TRUE(sameColour(shot.pixel(x, y), layered))
          << "at " << x - button.left() << "," << y - button.top() << ": "
          << QColor::fromRgb(shot.pixel(x, y)).name().toStdString();
    }
  }

  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), first);
  EXPECT_EQ(FocusRing::shownRing(), nullptr);
  EXPECT_FALSE(FocusRing::isShownOn(first));
  EXPECT_FALSE(second->property("morvFocusVisible").toBool());
}

TEST(Fonts, TextFallsBackToTheColourEmojiFont) {
  Theme::apply(ColorScheme::fromSeed(0xFF4B4FA8));
  EXPECT_EQ(QApplication::font().families(), Fonts::textFamilies());
  QTextLayout layout(QString::fromUtf8("駅前店\xF0\x9F\x8D\x99"), QApplication::font());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList families;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    families << run.rawFont().familyName();
    for (quint32 glyph : run.glyphIndexes()) {
      EXPECT_NE(glyph, 0u) << "a box in " << run.rawFont().familyName().toStdString();
    }
  }
  EXPECT_TRUE(families.contains(QStringLiteral("Noto Color Emoji")))
      << families.join(u',').toStdString();
}

using ScrollViewTest = ControlTest;

// The content is in the view at once, but is styled only when the view shows, in its final place.
TEST_F(ScrollViewTest, ContentIsAChildAtOnceAndTheWidgetOnceShown) {
  auto* content = new QWidget;
  auto* button = new QPushButton(QStringLiteral("開始"), content);
  (new QVBoxLayout(content))->addWidget(button);
  auto* list = new ScrollView(content);
  EXPECT_EQ(list->content(), content);
  EXPECT_TRUE(list->isAncestorOf(button));
  EXPECT_EQ(list->widget(), nullptr);
  EXPECT_FALSE(button->testAttribute(Qt::WA_WState_Polished));

  place(list);
  EXPECT_EQ(list->widget(), content);
  EXPECT_TRUE(list->widgetResizable());
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(content->width(), list->viewport()->width());
}

using ProgressSpinnerTest = ControlTest;

TEST_F(ProgressSpinnerTest, TurnsOnlyWhileIndeterminateAndShown) {
  auto* spinner = place(new ProgressSpinner(24, 3.0));
  EXPECT_EQ(spinner->size(), QSize(24, 24));
  EXPECT_EQ(spinner->accessibleName(), QStringLiteral("Loading"));
  EXPECT_FALSE(spinner->value().has_value());
  EXPECT_TRUE(spinner->isSpinning());

  const struct {
    double given;
    double held;
  } values[] = {{0.25, 0.25}, {-0.5, 0.0}, {1.5, 1.0}};
  for (const auto& v : values) {
    spinner->setValue(v.given);
    EXPECT_EQ(spinner->value(), v.held) << v.given;
    EXPECT_FALSE(spinner->isSpinning()) << v.given;
  }

  spinner->setValue(std::nullopt);
  EXPECT_TRUE(spinner->isSpinning());
  spinner->hide();
  EXPECT_FALSE(spinner->isSpinning());
  spinner->show();
  EXPECT_TRUE(spinner->isSpinning());
}

}  // namespace
