#include "net/NetworkSettings.h"

#include <QDebug>
#include <mutex>

#include <QHostAddress>
#include <QSettings>

#include "IniSetting.h"

const char* const NetworkSettings::kAllowPlainHttpKey = "Setting/allowPlainHttp";
const char* const NetworkSettings::kCaFileKey = "Setting/caFile";
const char* const NetworkSettings::kPagesPortKey = "Setting/pagesPort";

namespace {

QVariant MainSetting(const char* key) {
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  settings.setIniCodec("UTF-8");
  return settings.value(QLatin1String(key));
}

}  // namespace

QString NetworkSettings::ServerAddr() { return IniSetting::GetServerAddr(); }
int NetworkSettings::Port() { return IniSetting::GetPort(); }
int NetworkSettings::Language() { return IniSetting::GetLanguage(); }

bool NetworkSettings::AllowPlainHttp() {
  const QString value = MainSetting(kAllowPlainHttpKey).toString().trimmed().toLower();
  return value == QLatin1String("1") || value == QLatin1String("true");
}

QString NetworkSettings::CaFile() { return MainSetting(kCaFileKey).toString(); }

int NetworkSettings::PagesPort() {
  bool ok = false;
  const int port = MainSetting(kPagesPortKey).toInt(&ok);
  return ok && port > 0 && port < 65536 ? port : 2084;
}

QString NetworkSettings::TransportScheme(const QString& host) {
  if (IsLoopbackHost(host)) return QStringLiteral("http");
  if (AllowPlainHttp()) {
    static std::once_flag warned;
    std::call_once(warned,
                   [] { qWarning() << "plain HTTP to a non-loopback server, allowed by Setting/allowPlainHttp"; });
    return QStringLiteral("http");
  }
  return QStringLiteral("https");
}

bool NetworkSettings::IsLoopbackHost(const QString& host) {
  QString h = host.trimmed();
  if (h.startsWith('[') && h.endsWith(']')) h = h.mid(1, h.size() - 2);
  if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(h) && address.isLoopback();
}
