/*
 * Builds request paths by joining fixed endpoints with encoded values, and recognises the
 * endpoints that issue tokens. The builders go through Path, which encodes each segment, and add
 * any query afterwards, so that its "?" and "&" stay unencoded.
 */
#include "net/ServerApi.h"

#include <QUrl>

bool ServerApi::IssuesToken(const QString& path) {
  static const char* const kTokenEndpoints[] = {kLoginToken, kQiNiuToken};
  // Without a "?" indexOf gives -1, and left(-1) returns the whole string. "/login/token/?x=1"
  // ends up as "login/token" once the slashes are stripped.
  QString endpoint = path.left(path.indexOf('?'));
  while (endpoint.startsWith('/')) endpoint.remove(0, 1);
  while (endpoint.endsWith('/')) endpoint.chop(1);
  for (const char* known : kTokenEndpoints)
    if (endpoint.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString ServerApi::EncodeSegment(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QString ServerApi::EncodeQueryValue(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value, ","));
}

QString ServerApi::Path(const char* endpoint, const QStringList& segments) {
  QString path = QString::fromLatin1(endpoint);
  // A "/" inside a value is encoded too: "a/b" becomes the single segment "a%2Fb".
  for (const QString& segment : segments) path += QLatin1Char('/') + EncodeSegment(segment);
  return path;
}

QString ServerApi::CaseListPath(const char* endpoint, int page, int pageSize, const QString& statusList,
                                const QString& searchText) {
  QString path = Path(endpoint, {QString::number(page), QString::number(pageSize)});
  // Both values go into one arg call: encoded text holds sequences such as "%20", which a second,
  // chained arg could take for a place marker.
  if (!statusList.isEmpty())
    path +=
        QStringLiteral("?queryStatus=%1&queryParam=%2").arg(EncodeQueryValue(statusList), EncodeQueryValue(searchText));
  else
    path += QStringLiteral("?queryParam=%1").arg(EncodeQueryValue(searchText));
  return path;
}

QString ServerApi::RelatedCasesPath(const QString& caseId) { return Path(kCaseListInfo, {caseId, "1", "30"}); }

QString ServerApi::ModifyUserIconPath(const QString& fileUrl) {
  QStringList segments = fileUrl.split('/');
  // A leading "/" makes split return an empty first element, which would put "//" into the path.
  // "/a/b.png" thus adds "/a/b.png", not "//a/b.png".
  if (fileUrl.startsWith('/')) segments.removeFirst();
  return Path(kModifyUserIcon, segments);
}

QString ServerApi::AuditProcessPath(const QString& caseId, int language) {
  QString path = WithCaseId(kCaseAuditProcess, caseId);
  if (language != 0) path += QStringLiteral("?lang=en");
  return path;
}

QString ServerApi::CaseWithTwoNumbers(const char* endpoint, const QString& caseId, int a, int b) {
  return Path(endpoint, {caseId, QString::number(a), QString::number(b)});
}
