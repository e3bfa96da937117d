// Writes Qt's qwebchannel.js, which the QtWebChannel library carries as a
// resource, to the file named on the command line.
#include <QCoreApplication>
#include <QFile>
#include <QWebChannel>

#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: molvra-extract-webchannel-script OUT\n");
    return 2;
  }
  QWebChannel keepLinked;  // the resource comes with the library
  QFile in(":/qtwebchannel/qwebchannel.js");
  QFile out(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "Qt's qwebchannel.js resource is missing\n");
    return 1;
  }
  const QByteArray script = in.readAll();
  if (script.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script) != script.size())
    return 1;
  return 0;
}
