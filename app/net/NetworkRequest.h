#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

#include "net/NetworkRequestFrame.h"

class QNetworkAccessManager;
class QNetworkReply;

// First argument of NetworkRequest's failure callback.
enum NetworkRequestErrorType : int {
  NETWORK_REQUEST_TIMEOUT = 0,  // no data moved for the transfer time-out
  NETWORK_REQUEST_ERROR = 2,    // any other network, TLS or HTTP error
};

// The asynchronous JSON client of the AI alignment service. One instance per
// process with one long-lived network access manager, on the GUI thread.
// SendJson returns at once; exactly one of the two callbacks runs later on
// the thread of this object, in the order the replies finish.
//
//   NetworkRequest::GetInstance()->SendJson(
//       "keypoint", REQUEST_POST, NetworkRequest::MapToJson({{"caseNo", id}}),
//       [](const QByteArray& body) { ... }, [](NetworkRequestErrorType type, const QByteArray& body) { ... });
//
// The address is "<scheme>://<Setting/aiServiceUrl>/api/v1/align/<operation>":
// HTTPS with the server's certificate verified, plain HTTP only where the
// request front's transport rule allows it. The login token is never sent.
class NetworkRequest : public QObject {
  Q_OBJECT

 public:
  using SuccessCallback = std::function<void(const QByteArray& reply)>;
  using FailureCallback = std::function<void(NetworkRequestErrorType type, const QByteArray& reply)>;

  static NetworkRequest* GetInstance();

  // The address of one of "add", "keypoint", "curve", "automaticsort"; empty
  // for any other operation or an unusable service address.
  static QString BuildUrl(const QString& operation);

  // Methods 0 to 3 (GET, POST, PUT, DELETE); an unknown code is answered
  // with a failure of type 2 and sends nothing.
  void SendJson(const QString& operation, const RequestMethod& method, const QByteArray& body, SuccessCallback success,
                FailureCallback failure);

  // Compact JSON of the map, members in key order; empty when a value cannot
  // be written as JSON.
  static QByteArray MapToJson(const QVariantMap& map);

  // True when `reply` is JSON and its "code" is not a number other than 0.
  static bool IsSuccessReply(const QByteArray& reply);

  // A transfer is abandoned when no data moves for this long (30000 ms by
  // default; tests shorten it). It also bounds the teeth upload.
  static void SetTransferTimeoutMs(int ms);
  static int TransferTimeoutMs();

  // Aborts `reply` once no data moved for TransferTimeoutMs(); TimedOut then
  // tells that abort from other errors.
  static void WatchTransfer(QNetworkReply* reply);
  static bool TimedOut(QNetworkReply* reply);

 private:
  NetworkRequest();

  QNetworkAccessManager* m_manager = nullptr;
};
