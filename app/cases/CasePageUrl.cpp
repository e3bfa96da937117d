/*
 * Builds the addresses of the case server's pages from the settings and checks other addresses
 * against them. The settings are read on each call, so a changed server applies at once.
 */
#include "cases/CasePageUrl.h"

#include <QUrlQuery>

#include "IniSetting.h"
#include "net/NetworkSettings.h"

QUrl CasePagesOrigin() {
  const QString host = NetworkSettings::ServerAddr().trimmed();
  if (host.isEmpty()) return QUrl();
  QUrl origin;
  origin.setScheme(NetworkSettings::TransportScheme(host));
  origin.setHost(host);
  origin.setPort(NetworkSettings::PagesPort());
  return origin;
}

QUrl CasePageUrl(const QString& page, const QList<QPair<QString, QString>>& query) {
  QUrl url = CasePagesOrigin();
  // Without a server the result is empty, not a relative address.
  if (url.isEmpty()) return QUrl();
  url.setPath("/" + page);
  QUrlQuery items;
  // Encoding first keeps separators inside a value: "a&b" becomes "a%26b" and stays one item.
  for (const auto& item : query)
    items.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(item.first)),
                       QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
  if (IniSetting::GetLanguage() == 1) items.addQueryItem("useLanguage", "en");
  url.setQuery(items);
  return url;
}

bool IsCasePagesOrigin(const QUrl& url) {
  const QUrl origin = CasePagesOrigin();
  return origin.isValid() && !origin.isEmpty() && url.scheme() == origin.scheme() &&
         url.host().compare(origin.host(), Qt::CaseInsensitive) == 0 && url.port(-1) == origin.port() &&
         url.userInfo().isEmpty();
}
