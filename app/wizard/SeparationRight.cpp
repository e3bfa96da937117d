/*
 * Chooses the rule by role: the case's designer is held to the first rule alone, with no fallback
 * to the manager permission when it fails.
 */
#include "wizard/SeparationRight.h"

#include <QString>

#include "CurrentCaseStore.h"
#include "SessionStore.h"

bool HasSeparationRight() {
  const SessionStore& session = SessionStore::GetInstance();
  const CurrentCaseStore& current = CurrentCaseStore::GetInstance();
  if (current.GetDesigner() == session.GetUserInfo().id)
    return session.HasPermission(QStringLiteral("separateTeethBtn")) &&
           current.GetCaseStatus() >= SessionStore::MODEL_PROCESSING;
  return session.HasPermission(QStringLiteral("manageSeparateTeethBtn"));
}
