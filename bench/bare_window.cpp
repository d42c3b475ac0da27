// The floor for the start-up benchmark: a bare Qt Widgets program that shows one empty window
// named "morvhost" at the same size as the real host.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("morvhost"));
  window.setGeometry(10, 10, 1280, 720);
  window.show();
  return application.exec();
}
