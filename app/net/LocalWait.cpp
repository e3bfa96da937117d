/*
 * Keeps one nesting depth for the GUI thread: scopes raise and lower it, and allEnded fires when
 * it returns to 0, so nested waits signal once.
 */
#include "net/LocalWait.h"

#include <QCoreApplication>
#include <QThread>

namespace {

bool OnGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

LocalWait* LocalWait::Instance() {
  // Lives to the end of the process, like the request front.
  static LocalWait* instance = new LocalWait;
  return instance;
}

bool LocalWait::Active() { return OnGuiThread() && Instance()->m_depth > 0; }

LocalWaitScope::LocalWaitScope() : m_counted(OnGuiThread()) {
  if (m_counted) ++LocalWait::Instance()->m_depth;
}

LocalWaitScope::~LocalWaitScope() {
  // The thread test is kept from construction, so each decrement matches an increment.
  if (!m_counted) return;
  LocalWait* waits = LocalWait::Instance();
  if (--waits->m_depth == 0) emit waits->allEnded();
}
