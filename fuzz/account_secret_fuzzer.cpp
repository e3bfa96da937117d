// A stored column text, as the database may hold it after damage or
// tampering: it opens to a clear value or is refused, never more. Every
// input is tried as the text itself and, split at its first byte, against a
// real sealed value with bytes flipped.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/AccountSecret.h"

namespace {

const QByteArray& Key() {
  static const QByteArray key(AccountSecret::kKeySize, '\x5a');
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  QString clear;
  const QString text = QString::fromUtf8(bytes);
  if (AccountSecret::Open(Key(), text, "passWord", "demo", &clear)) {
    // Only a sealing of this key, column and account opens; the fuzzer
    // cannot forge a GCM tag.
    if (!text.startsWith("v1:")) std::abort();
  }
  if (AccountSecret::Open(Key(), "v1:" + QString::fromLatin1(bytes.toBase64()), "loginToken", "demo", &clear))
    std::abort();

  // A real value with the input's bytes xor-ed over it must not open unless
  // nothing changed.
  const QString sealed = AccountSecret::Seal(Key(), "demo1234", "passWord", "demo");
  QByteArray raw = QByteArray::fromBase64(sealed.mid(3).toLatin1());
  bool changed = false;
  for (int i = 0; i < bytes.size() && i < raw.size(); ++i) {
    raw[i] = char(raw[i] ^ bytes[i]);
    changed = changed || bytes[i] != 0;
  }
  const bool opened =
      AccountSecret::Open(Key(), "v1:" + QString::fromLatin1(raw.toBase64()), "passWord", "demo", &clear);
  if (changed && opened) std::abort();
  if (!changed && (!opened || clear != "demo1234")) std::abort();
  return 0;
}
