#pragma once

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
  // "https" unless the host is a loopback address or plain HTTP is allowed
  // by the setting (which earns one warning per process).
  static QString TransportScheme(const QString& host);

  // True for "localhost" and every loopback IPv4/IPv6 address.
  static bool IsLoopbackHost(const QString& host);

  static const char* const kAllowPlainHttpKey;  // "Setting/allowPlainHttp"
  static const char* const kCaFileKey;          // "Setting/caFile"
  static const char* const kPagesPortKey;       // "Setting/pagesPort"
};
