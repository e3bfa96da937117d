// molvra-startup-peer: the start-up timer's peer, a minimal Qt program that
// shows an empty window of the login window's size (480 x 650) and prints
// "shown" once the window system shows it. It loads Qt's widgets alone.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget empty;
  empty.resize(480, 650);
  empty.show();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (empty.windowHandle() && empty.windowHandle()->isExposed()) {
      std::printf("shown\n");
      std::fflush(stdout);
      app.quit();
    }
  });
  poll.start(1);
  return app.exec();
}
