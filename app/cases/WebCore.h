#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>

// The object a case server page reaches through the web channel as "CoreId".
// The page calls the slots, the hosts listen to what they emit; the first two
// signals go from the program to the page. A host gates the slots so that
// only its own server's pages are heard.
class WebCore : public QObject {
  Q_OBJECT

 public:
  explicit WebCore(QObject* parent = nullptr);

  // Calls from the page are acted on only while this answers true.
  void SetGate(std::function<bool()> gate) { m_gate = std::move(gate); }

 signals:
  void triggerOnDownload();
  void triggerOnSchemeMsgLoad(int recNUm, int seqNum, QString schemeName, bool judgeStatus, int tpProcess);
  void triggerOnRestartCase(QString restartCaseId);
  void toAlignerCreateShow(QJsonObject value);
  void toWidgetClose();
  void toReviewScheme(int recNum, int seqNum, QString schemeName, QString roleName);
  void submitToDesign(QString caseId, int createOption, int selectedDesignCenter);
  void toOptionChange(int option);

 public slots:
  void on_alignerCreateShow(QJsonObject value);
  void on_widgetClose();
  void on_submitToDesign(QString caseId, int createOption, int selectedDesignCenter);
  void on_optionChange(int option);
  void on_reviewScheme(int recNum, int seqNum, QString schemeName, QString roleName);

 private:
  bool Allowed(const char* call) const;

  std::function<bool()> m_gate;
};
