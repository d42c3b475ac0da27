// The fair floor for the start-up benchmark: a plain Qt Widgets program that shows, in one window
// named "morvhost" of the host's size, the texts of the store setup screen as plain labels, in the
// fonts and sizes the real screen sets them in: the app bar title, the two segments, the bold
// heading, the field labels, the plain heading and the button text. Nothing else: no icons, no
// colours, no controls. Any program that shows that screen must at least load these fonts and
// shape these texts.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight = QFont::Normal) {
  auto* shown = new QLabel(text);
  QFont font = shown->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  shown->setFont(font);
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QFont text(QStringLiteral("Noto Sans CJK JP"));
  text.setPixelSize(14);
  QApplication::setFont(text);

  QWidget window;
  window.setWindowTitle(QStringLiteral("morvhost"));
  auto* column = new QVBoxLayout(&window);
  column->addWidget(label(QStringLiteral("初期設定（Morvane コンビニ）"), 22));
  column->addWidget(label(QStringLiteral("店長として登録"), 14));
  column->addWidget(label(QStringLiteral("クルーとして参加"), 14));
  column->addWidget(label(QStringLiteral("店舗情報"), 16, QFont::Bold));
  column->addWidget(label(QStringLiteral("店舗名"), 16));
  column->addWidget(label(QStringLiteral("店長のお名前"), 16));
  column->addWidget(label(QStringLiteral("名前"), 16));
  column->addWidget(label(QStringLiteral("店舗を登録して開始"), 14, QFont::Medium));
  column->addStretch();
  window.setGeometry(10, 10, 1280, 720);
  window.show();
  return application.exec();
}
