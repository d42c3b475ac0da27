#include "toolkit/dialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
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
      {"window close", [](QDialog* d) { d->close(); }, std::nullopt},
  };
  for (const AnswerCase& c : cases) {
    QWidget window;
    window.show();
    auto task = askDelete(&window);
    QPointer<QDialog> dialog = window.findChild<QDialog*>(QStringLiteral("morvDialog"));
    ASSERT_NE(dialog, nullptr) << c.name;
    EXPECT_TRUE(dialog->isVisible()) << c.name;
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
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

}  // namespace
