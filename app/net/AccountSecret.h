#pragma once

#include <QByteArray>
#include <QString>

// Protection of the remembered password and login token (AES-256-GCM).
//
// Column text: "v1:" then base64 of nonce (12 bytes), ciphertext and tag
// (16 bytes). The associated data names the column and the account, so a
// value copied into another row or column does not open. Every failure
// (damage, other key, other row, text longer than kMaxSealedLength) reads
// as absent; nothing secret is logged.
//
// The key is 32 random bytes in a file of its own, created with mode 0600 in
// one step (a temporary file renamed over the target). A key file that group
// or others may read is not used.
namespace AccountSecret {

inline constexpr int kKeySize = 32;
inline constexpr int kNonceSize = 12;
inline constexpr int kTagSize = 16;
inline constexpr int kMaxSealedLength = 8192;

// Empty when the clear text is too long or the cipher fails.
QString Seal(const QByteArray& key, const QString& clear, const QString& column, const QString& account);
// False (clear untouched) unless the text opens under this key, column and
// account.
bool Open(const QByteArray& key, const QString& sealed, const QString& column, const QString& account, QString* clear);

// The key of the file; empty when it is missing, of another size, or
// readable by others.
QByteArray LoadKey(const QString& path);
// The usable key of the file, or a new one written in its place; empty when
// none can be written.
QByteArray LoadOrCreateKey(const QString& path);

}  // namespace AccountSecret
