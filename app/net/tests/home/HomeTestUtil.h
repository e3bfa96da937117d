#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "SessionStore.h"
#include "app/net/tests/login/LoginTestUtil.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"

// Runs `action` once, on the first modal window of type T, then stops
// looking. Keep it alive until the modal loop that shows T has ended.
template <typename T>
class OnModal {
 public:
  explicit OnModal(std::function<void(T*)> action) : m_action(std::move(action)) {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!window) return;
      m_timer.stop();
      m_seen = true;
      m_action(window);
    });
    m_timer.start();
  }
  bool Seen() const { return m_seen; }

 private:
  std::function<void(T*)> m_action;
  QTimer m_timer;
  bool m_seen = false;
};

// Signs in through the request front as the app does: token, user, role and
// permissions in the session. False when any call fails.
inline bool SignIn(const QString& account, const QString& password) {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (!front->Request(ServerApi::kLoginToken, REQUEST_POST, GenerateJson::BuildLoginJson(account, password, false)))
    return false;
  NetworkRequestFrame::SetLoginToken(GenerateJson::ParseToken(front->GetReplyData()));
  if (!front->Request(ServerApi::kSysUser, REQUEST_GET)) return false;
  const UserInfo user = GenerateJson::ParseUserInfo(front->GetReplyData());
  SessionStore& session = SessionStore::GetInstance();
  session.SetUserInfo(user);
  session.SetRoleId(user.position);
  if (!front->Request(ServerApi::kSysUserView, REQUEST_GET)) return false;
  QStringList permissions;
  for (const QString& id : GenerateJson::ParseDataStringList(front->GetReplyData())) permissions << id;
  session.SetPermissions(permissions);
  return true;
}

// Both languages, for the tests that run in each.
inline const int kLanguages[] = {0, 1};
