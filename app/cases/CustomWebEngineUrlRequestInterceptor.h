#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Puts the login token on the requests a case page makes to the case
// server's pages, read anew for each request; a request to any other address
// goes out without it.
class CustomWebEngineUrlRequestInterceptor : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  explicit CustomWebEngineUrlRequestInterceptor(QObject* parent = nullptr);

  void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
