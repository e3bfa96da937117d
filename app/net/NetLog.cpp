/*
 * Turns bodies and URLs into text for the log with secret values masked. RedactBody parses the
 * JSON and lets Redact walk the tree; strings that are web addresses with a query go on to
 * RedactUrl. Both paths ask IsSecretKey, so a new secret name has to be added in one place only.
 */
#include "net/NetLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QUrlQuery>

namespace {

// Works on copies and returns the changed value, so each level must store the result back. For
// example {"data":{"id":3,"token":"a"}} becomes {"data":{"id":3,"token":"***"}}.
QJsonValue Redact(const QJsonValue& value) {
  if (value.isObject()) {
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      // A secret member is replaced whole, even if it holds an object or array, so nothing nested
      // in it is visited.
      if (NetLog::IsSecretKey(it.key()))
        it.value() = QStringLiteral("***");
      else
        it.value() = Redact(it.value());
    }
    return object;
  }
  if (value.isArray()) {
    QJsonArray array = value.toArray();
    for (int i = 0; i < array.size(); ++i) array[i] = Redact(array[i]);
    return array;
  }
  // A signed download address is a credential as well: its query goes.
  if (value.isString()) {
    const QString text = value.toString();
    if ((text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) &&
        text.contains('?'))
      return NetLog::RedactUrl(QUrl(text, QUrl::TolerantMode));
  }
  return value;
}

}  // namespace

bool NetLog::IsSecretKey(const QString& key) {
  // The lookup is exact and case-sensitive, which is why both "password" and "passWord" are
  // listed.
  static const QSet<QString> kSecret = {"token",      "password",    "passWord",     "newPassword",
                                        "rePassword", "oldPassword", "checkCode",    "loginToken",
                                        "upToken",    "uploadToken", "Authorization"};
  return kSecret.contains(key);
}

QString NetLog::RedactBody(const QByteArray& body) {
  if (body.isEmpty()) return QString();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || document.isNull())
    return QStringLiteral("<%1 bytes, not JSON>").arg(body.size());
  // Redact takes a value, not a document. It keeps the root's kind, so an object comes back as an
  // object and an array as an array.
  const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
  const QJsonValue clean = Redact(root);
  const QJsonDocument out = clean.isObject() ? QJsonDocument(clean.toObject()) : QJsonDocument(clean.toArray());
  return QString::fromUtf8(out.toJson(QJsonDocument::Compact));
}

QString NetLog::RedactUrl(const QUrl& url) {
  QUrl clean = url.adjusted(QUrl::RemoveUserInfo);
  if (clean.hasQuery()) {
    QUrlQuery query(clean);
    auto items = query.queryItems(QUrl::FullyEncoded);
    // Names, order and repeated items stay: "?id=7&token=abc" becomes "?id=7&token=***".
    for (auto& item : items)
      if (IsSecretKey(item.first)) item.second = QStringLiteral("***");
    query.setQueryItems(items);
    clean.setQuery(query);
  }
  return clean.toString(QUrl::FullyEncoded);
}
