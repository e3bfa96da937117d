// Feeds arbitrary bytes as a "case/client/getPcFiles" reply through the
// parser and the rules that turn server names into local paths: every path
// must lie inside the case folder, or be refused (empty).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QDir>
#include <QString>

#include "net/GenerateJson.h"
#include "net/SyncObjectKey.h"

namespace {

const QString kWork = QStringLiteral("/fuzz/work");
const QString kCase = QStringLiteral("/fuzz/work/1024");

[[noreturn]] void Escaped(const FileStat& file) {
  std::fprintf(stderr, "path outside the case folder: key '%s' name '%s' -> '%s'\n", qPrintable(file.fileUrl),
               qPrintable(file.fileName), qPrintable(file.filePath));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<int>(size));
  for (FileStat file : GenerateJson::ParseRemoteFileList(reply)) {
    SyncObjectKey::ResolveRemoteRecord(file, kWork, kCase);
    if (file.filePath.isEmpty()) continue;
    const QString& path = file.filePath;
    if (!path.startsWith(kCase + '/') || path.size() == kCase.size() + 1 || QDir::cleanPath(path) != path ||
        path.contains('\\') || path.contains(':'))
      Escaped(file);
    for (const QChar c : path)
      if (c.unicode() < 0x20 || c.unicode() == 0x7f) Escaped(file);
    for (const QString& segment : path.mid(kCase.size() + 1).split('/'))
      if (segment.isEmpty() || segment == "." || segment == "..") Escaped(file);
  }
  return 0;
}
