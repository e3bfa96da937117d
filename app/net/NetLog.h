#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The one place where request and reply bodies are made fit for the log:
// members that carry a password, a check code or a token are replaced by
// "***" at any depth, and so are the secret query values of the addresses
// in string members (signed download URLs). A body that is not JSON is summarised by its size, since
// nothing tells what it holds.
namespace NetLog {

QString RedactBody(const QByteArray& body);

// The URL with user info dropped and secret query values replaced.
QString RedactUrl(const QUrl& url);

// True for the member names whose values never reach a log.
bool IsSecretKey(const QString& key);

}  // namespace NetLog
