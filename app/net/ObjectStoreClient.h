#pragma once

#include <QString>
#include <QUrl>

// Puts one file into object storage: a multipart form POST with the fields
// "token", "key" and "file" to the upload URL (Setting/uploadUrl, by default
// the case server's "objects/upload"), run in a local event loop on the
// calling thread. HTTPS with certificate verification, plain HTTP only to a
// loopback host or with Setting/allowPlainHttp. The token travels only in the
// form body and is never logged. One client per file.
class ObjectStoreClient {
 public:
  struct PutResult {
    int code = 0;     // HTTP status of the store; -1 when no reply came
    QString message;  // the store's error text or the network error
    QString key;      // the key under which the store says it stored the file
  };

  ObjectStoreClient();

  PutResult Put(const QString& token, const QString& key, const QString& localPath);

  // The upload URL by the rule above; invalid when the transport rule refuses it.
  static QUrl UploadUrl();

 private:
  QUrl m_url;
};
