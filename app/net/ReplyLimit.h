#pragma once

#include <QtGlobal>

class QNetworkReply;

// Bounds on what the program reads from the network. A reply that announces
// or brings more than its bound is aborted, and nothing of it is used.
namespace ReplyLimit {

// JSON replies of the case server and the AI service, as the updater bounds them.
constexpr qint64 kMaxJsonReplyBytes = 8LL * 1024 * 1024;
// Plain content fetched whole into memory (avatars, photos).
constexpr qint64 kMaxContentBytes = 64LL * 1024 * 1024;
// An object whose size the file list did not announce.
constexpr qint64 kMaxUnannouncedObjectBytes = 512LL * 1024 * 1024;

// The most an object download may bring: the announced size (bytes, -1 when
// none was announced) with a margin.
qint64 ObjectBound(qint64 announcedBytes);

// Aborts `reply` as soon as its Content-Length or the bytes received pass
// `maxBytes`; Exceeded tells that abort from other errors afterwards.
void Watch(QNetworkReply* reply, qint64 maxBytes);
bool Exceeded(const QNetworkReply* reply);

}  // namespace ReplyLimit
