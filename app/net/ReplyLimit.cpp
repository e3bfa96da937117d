/*
 * Enforces a byte limit on a running network reply. Watch hooks two signals of the reply, and the
 * first breach marks the reply with a property and aborts it; Exceeded later reads that mark.
 */
#include "net/ReplyLimit.h"

#include <QNetworkReply>
#include <QVariant>

namespace {

const char* const kExceededProperty = "molvraReplyTooLarge";

void Refuse(QNetworkReply* reply) {
  // The mark must come first: abort() emits finished() at once, and handlers run from there
  // already ask Exceeded.
  reply->setProperty(kExceededProperty, true);
  reply->abort();
}

}  // namespace

qint64 ReplyLimit::ObjectBound(qint64 announcedBytes) {
  if (announcedBytes < 0) return kMaxUnannouncedObjectBytes;
  // The margin is 64 KiB up to 4 MiB and 1/64 of the size above that: 64 MiB may bring 65 MiB.
  return announcedBytes + qMax<qint64>(64 * 1024, announcedBytes / 64);
}

void ReplyLimit::Watch(QNetworkReply* reply, qint64 maxBytes) {
  if (!reply) return;
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maxBytes) Refuse(reply);
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
    if (received > maxBytes && !reply->property(kExceededProperty).toBool()) Refuse(reply);
  });
}

bool ReplyLimit::Exceeded(const QNetworkReply* reply) { return reply && reply->property(kExceededProperty).toBool(); }
