/*
 * Turns short texts into authenticated, printable column text and back, and keeps the key for it
 * in an owner-only file. Seal and Open derive the same associated data from column and account, so
 * both must be given the same pair. LoadOrCreateKey relies on LoadKey to judge an existing file
 * and replaces one it can't use, after which texts sealed under the earlier key no longer open.
 * The functions share no state; an empty result or false is the sole sign of failure.
 */
#include "net/AccountSecret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char kVersionTag[] = "v1:";

// Frees the context on every early return in Seal and Open.
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The zero bytes keep the parts apart: column "ab" with account "c" gives other bytes than "a"
// with "bc". Changing the prefix, the order or the separators makes stored values unreadable.
QByteArray AssociatedData(const QString& column, const QString& account) {
  return QByteArray("Molvra/AccountInfo/v1") + '\0' + column.toUtf8() + '\0' + account.toUtf8();
}

bool OwnerOnly(const QString& path) {
#ifdef _WIN32
  // The per-user application-data folder is the user's own there.
  return QFileInfo(path).isFile();
#else
  // lstat looks at the link itself, so a symbolic link is refused even when its target would pass.
  // A missing file fails here too.
  struct stat info;
  const QByteArray local = QFile::encodeName(path);
  if (::lstat(local.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Mode 0600 or 0400 passes, 0640 does not, and the owner must be the effective user.
  return (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 && info.st_uid == ::geteuid();
#endif
}

// Writes the key to a temporary file created 0600 beside the target, then
// renames it over the target: the key never exists with a wider mode or
// half written.
bool WriteKeyFile(const QString& path, const QByteArray& key) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QString temp = path + ".tmp";
  // A leftover from an interrupted run would make the exclusive create below fail.
  QFile::remove(temp);
#ifdef _WIN32
  QFile file(temp);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  const bool written = file.write(key) == key.size() && file.flush();
  file.close();
#else
  const QByteArray local = QFile::encodeName(temp);
  const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // A short write counts as failure. The sync comes before the rename, so the final name is not
  // given to data still waiting to reach the disk.
  bool written = ::write(fd, key.constData(), key.size()) == key.size() && ::fsync(fd) == 0;
  // close stands first in the expression so the descriptor is released even when writing failed.
  written = ::close(fd) == 0 && written;
#endif
  if (!written) {
    QFile::remove(temp);
    return false;
  }
#ifdef _WIN32
  // QFile::rename refuses an existing target, so the old file has to go first.
  QFile::remove(path);
  return QFile::rename(temp, path);
#else
  if (::rename(local.constData(), QFile::encodeName(path).constData()) != 0) {
    QFile::remove(temp);
    return false;
  }
  return true;
#endif
}

}  // namespace

namespace AccountSecret {

QString Seal(const QByteArray& key, const QString& clear, const QString& column, const QString& account) {
  if (key.size() != kKeySize) return QString();
  const QByteArray plain = clear.toUtf8();
  // The limit counts UTF-8 bytes, not characters.
  if (plain.size() > kMaxSealedLength) return QString();
  // GCM must not see the same nonce twice under one key, so each call draws a new one; sealing a
  // text twice gives different results.
  QByteArray nonce(kNonceSize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1) return QString();
  const QByteArray aad = AssociatedData(column, account);

  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) return QString();
  QByteArray cipher(plain.size() + kTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(cipher.data());
  int length = 0;
  int total = 0;
  // The order matters: cipher, nonce length, then key and nonce, then the associated data (null
  // output), and the text last.
  if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                         reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.constData()),
                        aad.size()) != 1 ||
      EVP_EncryptUpdate(context.get(), out, &length, reinterpret_cast<const unsigned char*>(plain.constData()),
                        plain.size()) != 1)
    return QString();
  total = length;
  if (EVP_EncryptFinal_ex(context.get(), out + total, &length) != 1) return QString();
  total += length;
  // The tag exists only after the final step. GCM ciphertext is as long as its text, so the tag
  // fits exactly behind it.
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + total) != 1) return QString();
  cipher.resize(total + kTagSize);
  return QString::fromLatin1(kVersionTag) + QString::fromLatin1((nonce + cipher).toBase64());
}

bool Open(const QByteArray& key, const QString& sealed, const QString& column, const QString& account, QString* clear) {
  // Bounds the work before decoding. The longest text Seal makes is 8192 + 28 bytes, 10963
  // characters with the prefix, well below 16384.
  if (key.size() != kKeySize || sealed.size() > kMaxSealedLength * 2) return false;
  if (!sealed.startsWith(QLatin1String(kVersionTag))) return false;
  const QByteArray encoded = sealed.mid(int(sizeof(kVersionTag)) - 1).toLatin1();
  // Without the abort option, the decoder would skip invalid characters instead of failing.
  const auto decoded =
      QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return false;
  const QByteArray& bytes = *decoded;
  if (bytes.size() < kNonceSize + kTagSize) return false;
  const int cipherSize = bytes.size() - kNonceSize - kTagSize;
  if (cipherSize > kMaxSealedLength) return false;
  const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto* cipher = nonce + kNonceSize;
  QByteArray tag = bytes.right(kTagSize);
  const QByteArray aad = AssociatedData(column, account);

  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) return false;
  QByteArray plain(cipherSize + 1, '\0');  // never a zero-sized buffer
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int length = 0;
  if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                         nonce) != 1 ||
      EVP_DecryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.constData()),
                        aad.size()) != 1 ||
      EVP_DecryptUpdate(context.get(), out, &length, cipher, cipherSize) != 1)
    return false;
  int total = length;
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1) return false;
  // The tag is checked here. Bytes decrypted before this point are unproven, so the caller's
  // string is set only afterwards.
  if (EVP_DecryptFinal_ex(context.get(), out + total, &length) != 1) return false;
  total += length;
  plain.resize(total);
  *clear = QString::fromUtf8(plain);
  return true;
}

QByteArray LoadKey(const QString& path) {
  if (!OwnerOnly(path)) return QByteArray();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  // One byte more than a key is asked for, so an overlong file reads as 33 bytes and is refused
  // rather than cut.
  const QByteArray key = file.read(kKeySize + 1);
  return key.size() == kKeySize ? key : QByteArray();
}

QByteArray LoadOrCreateKey(const QString& path) {
  QByteArray key = LoadKey(path);
  if (!key.isEmpty()) return key;
  key.resize(kKeySize);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1) return QByteArray();
  // The key is handed out only once it is stored; otherwise values could be sealed under a key
  // that is lost at exit.
  return WriteKeyFile(path, key) ? key : QByteArray();
}

}  // namespace AccountSecret
