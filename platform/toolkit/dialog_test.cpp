#include "toolkit/dialog.h"

#include "internal/widget_test_util.h"
#include "toolkit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <coro_test.h>

#include <functional>
#include <memory>

namespace {

using namespace morv::toolkit;
using morv::testing::runTask;

QCoro::Task<std::optional<bool>> askDelete(QWidget* parent) {
  return showDialog<bool>(parent, QStringLiteral("履歴を全削除しますか？"),
                          QStringLiteral("この操作は取り消せません。"),
                          {{QStringLiteral("キャンセル"), false, ButtonVariant::Text},
                           {QStringLiteral("削除"), true, ButtonVariant::Filled}});
}

QPushButton* buttonNamed(QDialog* dialog, const QString& name) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->accessibleName() == name) {
      return button;
    }
  }
  return nullptr;
}

struct AnswerCase {
  const char* name;
  std::function<void(QDialog*)> close;
  std::optional<bool> expected;
};

TEST(Dialog, EachActionGivesItsAnswerAndOtherClosingGivesNone) {
  const AnswerCase cases[] = {
      {"削除",
       [](QDialog* d) {
         QTest::mouseClick(buttonNamed(d, QStringLiteral("削除")), Qt::LeftButton);
       },
       true},
      {"キャンセル",
       [](QDialog* d) {
         QTest::mouseClick(buttonNamed(d, QStringLiteral("キャンセル")), Qt::LeftButton);
       },
       false},
      {"Enter on 削除",
       [](QDialog* d) {
         buttonNamed(d, QStringLiteral("削除"))->setFocus();
         QTest::keyClick(buttonNamed(d, QStringLiteral("削除")), Qt::Key_Return);
       },
       true},
      {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, std::nullopt},
      {"press on the scrim",
       [](QDialog* d) { QTest::mouseClick(d->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2)); },
       std::nullopt},
      {"window close", [](QDialog* d) { d->close(); }, std::nullopt},
  };
  for (const AnswerCase& c : cases) {
    QWidget window;
    window.show();
    auto task = askDelete(&window);
    QPointer<QDialog> dialog = window.findChild<QDialog*>(QStringLiteral("morvDialog"));
    ASSERT_NE(dialog, nullptr) << c.name;
    EXPECT_TRUE(dialog->isVisible()) << c.name;
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("morvDialogContent"))->text(),
              QStringLiteral("この操作は取り消せません。"));
    c.close(dialog);
    EXPECT_EQ(runTask(std::move(task)), c.expected) << c.name;
    EXPECT_TRUE(morv::testing::waitUntil([&] { return dialog.isNull(); })) << c.name;
  }
}

TEST(Dialog, ParentGoingAwayEndsTheWaitWithoutAnswer) {
  auto window = std::make_unique<QWidget>();
  window->show();
  auto task = askDelete(window.get());
  ASSERT_NE(window->findChild<QDialog*>(), nullptr);
  window.reset();
  EXPECT_EQ(runTask(std::move(task), 2000), std::nullopt);
}

// A window on the surface colour with a button behind where the dialog opens.
class DialogOverWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Theme::apply(ColorScheme::fromSeed(0xFF4B4FA8));
    window_.resize(480, 400);
    window_.setAutoFillBackground(true);
    behind_ = new QPushButton(QStringLiteral("behind"), &window_);
    behind_->setGeometry(8, 8, 120, 40);
    ASSERT_TRUE(morv::toolkit::testing::showActive(window_));
  }

  QDialog* dialog() const { return window_.findChild<QDialog*>(QStringLiteral("morvDialog")); }

  QWidget window_;
  QPushButton* behind_ = nullptr;
};

// `over` laid on `base` at `opacity`, as the scrim is.
QRgb blended(QRgb base, QRgb over, double opacity) {
  auto mix = [&](int b, int o) { return static_cast<int>(b + (o - b) * opacity + 0.5); };
  return qRgb(mix(qRed(base), qRed(over)), mix(qGreen(base), qGreen(over)),
              mix(qBlue(base), qBlue(over)));
}

bool near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
         std::abs(qBlue(a) - qBlue(b)) <= 2;
}

std::string hex(QRgb rgb) {
  return QColor::fromRgb(rgb).name().toStdString();
}

TEST_F(DialogOverWindowTest, ScrimDimsTheWindowAndShowsAtTheRoundedCorners) {
  const ColorScheme& s = Theme::current();
  const QPoint far(window_.width() - 4, window_.height() - 4);
  const QRgb undimmed = window_.grab().toImage().pixel(far);
  ASSERT_TRUE(near(undimmed, s.surface)) << hex(undimmed);

  auto task = askDelete(&window_);
  ASSERT_NE(dialog(), nullptr);
  const QImage shown = window_.grab().toImage();
  const QRgb dimmed = blended(s.surface, s.scrim, 0.32);
  EXPECT_TRUE(near(shown.pixel(far), dimmed)) << hex(shown.pixel(far)) << " != " << hex(dimmed);
  const QRect box(dialog()->mapTo(&window_, QPoint(0, 0)), dialog()->size());
  EXPECT_GE(box.width(), 280);
  EXPECT_TRUE(near(shown.pixel(box.topLeft()), dimmed)) << "the corner is rounded off";
  EXPECT_TRUE(near(shown.pixel(box.bottomRight()), dimmed)) << "the corner is rounded off";
  const QPoint inside = box.topLeft() + QPoint(12, 12);
  EXPECT_TRUE(near(shown.pixel(inside), s.surfaceContainerHigh)) << hex(shown.pixel(inside));

  QTest::keyClick(dialog(), Qt::Key_Escape);
  EXPECT_EQ(runTask(std::move(task)), std::nullopt);
  morv::toolkit::testing::flushDeletes();
  EXPECT_TRUE(near(window_.grab().toImage().pixel(far), undimmed)) << "the scrim goes with it";
}

TEST_F(DialogOverWindowTest, PointerAndTabStayInsideAndTheFocusComesBack) {
  behind_->setFocus(Qt::OtherFocusReason);
  QSignalSpy behindClicked(behind_, &QPushButton::clicked);
  auto task = askDelete(&window_);
  ASSERT_NE(dialog(), nullptr);

  QStringList stops;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    stops << QApplication::focusWidget()->accessibleName();
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  stops << QApplication::focusWidget()->accessibleName();
  EXPECT_EQ(stops, (QStringList{"キャンセル", "削除", "キャンセル", "削除"}));

  // Through the window, as a real click is hit-tested: it lands on the scrim, not the button.
  QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, behind_->geometry().center());
  EXPECT_EQ(runTask(std::move(task)), std::nullopt);
  EXPECT_EQ(behindClicked.count(), 0);
  EXPECT_EQ(QApplication::focusWidget(), behind_);
}

}  // namespace
