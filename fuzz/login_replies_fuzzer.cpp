// Reply bodies of the sign-in calls: the parsers of the token, the user
// record, the permission list and the check-code answer take any bytes and
// always return (defaults for what is missing or of the wrong type).
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>

#include "net/GenerateJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray reply(reinterpret_cast<const char*>(data), int(size));
  const QString token = GenerateJson::ParseToken(reply);
  const UserInfo user = GenerateJson::ParseUserInfo(reply);
  const std::vector<QString> permissions = GenerateJson::ParseDataStringList(reply);
  const QVariant answer = GenerateJson::ParseDataVariant(reply);
  // Touch the results, so nothing is optimised away.
  volatile int sink =
      token.size() + user.userName.size() + user.position.size() + int(permissions.size()) + int(answer.isValid());
  (void)sink;
  return 0;
}
