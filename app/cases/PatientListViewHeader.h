#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>

#include "widgets/MolvraButton.h"

class QMenu;
class CaseStateFilterWidget;

// The case list's own header cells above the table (its view header is
// hidden): a plain cell, the submit-date cell that cycles the sort order and
// the filter cell that asks for its status panel.
class PatientListViewHeader : public MolvraButton {
  Q_OBJECT

 public:
  explicit PatientListViewHeader(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Room kept free at the right for the cell's picture, so that a long text
  // (the English ones) is elided instead of running under it.
  void SetPictureRoom(int pixels) { m_pictureRoom = pixels; }

  QString m_text;
  QPen m_separatorPen;
  QPen m_textPen;
  QFont m_font;
  QBrush m_background;
  int m_pictureRoom = 0;
};

class ViewHeaderSubmitTime : public PatientListViewHeader {
  Q_OBJECT

 public:
  explicit ViewHeaderSubmitTime(const QString& text, QWidget* parent = nullptr);
  // 0 none, 1 ascending, 2 descending.
  int SortState() const { return m_sortState; }

 signals:
  void AscendSubmitTimeOrder();
  void DescendSubmitTimeOrder();
  void NormalSubmitTimeOrder();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap m_upNormal;
  QPixmap m_downNormal;
  QPixmap m_upActive;
  QPixmap m_downActive;
  int m_sortState = 0;
};

class ViewHeaderCaseState : public PatientListViewHeader {
  Q_OBJECT

 public:
  explicit ViewHeaderCaseState(const QString& text, QWidget* parent = nullptr);

 signals:
  void triggerOnMenuActive();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap m_normal;
  QPixmap m_hover;
  QMenu* m_menu;
  CaseStateFilterWidget* m_filter;
};
