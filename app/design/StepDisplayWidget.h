#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

#include "design/StepDisplayData.h"

// One jaw's painted stage x tooth table: teeth are columns in the order the
// jaw is seen from the front, stages are rows from the top. The green marker
// on the left can be dragged to read off a row; hovering an attachment or IPR
// icon shows a bubble with a sentence about it.
class StepDisplayWidget : public QWidget {
  Q_OBJECT

 public:
  explicit StepDisplayWidget(QWidget* parent = nullptr);

  void SetIsUpper(bool isUpper);
  void SetCurrentStep(const int& step);
  void SetDisplayData(const StepDisplayData& data);
  void SetTotalStep(const int& count);

  bool IsUpper() const { return m_isUpper; }
  int CurrentStep() const { return m_currentStep; }
  int TotalStep() const { return m_stepCount; }
  const StepDisplayData& DisplayData() const { return m_data; }
  // The hover bubble as last drawn.
  bool TipShown() const { return m_tipShown; }
  QString TipText() const { return m_tipText; }
  bool TipOnLeft() const { return m_tipOnLeft; }

  // Where the table draws a tooth's line and a stage's line at its current size.
  double ColumnX(int column) const;
  double RowY(int step) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double ColumnPitch() const;
  double RowPitch() const;
  // Column of the tooth from the left, -1 when the tooth is not in this jaw.
  int ColumnOf(int fdi) const;
  QRectF IconRect(const QPixmap& icon, const QPointF& centre) const;

  void PaintGrid(QPainter& painter);
  void PaintStageLabels(QPainter& painter);
  void PaintToothLabels(QPainter& painter);
  void PaintMarker(QPainter& painter);
  void PaintCollisions(QPainter& painter);
  void PaintToothMoves(QPainter& painter);
  void PaintBiteJumps(QPainter& painter);
  void PaintToothStates(QPainter& painter);
  void PaintAttachments(QPainter& painter);
  void PaintIprs(QPainter& painter);
  void PaintTip(QPainter& painter);

  bool TestAttachmentHit(const QPoint& point);
  bool TestIprHit(const QPoint& point);
  void ShowTip(const QRectF& iconRect, int fdi, const QString& text);

  int m_stepCount = 1;
  int m_currentStep = 0;
  bool m_isUpper = true;
  QStringList m_upperLabels;
  QStringList m_lowerLabels;
  QStringList m_columnLabels;
  StepDisplayData m_data;
  bool m_draggingMarker = false;
  QPainterPath m_markerShape;
  QVector<QPair<QRectF, StepDisplayAttachmentInfo>> m_attachmentHits;
  QVector<QPair<QRectF, StepDisplayIPRInfo>> m_iprHits;
  QVector<std::function<bool(const QPoint&)>> m_hitTesters;
  bool m_tipShown = false;
  QString m_tipText;
  QPointF m_tipAnchor;
  bool m_tipOnLeft = false;
  double m_scale = 1.0;

  QFont m_labelFont;
  QPixmap m_cannotMoveIcon;
  QPixmap m_iprIcon;
  QPixmap m_pasteIcon;
  QPixmap m_removeIcon;
  QPixmap m_exchangeIcon;
  QPixmap m_missingIcon;
  QPixmap m_nodeIcon;
};
