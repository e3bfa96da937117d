/*
 * Compares the request's address with the case pages' origin before touching any header, then sets
 * the token in the byte form that setHttpHeader takes.
 */
#include "cases/CustomWebEngineUrlRequestInterceptor.h"

#include "cases/CasePageUrl.h"
#include "net/NetworkRequestFrame.h"

CustomWebEngineUrlRequestInterceptor::CustomWebEngineUrlRequestInterceptor(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent) {}

void CustomWebEngineUrlRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (!IsCasePagesOrigin(info.requestUrl())) return;
  info.setHttpHeader("Authorization", NetworkRequestFrame::GetLoginToken().toLocal8Bit());
}
