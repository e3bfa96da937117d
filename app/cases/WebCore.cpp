/*
 * Passes each call from the page on as a signal of the same arguments, but only after Allowed has
 * asked the gate.
 */
#include "cases/WebCore.h"

#include <QDebug>

WebCore::WebCore(QObject* parent) : QObject(parent) {}

bool WebCore::Allowed(const char* call) const {
  // Without a gate all calls pass. The gate is asked anew for each call, so its answer may change
  // as the view moves to other pages.
  if (!m_gate || m_gate()) return true;
  qWarning().noquote() << "WebCore:" << call << "refused: the view does not show the case server's pages";
  return false;
}

void WebCore::on_alignerCreateShow(QJsonObject value) {
  if (Allowed("on_alignerCreateShow")) emit toAlignerCreateShow(value);
}

void WebCore::on_widgetClose() {
  if (Allowed("on_widgetClose")) emit toWidgetClose();
}

void WebCore::on_submitToDesign(QString caseId, int createOption, int selectedDesignCenter) {
  if (Allowed("on_submitToDesign")) emit submitToDesign(caseId, createOption, selectedDesignCenter);
}

void WebCore::on_optionChange(int option) {
  if (Allowed("on_optionChange")) emit toOptionChange(option);
}

void WebCore::on_reviewScheme(int recNum, int seqNum, QString schemeName, QString roleName) {
  if (Allowed("on_reviewScheme")) emit toReviewScheme(recNum, seqNum, schemeName, roleName);
}
