#pragma once

#include <QString>
#include <QVector>

#include "net/ServerRecords.h"

// One listed plan of a submission, as the list shows it.
struct SchemeListEntry {
  QString schemeName;
  int recNum = 0;
  int seqNum = 0;
  int reviewStatus = 0;
  SchemeInfo info;
};

// One submission: its local time "yyyy/MM/dd HH:mm" and its listed plans.
struct SchemeListRecord {
  QString submitTime;
  int recNum = 0;
  QVector<SchemeListEntry> entries;
};
