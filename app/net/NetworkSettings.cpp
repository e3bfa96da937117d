/*
 * Reads connection settings and derives the transport rules from them. Single values come through
 * IniSetting or MainSetting, without a cache here. IsLoopbackHost and AllowPlainHttp feed
 * PlainHttpAllowedTo, which decides the scheme, while VerifiedTlsConfiguration builds the TLS side
 * from the CA file setting.
 */
#include "net/NetworkSettings.h"

#include <QDebug>
#include <QHostAddress>
#include <QSettings>
#include <QSslCertificate>

#include <mutex>

#include "IniSetting.h"

const char* const NetworkSettings::kAllowPlainHttpKey = "Setting/allowPlainHttp";
const char* const NetworkSettings::kCaFileKey = "Setting/caFile";
const char* const NetworkSettings::kPagesPortKey = "Setting/pagesPort";
const char* const NetworkSettings::kAiServiceUrlKey = "Setting/aiServiceUrl";

namespace {

// A missing key yields an invalid QVariant, which callers see as an empty string or a failed toInt
// and replace by their default. The codec is set before reading so that non-ASCII values, such as
// a file path, decode as UTF-8.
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
  // Anything but "1" or "true" means no, including a missing key; " TRUE " counts as yes after
  // trimming and lowering.
  const QString value = MainSetting(kAllowPlainHttpKey).toString().trimmed().toLower();
  return value == QLatin1String("1") || value == QLatin1String("true");
}

QString NetworkSettings::CaFile() { return MainSetting(kCaFileKey).toString(); }

int NetworkSettings::PagesPort() {
  bool ok = false;
  const int port = MainSetting(kPagesPortKey).toInt(&ok);
  // "8080" is used; "abc", "0" and "70000" all fall back to 2084.
  return ok && port > 0 && port < 65536 ? port : 2084;
}

QString NetworkSettings::TransportScheme(const QString& host) {
  return PlainHttpAllowedTo(host) ? QStringLiteral("http") : QStringLiteral("https");
}

bool NetworkSettings::IsLoopbackHost(const QString& host) {
  QString h = host.trimmed();
  // QHostAddress takes IPv6 without brackets, so "[::1]" becomes "::1". Names other than localhost
  // are not resolved: setAddress fails and the host counts as remote.
  if (h.startsWith('[') && h.endsWith(']')) h = h.mid(1, h.size() - 2);
  if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(h) && address.isLoopback();
}

bool NetworkSettings::PlainHttpAllowedTo(const QString& host) {
  // Loopback is settled before the setting is read, so a local server never triggers the warning.
  if (IsLoopbackHost(host)) return true;
  if (!AllowPlainHttp()) return false;
  static std::once_flag warned;
  std::call_once(warned,
                 [] { qWarning() << "plain HTTP to a non-loopback server, allowed by Setting/allowPlainHttp"; });
  return true;
}

QSslConfiguration NetworkSettings::VerifiedTlsConfiguration() {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setProtocol(QSsl::TlsV1_2OrLater);
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const QString caFile = CaFile();
  if (!caFile.isEmpty()) {
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (extra.isEmpty()) qWarning().noquote() << "no CA certificate could be read from" << caFile;
    QList<QSslCertificate> all = config.caCertificates();
    // Added to the existing CA list, not put in its place; an unreadable file only warns and
    // leaves that list as it was.
    all.append(extra);
    config.setCaCertificates(all);
  }
  return config;
}

QString NetworkSettings::AiServiceUrl() {
  const QString value = MainSetting(kAiServiceUrlKey).toString().trimmed();
  if (!value.isEmpty()) return value;
  const QString host = ServerAddr().trimmed();
  const int port = Port();
  return port > 0 && !host.isEmpty() ? host + QLatin1Char(':') + QString::number(port) : host;
}
