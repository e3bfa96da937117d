#pragma once

#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <memory>

#include "SessionStore.h"
#include "cases/PatientListDelegate.h"

class QPushButton;

// The operation column: up to two buttons from the case-action tables and the
// user's permissions; their clicks become the confirm and deny signals.
class PatientListCheckDelegate : public PatientListDelegate {
  Q_OBJECT

 public:
  explicit PatientListCheckDelegate(QObject* parent = nullptr);
  ~PatientListCheckDelegate() override;

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // Key 1: the confirming action, key 2: the second one; label per key.
  QMap<int, QString> BuildActionButtons(const PatientListData& record) const;
  // Button i of `count` centred in `cell`.
  QList<QRect> ButtonRects(const QRect& cell, int count) const;
  int ButtonWidth() const { return m_buttonWidth; }

 signals:
  void triggerOnConfirmOperate(QString caseId, int doctorId, QString status, QModelIndex index);
  void triggerOnDeniedOperate(QString caseId, QString status, QModelIndex index);

 protected:
  void PaintOperationCell(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

 private:
  QPoint m_lastPosition;
  std::unique_ptr<QPushButton> m_template1;
  std::unique_ptr<QPushButton> m_template2;
  int m_spacing = 3;
  int m_buttonWidth = 98;
  int m_buttonHeight = 34;
  int m_mouseState = -1;
  CaseActionMap m_action1;
  CaseActionMap m_action2;
  CaseActionMap m_action1Judge;
  CaseActionMap m_action2Judge;
  CaseActionMap m_actionTips;
  CaseActionMap m_actionTips1;
};
