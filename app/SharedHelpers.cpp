/*
 * Gathers stateless helpers for text checks, pixmaps, tooth numbering, exclusive panels and JSON
 * flattening. The text validators share one whole-text matcher, and the tooth functions read two
 * constant tables built on first use: one maps positions to FDI numbers, the other gives the order
 * in which a chart shows them. The panel functions work on a list that the caller owns, and they
 * neither create nor delete widgets.
 */
#include "SharedHelpers.h"

#include <QBitmap>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QRegExp>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "platform/PlatformPaths.h"

namespace {

// QRegExpValidator answers Intermediate for text that could still grow into a match, so only
// Acceptable counts here. The copy is needed because validate takes its text by non-const
// reference.
bool WholeTextMatches(const QString& pattern, const QString& text) {
  QRegExpValidator validator{QRegExp(pattern)};
  QString copy = text;
  int pos = 0;
  return validator.validate(copy, pos) == QValidator::Acceptable;
}

// Upper row from 18 to 28, then lower row from 48 to 38. GetFDIRange relies on this order, which
// differs from that of PositionToFdi, where the lower teeth run from 38 to 48.
const QList<int>& ChartOrder() {
  static const QList<int> order = {18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28,
                                   48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38};
  return order;
}

const QMap<int, int>& PositionToFdi() {
  static const QMap<int, int> table = [] {
    QMap<int, int> t;
    for (int i = 1; i <= 8; ++i) t[i] = 19 - i;    // 18 .. 11
    // Position 9 gives 12 + 9 = 21 and position 16 gives 28.
    for (int i = 9; i <= 16; ++i) t[i] = 12 + i;   // 21 .. 28
    for (int i = 17; i <= 24; ++i) t[i] = 55 - i;  // 38 .. 31
    for (int i = 25; i <= 32; ++i) t[i] = 16 + i;  // 41 .. 48
    return t;
  }();
  return table;
}

}  // namespace

// Leading zeros fail, so "0" and "10" pass but "007" does not. The length is not limited, so a
// passing text may still be too large for an int.
bool IsNonNegativeInteger(const QString& text) { return WholeTextMatches("^(0|[1-9][0-9]*)$", text); }

// A 1, two digits from the accepted pairs, then eight more: a number starting with 138 can pass,
// one starting with 140 cannot.
bool IsMobileNumber(const QString& text) {
  return WholeTextMatches("^1([358][0-9]|4[579]|66|7[0135678]|9[89])[0-9]{8}$", text);
}

bool IsValidUserName(const QString& text) { return WholeTextMatches("^[a-zA-Z0-9_-]{4,16}$", text); }

bool IsValidCaseId(const QString& caseId) {
  static const QRegularExpression pattern("^[A-Za-z0-9_-]+$");
  if (pattern.match(caseId).hasMatch()) return true;
  qCritical().noquote() << "Refused case id:" << caseId.left(64);
  return false;
}

QString EncodeCaseIdForUrl(const QString& caseId) { return QString::fromLatin1(QUrl::toPercentEncoding(caseId)); }

QPixmap RoundedPixmap(const QPixmap& source, int radius) {
  if (source.isNull()) return QPixmap();
  // A square whose corner radius is half its side is a circle: radius 20 gives 40 x 40. A source
  // that is not square gets stretched to fit.
  const QSize size(2 * radius, 2 * radius);
  QBitmap mask(size);
  mask.fill(Qt::color0);
  {
    // The inner block ends the painter before the mask is used, as a paint device should not be
    // read while it is still being painted on.
    QPainter painter(&mask);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(0, 0, size.width(), size.height(), radius, radius, Qt::AbsoluteSize);
  }
  QPixmap scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  scaled.setMask(mask);
  return scaled;
}

QPixmap LoadPixmap(const QString& path) {
  QImage image;
  if (!image.load(path)) return QPixmap();
  return QPixmap::fromImage(image);
}

QPixmap RenderScaledPixmap(const QString& svgPath, const QSize& logicalSize) {
  QSvgRenderer renderer(svgPath);
  const double f = GetScaleFactor();
  // The image is sized in device pixels: 24 x 24 at scale 1.5 becomes 36 x 36, and the pixel ratio
  // set below makes it show as 24 x 24 again.
  QImage image(int(logicalSize.width() * f), int(logicalSize.height() * f), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(f);
  return pixmap;
}

QString AppendDateSuffix(const QString& name) { return name + "_" + QDate::currentDate().toString("yyyyMMdd"); }

QString GetDataFolderPath() {
  QString root = molvra::platform::DataFolderRoot();
  if (!root.endsWith('/')) root += '/';
  const QString path = root + "molvraData";
  QDir dir(path);
  if (!dir.exists()) QDir().mkpath(path);
  return path;
}

const QList<int>& GetToothIndexList() {
  static const QList<int> list = [] {
    QList<int> l;
    for (int i = 1; i <= 32; ++i) l.append(i);
    return l;
  }();
  return list;
}

int ToothIndexToFDI(int position) { return PositionToFdi().value(position, -1); }

FDIRange GetFDIRange(int fdiA, int fdiB) {
  const QList<int>& order = ChartOrder();
  const int ia = order.indexOf(fdiA);
  const int ib = order.indexOf(fdiB);
  FDIRange range;
  // The pair is put in chart order whatever order it came in: for 21 and 13 the indexes are 8 and
  // 5, so first is 13 and last is 21.
  range.first = ia < ib ? fdiA : fdiB;
  range.last = ib < ia ? fdiA : fdiB;
  range.chartOrder = order;
  return range;
}

void AddExclusiveWidget(QList<QWidget*>& list, QWidget* widget) {
  if (!list.contains(widget)) list.append(widget);
}

void HideExclusiveWidgets(const QList<QWidget*>& list) {
  for (QWidget* w : list) {
    if (w) w->hide();
  }
}

void ShowExclusiveWidget(const QList<QWidget*>& list, QWidget* widget) {
  // Hiding comes first, so a widget that is null or not in the list leaves the whole list hidden.
  HideExclusiveWidgets(list);
  for (QWidget* w : list) {
    if (w && w == widget) {
      w->show();
      return;
    }
  }
}

void JsonObjectToStringMap(const QJsonObject& object, QMap<QString, QString>& map, const QString& prefix) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString key = prefix.isEmpty() ? it.key() : prefix + "." + it.key();
    const QJsonValue value = it.value();
    if (value.isObject()) {
      JsonObjectToStringMap(value.toObject(), map, key);
    } else if (value.isArray()) {
      const QJsonArray array = value.toArray();
      for (int i = 0; i < array.size(); ++i) {
        const QString itemKey = key + "." + QString::number(i);
        const QJsonValue item = array.at(i);
        if (item.isObject()) {
          JsonObjectToStringMap(item.toObject(), map, itemKey);
        } else if (item.isString()) {
          map[itemKey] = item.toString();
        } else {
          map[itemKey] = QString();
        }
      }
    } else if (value.isDouble()) {
      map[key] = QString::number(value.toInt());
    } else {
      map[key] = value.toString();
    }
  }
}
