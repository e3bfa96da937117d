#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <map>

#include "widgets/ScaleFactor.h"

// Small helpers shared by the screens of several subsystems.

// Whole-text validators (partial input is false).
bool IsNonNegativeInteger(const QString& text);
bool IsMobileNumber(const QString& text);
bool IsValidUserName(const QString& text);

// Case ids come from the server and end up in local paths and request paths:
// only letters, digits, '-' and '_' are accepted. Anything else is refused
// with a logged error.
bool IsValidCaseId(const QString& caseId);
// The case id percent-encoded for use as one URL path segment.
QString EncodeCaseIdForUrl(const QString& caseId);

// 2r x 2r pixmap of the source masked to a circle; null for a null source.
QPixmap RoundedPixmap(const QPixmap& source, int radius);
// Pixmap of an image file, null when it cannot be read.
QPixmap LoadPixmap(const QString& path);
// SVG rendered at the display scale and shown at the logical size.
QPixmap RenderScaledPixmap(const QString& svgPath, const QSize& logicalSize);

// name + "_" + today's date as yyyyMMdd.
QString AppendDateSuffix(const QString& name);

// The data folder "molvraData" under the data-folder root (see
// platform/PlatformPaths.h), created when missing; no trailing separator.
QString GetDataFolderPath();

// Tooth positions 1..32 in Universal order.
const QList<int>& GetToothIndexList();
// FDI number of a position 1..32, -1 otherwise.
int ToothIndexToFDI(int position);

struct FDIRange {
  int first = -1;
  int last = -1;
  QList<int> chartOrder;  // the 32 FDI numbers as a dental chart reads
};
FDIRange GetFDIRange(int fdiA, int fdiB);

// Smallest integer from 1 upward that is not a key of the map.
template <typename Map>
int CountUnusedIndex(const Map& map) {
  int candidate = 1;
  bool found = true;
  while (found) {
    found = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
      if (it.key() == candidate) {
        ++candidate;
        found = true;
        break;
      }
    }
  }
  return candidate;
}
template <typename V>
int CountUnusedIndex(const std::map<int, V>& map) {
  int candidate = 1;
  while (map.count(candidate)) ++candidate;
  return candidate;
}

// Mutually exclusive panels: at most one of the list is shown at a time.
void AddExclusiveWidget(QList<QWidget*>& list, QWidget* widget);
void HideExclusiveWidgets(const QList<QWidget*>& list);
void ShowExclusiveWidget(const QList<QWidget*>& list, QWidget* widget);

// Adds every leaf of the object to the map under dotted keys (array elements
// by position). Whole numbers become decimal text, numbers with a fraction
// "0", booleans and null the empty text.
void JsonObjectToStringMap(const QJsonObject& object, QMap<QString, QString>& map, const QString& prefix = QString());
