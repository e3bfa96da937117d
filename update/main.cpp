#include <QCoreApplication>
#include <QTextStream>

// The updater's version check and download come with its own work; until then
// it only states what it would be started with and ends.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream(stderr) << "MolvraUpdate: no update source configured; nothing to do.\n";
  return 0;
}
