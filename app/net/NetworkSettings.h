#pragma once

#include <QSslConfiguration>
#include <QString>

// What the request front reads from the program's settings, in one place:
// the server address and port, the language of server messages, and the two
// transport settings of the main settings file, Setting/allowPlainHttp (plain
// HTTP to a server that is not on this machine) and Setting/caFile (a PEM file
// of CA certificates to trust besides the system's). Read on every call.
class NetworkSettings {
 public:
  static QString ServerAddr();
  static int Port();
  static int Language();  // 0 Chinese, 1 English; -1 is read as Chinese
  static bool AllowPlainHttp();
  static QString CaFile();
  // The port of the case server's web pages (Setting/pagesPort, 2084).
  static int PagesPort();
  // "http" where PlainHttpAllowedTo(host), else "https".
  static QString TransportScheme(const QString& host);

  // True for "localhost" and every loopback IPv4/IPv6 address.
  static bool IsLoopbackHost(const QString& host);
  // The transport rule: plain HTTP only to a loopback host or where
  // Setting/allowPlainHttp allows it (which earns one warning per process).
  static bool PlainHttpAllowedTo(const QString& host);
  // TLS 1.2 or later, the peer verified against the system's CA certificates
  // and those of the file named by Setting/caFile.
  static QSslConfiguration VerifiedTlsConfiguration();

  // Address of the AI alignment service, "host[:port]" ("Setting/aiServiceUrl");
  // the case server's own address and port when unset.
  static QString AiServiceUrl();

  static const char* const kAllowPlainHttpKey;  // "Setting/allowPlainHttp"
  static const char* const kCaFileKey;          // "Setting/caFile"
  static const char* const kPagesPortKey;       // "Setting/pagesPort"
  static const char* const kAiServiceUrlKey;    // "Setting/aiServiceUrl"
};
