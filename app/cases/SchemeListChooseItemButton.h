#pragma once

#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QString>

#include "net/ServerRecords.h"
#include "widgets/MolvraButton.h"

// One submitted plan in the list: its name and its review status as a dot and
// a text, painted by hand; checkable.
class SchemeListChooseItemButton : public MolvraButton {
  Q_OBJECT

 public:
  explicit SchemeListChooseItemButton(QWidget* parent = nullptr);

  void SetSchemeName(const QString& name);
  void SetSeqNum(int seqNum) { m_seqNum = seqNum; }
  int GetSeqNum() const { return m_seqNum; }
  // 0 to 6 set the text; any other value is kept but leaves the text as it was.
  void SetReviewStatus(int status);
  int GetReviewStatus() const { return m_reviewStatus; }
  void SetSchemeInfo(int recNum, const SchemeInfo& info);
  void GetSchemeInfo(int& recNum, SchemeInfo& info) const;

  // The status text of `status` in the interface language; empty outside 0 to 6.
  static QString StatusText(int status);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPen m_borderPen;
  QPen m_borderCheckedPen;
  QColor m_checkedBackground;
  QPen m_namePen;
  QPen m_nameCheckedPen;
  QPen m_redPen;
  QPen m_greenPen;
  QPen m_purplePen;
  QFont m_nameFont;
  QFont m_statusFont;
  QPixmap m_redDot;
  QPixmap m_greenDot;
  QPixmap m_purpleDot;

  QString m_schemeName;
  int m_seqNum = 0;
  int m_reviewStatus = 0;
  int m_recNum = 0;
  SchemeInfo m_info;
};
