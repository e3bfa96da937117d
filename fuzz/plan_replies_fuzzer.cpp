// Reply bodies of the plan submission and the submitted-plan lists: the
// audit processes, the status check, the plain data answer, the submission
// records and the plan history take any bytes and always return.
#include <QByteArray>
#include <QList>
#include <QVariant>

#include <cstddef>
#include <cstdint>

#include "net/GenerateJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray reply(reinterpret_cast<const char*>(data), int(size));
  const QList<AuditProcessInfo> processes = GenerateJson::ParseAuditProcess(reply);
  const bool allowed = GenerateJson::ParseDataBool(reply);
  const QVariant answer = GenerateJson::ParseDataVariant(reply);
  const QList<SchemeRecordInfo> records = GenerateJson::ParseSchemeDetail(reply);
  const QList<SchemeBriefInfo> history = GenerateJson::ParseSchemeList(reply);
  // Unsigned: the parsed numbers may be anything an int holds.
  unsigned touched = unsigned(processes.size()) + unsigned(allowed) + unsigned(answer.isValid()) +
                     unsigned(records.size()) + unsigned(history.size());
  for (const AuditProcessInfo& process : processes)
    touched += unsigned(process.auditProcess.size()) + unsigned(process.seqNum);
  for (const SchemeRecordInfo& record : records)
    for (const SchemeInfo& scheme : record.schemes)
      touched += unsigned(scheme.upperFileName.size()) + unsigned(scheme.seqNum);
  volatile unsigned sink = touched;
  (void)sink;
  return 0;
}
