/*
 * Draws and hit-tests the action buttons in column 7 of the case list without placing real widgets
 * in the cells. PaintOperationCell and editorEvent both derive the buttons from the cell's record
 * through BuildActionButtons and place them through ButtonRects, so the area that reacts to the
 * mouse matches the painted one. editorEvent leaves the last mouse position and state in members,
 * and the next paint reads them for the hover or pressed look.
 */
#include "cases/PatientListCheckDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

#include "IniSetting.h"

namespace {

const char kTemplate1Style[] =
    "QPushButton{border: 1px solid #848484; background-color: #F3F3F3; color:#4E5969;font-size:14px;"
    "font-weight:400;border-radius: 8px;}\t\t\t\t\t\t\t\tQPushButton:pressed{color:#435969;background-color: "
    "#D3D3D3;}\t\t\t\t\t\t\t\tQPushButton:hover{color:#435969;background-color: #D3D3D3;}";
const char kTemplate2Style[] =
    "QPushButton{border: 1px solid #848484; background-color: #F3F3F3; color:#674244;font-size:14px;"
    "font-weight:400;border-radius: 8px;}\t\t\t\t\t\t\t\tQPushButton:pressed{color:#614244;background-color: "
    "#D3D3D3;}\t\t\t\t\t\t\t\tQPushButton:hover{color:#614244;background-color: #D3D3D3;}";

}  // namespace

PatientListCheckDelegate::PatientListCheckDelegate(QObject* parent)
    : PatientListDelegate(parent), m_template1(new QPushButton), m_template2(new QPushButton) {
  // These two buttons are not shown in any layout; they lend their style sheets to the drawing in
  // PaintOperationCell.
  m_template1->setStyleSheet(kTemplate1Style);
  m_template2->setStyleSheet(kTemplate2Style);
  const int language = IniSetting::GetLanguage();
  m_buttonWidth = language != -1 && language != 0 ? 98 : 75;
  // The maps are read once here, while permissions are asked for during BuildActionButtons. All
  // six share one type, so a changed order in std::tie would still compile and mix labels with
  // permission names.
  std::tie(m_action1, m_action2, m_action1Judge, m_action2Judge, m_actionTips, m_actionTips1) =
      SessionStore::GetInstance().GetCaseActionMaps();
}

// Defined here because the header only forward-declares QPushButton, and unique_ptr needs the full
// type to delete it.
PatientListCheckDelegate::~PatientListCheckDelegate() = default;

QMap<int, QString> PatientListCheckDelegate::BuildActionButtons(const PatientListData& record) const {
  QMap<int, QString> buttons;
  const SessionStore& session = SessionStore::GetInstance();
  const QString key = QString::number(record.caseStatus);
  // value() gives an empty string for a status without an entry, so a missing label or a missing
  // permission name means no button.
  auto allowed = [&](const CaseActionMap& labels, const CaseActionMap& judge) {
    return !labels.value(key).isEmpty() && !judge.value(key).isEmpty() && session.HasPermission(judge.value(key));
  };
  if (allowed(m_action1, m_action1Judge)) buttons[1] = m_action1.value(key);
  if (allowed(m_action2, m_action2Judge)) buttons[2] = m_action2.value(key);
  // A factory auditor may turn back a doctor's own design before production.
  if (key == "30" && session.HasPermission("factoryTpAuditBtn") && record.caseCategories == 2)
    buttons[2] = m_action2.value("32");
  return buttons;
}

QList<QRect> PatientListCheckDelegate::ButtonRects(const QRect& cell, int count) const {
  QList<QRect> rects;
  // Centres the whole group: two 98 px buttons in a 220 x 48 cell give x0 = (220 - 3 - 196) / 2 =
  // 10 and y0 = 7, so they start 10 and 111 px from the cell's left edge.
  const int x0 = (cell.width() - (count - 1) * m_spacing - count * m_buttonWidth) / 2;
  const int y0 = (cell.height() - m_buttonHeight) / 2;
  for (int i = 0; i < count; ++i)
    rects << QRect(cell.left() + x0 + i * (m_spacing + m_buttonWidth), cell.top() + y0, m_buttonWidth, m_buttonHeight);
  return rects;
}

void PatientListCheckDelegate::PaintOperationCell(QPainter* painter, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const {
  const QMap<int, QString> buttons = BuildActionButtons(index.data().value<PatientListData>());
  if (buttons.isEmpty()) return;
  painter->save();
  const int n = buttons.size();
  QFont font = painter->font();
  font.setPointSize(n <= 2 ? 11 : qMax(7, 14 - n));
  painter->setFont(font);
  const QList<QRect> rects = ButtonRects(option.rect, n);
  int i = 0;
  for (auto it = buttons.cbegin(); it != buttons.cend(); ++it, ++i) {
    QStyleOptionButton button;
    button.state = QStyle::State_Enabled;
    button.text = it.value();
    button.rect = rects[i];
    if (rects[i].contains(m_lastPosition)) {
      if (m_mouseState == 0) button.state |= QStyle::State_MouseOver;
      if (m_mouseState == 1) button.state |= QStyle::State_Sunken;
    }
    QPushButton* widget = it.key() == 1 ? m_template1.get() : m_template2.get();
    widget->style()->drawControl(QStyle::CE_PushButton, &button, painter, widget);
  }
  painter->restore();
}

bool PatientListCheckDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) {
  Q_UNUSED(model);
  if (index.column() != 7) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Cleared before the hit test, so a release or a move off the buttons drops the highlight;
  // below, 0 stands for hover and 1 for pressed.
  m_mouseState = -1;
  m_lastPosition = mouse->pos();
  const PatientListData record = index.data().value<PatientListData>();
  const QMap<int, QString> buttons = BuildActionButtons(record);
  // Override cursors form a stack in Qt. Popping before the push below keeps repeated moves over a
  // button from piling them up.
  QApplication::restoreOverrideCursor();
  const QList<QRect> rects = ButtonRects(option.rect, buttons.size());
  bool onButton = false;
  int i = 0;
  for (auto it = buttons.cbegin(); it != buttons.cend(); ++it, ++i) {
    if (!rects[i].contains(m_lastPosition)) continue;
    onButton = true;
    // The signals carry the record's own status: a case in status 30 that shows the label of 32
    // still sends "30".
    const QString status = QString::number(record.caseStatus);
    if (type == QEvent::MouseButtonPress) {
      m_mouseState = 1;
    } else if (type == QEvent::MouseButtonRelease) {
      if (it.key() == 1)
        emit triggerOnConfirmOperate(record.caseId, record.physician, status, index);
      else
        emit triggerOnDeniedOperate(record.caseId, status, index);
    } else {
      QApplication::setOverrideCursor(Qt::PointingHandCursor);
      m_mouseState = 0;
    }
  }
  return onButton;
}
