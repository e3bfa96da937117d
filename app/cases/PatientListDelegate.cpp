/*
 * Draws a case-list cell directly, without calling QStyledItemDelegate::paint: the selection fill
 * first, then either the subclass's buttons in column 7 or one line of text. Column 5 reads a
 * PatientListData from the display role, the other text columns a string.
 */
#include "cases/PatientListDelegate.h"

#include <QPainter>
#include <QStringList>

#include "IniSetting.h"

PatientListDelegate::PatientListDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_textPen(QColor(0, 0, 0, 217)), m_selectionBrush(QColor(199, 250, 250)) {
  m_font.setPixelSize(14);
}

QString PatientListDelegate::StepsText(const PatientListData& record) {
  QStringList parts;
  // A total of 0 drops its part: 5 of 20 upper steps with a lower total of 0 gives "U:5/20".
  if (record.upperTotalStep > 0) parts << QString("U:%1/%2").arg(record.upperSentStep).arg(record.upperTotalStep);
  if (record.lowerTotalStep > 0) parts << QString("L:%1/%2").arg(record.lowerSentStep).arg(record.lowerTotalStep);
  if (!parts.isEmpty()) return parts.join("  ");
  const int language = IniSetting::GetLanguage();
  return language != -1 && language != 0 ? QString("no plan design") : QString::fromUtf8("无方案设计");
}

QString PatientListDelegate::ShortName(const QString& name, int cellWidth) {
  const int limit = cellWidth >= 150 ? 12 : 7;
  if (name.size() > limit) return QString("%1...").arg(name.left(7));
  return name;
}

void PatientListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setFont(m_font);
  if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, m_selectionBrush);
  // Drawn after the selection fill, so the buttons lie on top of it; this early exit needs its own
  // restore() to match the save() above.
  if (index.column() == 7) {
    PaintOperationCell(painter, option, index);
    painter->restore();
    return;
  }
  QString text;
  if (index.column() == 5)
    text = StepsText(index.data().value<PatientListData>());
  else if (index.column() == 1)
    text = ShortName(index.data().toString(), option.rect.width());
  else
    text = index.data().toString();
  painter->setPen(m_textPen);
  const QRect rect = option.rect.adjusted(14, 0, 0, 0);
  painter->setClipRect(option.rect);
  painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
  painter->restore();
}
