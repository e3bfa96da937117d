#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "FileStat.h"

namespace update {

// The three server replies the updater reads. Every parser is total: a body
// that is not the expected shape gives the empty value and changes nothing else.
class GenerateJson : public QObject {
  Q_OBJECT

 public:
  // data.softVersion (empty when missing); data.updateFlag into `flag` when
  // it is a number (0 for a number that is not whole).
  static QString ParseSoftVersion(const QByteArray& body, int& flag);
  // One record per element of the data array, in order.
  static QList<FileStat> ParseUpdateFileList(const QByteArray& body);
  static FileStat ParseInstallerInfo(const QByteArray& body);
  // The Chinese text of a server code; empty for a code not in the table.
  static QString GetErrorMessage(int code);
};

}  // namespace update
