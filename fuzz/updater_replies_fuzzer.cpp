// Reply bodies the updater reads from the server: the envelope check and the
// three parsers take any bytes and always return, with empty values for what
// is missing or of the wrong type.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "update/GenerateJson.h"
#include "update/NetworkRequestFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray reply(reinterpret_cast<const char*>(data), int(size));
  update::NetworkRequestFrame& frame = update::NetworkRequestFrame::GetInstance();
  frame.SetResultFlag(0);
  frame.CheckReply(reply);
  int flag = 0;
  const QString version = update::GenerateJson::ParseSoftVersion(reply, flag);
  const QList<update::FileStat> files = update::GenerateJson::ParseUpdateFileList(reply);
  const update::FileStat installer = update::GenerateJson::ParseInstallerInfo(reply);
  int names = 0;
  for (const update::FileStat& file : files) names += file.webName.size() + file.sha256.size();
  volatile int sink = frame.GetResultFlag() + version.size() + flag + names + installer.webName.size();
  (void)sink;
  return 0;
}
