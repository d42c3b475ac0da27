// morvhost for Linux: opens the main window, starts the engine on the application module and runs
// the event loop until the window is closed.

#include "engine_project.h"
#include "entry_arguments.h"
#include "host_window.h"
#include "version_info.h"

#include <QApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// A logout or `kill` closes the window the way the user would, so the engine is released first.
void closeOnTermination(morv::host::HostWindow& window, QObject* context) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
    return;
  }
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [&window] {
    char byte;
    [[maybe_unused]] ssize_t got = ::read(signalPipe[0], &byte, 1);
    if (QWidget* native = window.nativeWindow()) {
      native->close();
    }
  });
  struct sigaction action {};
  action.sa_handler = &onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral(MORV_COMPANY_NAME));
  QCoreApplication::setApplicationName(QStringLiteral(MORV_PRODUCT_NAME));
  QCoreApplication::setApplicationVersion(QStringLiteral(MORV_VERSION_STRING));
  QApplication::setQuitOnLastWindowClosed(false);

  morv::host::EngineProject project("data");
  project.setEntryArguments(morv::host::CollectEntryArguments(argc, argv));

  int exitCode = 1;
  {
    morv::host::HostWindow window(project);
    if (window.OpenWindow(QStringLiteral("morvhost"), QPoint(10, 10), QSize(1280, 720))) {
      window.SetQuitWhenClosed(true);
      closeOnTermination(window, &application);
      application.exec();
      exitCode = 0;
    }
  }
  return exitCode;
}
