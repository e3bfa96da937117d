#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// Addresses of the case server's web pages: the server address, the pages
// port (Setting/pagesPort), the page name and its query, every value
// percent-encoded, and "useLanguage=en" last when the program speaks English.
// The scheme follows the request front's rule (HTTPS unless loopback or
// allowed by Setting/allowPlainHttp).
QUrl CasePageUrl(const QString& page, const QList<QPair<QString, QString>>& query = {});
// scheme://host:port of the pages; empty without a server address.
QUrl CasePagesOrigin();
// The same scheme, host and port as the pages.
bool IsCasePagesOrigin(const QUrl& url);
