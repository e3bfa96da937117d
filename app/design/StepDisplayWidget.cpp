/*
 * Draws one jaw's plan as a table, teeth across and stages down, and handles the mouse on it. The
 * setters store data, and painting derives positions from the widget size and the stage count
 * through ColumnX and RowY. Painting also rebuilds what the mouse code relies on, the marker
 * outline and the lists of icon boxes, so hits match what was last drawn. Hovering over an icon
 * sets a tip for the next paint, and dragging the marker changes the current step.
 */
#include "design/StepDisplayWidget.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QSvgRenderer>

#include "widgets/ScaleFactor.h"

namespace {

const QColor kGridColor(234, 234, 234);
const QColor kToothLabelColor(42, 56, 67);
const QColor kStageLabelColor(54, 70, 80, 171);
const QColor kMarkerFill(19, 207, 94, 69);
const QColor kMarkerLine(19, 207, 94);
const QColor kCollisionRed(226, 72, 72);
const QColor kDepthLine(177, 8, 8);
const QColor kDepthText(78, 77, 77);
const QColor kMoveBar(81, 101, 112);
const QColor kBiteJump(255, 192, 172);
const QColor kIprBar(139, 183, 175);
const QColor kTipFill(42, 56, 67);
constexpr int kCollisionAlpha = 125;

QPixmap RenderIcon(const QString& path) {
  QPixmap pixmap(18, 18);
  // A new QPixmap has undefined content, so it must be cleared before the icon is drawn over it.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(path);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, 18, 18));
  return pixmap;
}

QString Translated(const char* text) { return QCoreApplication::translate("StepDisplayWidget", text); }

QFont SmallFont() {
  QFont font;
  font.setPixelSize(11);
  return font;
}

}  // namespace

StepDisplayWidget::StepDisplayWidget(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events arrive only while a button is held, and the hover tips would not
  // appear.
  setMouseTracking(true);
  m_scale = GetScaleFactor();
  // IconRect and the label font size divide by the scale, so zero or less falls back to 1.
  if (m_scale <= 0) m_scale = 1.0;
  // The index in these lists is the column number. The upper jaw runs 18 to 11 then 21 to 28, the
  // lower 48 to 41 then 31 to 38, which puts the midline between columns 7 and 8.
  for (int place = 8; place >= 1; --place) m_upperLabels << QString::number(10 + place);
  for (int place = 1; place <= 8; ++place) m_upperLabels << QString::number(20 + place);
  for (int place = 8; place >= 1; --place) m_lowerLabels << QString::number(40 + place);
  for (int place = 1; place <= 8; ++place) m_lowerLabels << QString::number(30 + place);
  m_columnLabels = m_upperLabels;
  m_labelFont = QFont("微软雅黑");
  // The point size shrinks as the scale grows, for example int(10 / 1.5) = 6, and stays at 1 or
  // more because Qt rejects a size of zero.
  m_labelFont.setPointSize(std::max(1, int(10 / m_scale)));
  m_cannotMoveIcon = RenderIcon(":/images/imageStepDisplayCannotMove.svg");
  m_iprIcon = RenderIcon(":/images/imageStepDisplayIPR.svg");
  m_pasteIcon = RenderIcon(":/images/imageAddAttachment.svg");
  m_removeIcon = RenderIcon(":/images/imageRemoveAttachment.svg");
  m_exchangeIcon = RenderIcon(":/images/imageExchangeAttachment.svg");
  m_missingIcon = RenderIcon(":/images/imageStepDisplayMissingTooth.svg");
  m_nodeIcon = RenderIcon(":/images/imageStepDisplayNode.svg");
  // Attachments are tested first, so they win where an attachment box and an IPR box overlap.
  m_hitTesters = {[this](const QPoint& p) { return TestAttachmentHit(p); },
                  [this](const QPoint& p) { return TestIprHit(p); }};
}

// Swaps the labels that ColumnOf searches, so entries for the other jaw's teeth no longer find a
// column. It requests no repaint; the container calls update() after it when it sets data.
void StepDisplayWidget::SetIsUpper(bool isUpper) {
  m_isUpper = isUpper;
  m_columnLabels = isUpper ? m_upperLabels : m_lowerLabels;
}

// The cap uses the stage count at the time of the call, so the count must be set first: with a
// count of 0, asking for step 5 stores 0.
void StepDisplayWidget::SetCurrentStep(const int& step) {
  m_currentStep = std::min(step, m_stepCount);
  update();
}

void StepDisplayWidget::SetDisplayData(const StepDisplayData& data) {
  m_data = data;
  update();
}

void StepDisplayWidget::SetTotalStep(const int& count) {
  m_stepCount = count;
  update();
}

// Seventeen pitches hold 16 tooth columns with one pitch of margin at either end, between x 40 and
// width - 10. At width 550 the pitch is 500 / 17, about 29.4, and column 0 stands at about x 69.4.
double StepDisplayWidget::ColumnPitch() const { return (width() - 50) / 17.0; }

// The 78 pixels are the 46 above stage 0 and the 32 below the last stage, so a height of 678 with
// 20 stages gives rows of 30. Without stages the result is 0, which must be tested before dividing
// by it.
double StepDisplayWidget::RowPitch() const { return m_stepCount > 0 ? (height() - 78.0) / m_stepCount : 0.0; }

double StepDisplayWidget::ColumnX(int column) const { return 40 + (column + 1) * ColumnPitch(); }

double StepDisplayWidget::RowY(int step) const { return 46 + step * RowPitch(); }

// Returns -1 for a tooth outside the current jaw. Painters skip an entry whose only or first tooth
// gives this.
int StepDisplayWidget::ColumnOf(int fdi) const {
  for (int k = 0; k < m_columnLabels.size(); ++k)
    if (m_columnLabels[k].toInt() == fdi) return k;
  return -1;
}

QRectF StepDisplayWidget::IconRect(const QPixmap& icon, const QPointF& centre) const {
  // An 18-pixel icon covers 12 units at a scale of 1.5.
  const QSizeF size(icon.width() / m_scale, icon.height() / m_scale);
  return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

// ---- painting ----

void StepDisplayWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::white);
  // Later layers cover earlier ones: the grid lies at the bottom, icons come after the bars they
  // sit on, and the tip is last so that nothing hides it.
  PaintGrid(painter);
  PaintStageLabels(painter);
  PaintToothLabels(painter);
  // Without stages there is no row pitch: only the columns and stage 0.
  if (m_stepCount <= 0) {
    // Boxes left from an earlier paint would still answer the mouse although their icons are gone.
    m_attachmentHits.clear();
    m_iprHits.clear();
    return;
  }
  PaintMarker(painter);
  PaintCollisions(painter);
  PaintToothMoves(painter);
  PaintBiteJumps(painter);
  PaintToothStates(painter);
  PaintAttachments(painter);
  PaintIprs(painter);
  if (m_tipShown) PaintTip(painter);
}

void StepDisplayWidget::PaintGrid(QPainter& painter) {
  painter.setPen(QPen(kGridColor, 1));
  for (int k = 0; k < 16; ++k) painter.drawLine(QPointF(ColumnX(k), 46), QPointF(ColumnX(k), height() - 32));
  // A negative count is treated as 0, which leaves the single line of stage 0.
  const int rows = std::max(m_stepCount, 0);
  for (int s = 0; s <= rows; ++s) painter.drawLine(QPointF(40, RowY(s)), QPointF(width() - 10, RowY(s)));
}

void StepDisplayWidget::PaintStageLabels(QPainter& painter) {
  painter.setFont(m_labelFont);
  painter.setPen(kStageLabelColor);
  auto label = [&](int s) { painter.drawText(QRectF(10, RowY(s) - 7, 30, 14), Qt::AlignCenter, QString::number(s)); };
  const int rows = std::max(m_stepCount, 0);
  // Every fifth stage is labelled, and the last one too when it is not a multiple of five: 12
  // stages give 0, 5, 10 and 12.
  for (int s = 0; s <= rows; s += 5) label(s);
  if (rows % 5 != 0) label(rows);
}

void StepDisplayWidget::PaintToothLabels(QPainter& painter) {
  painter.setFont(m_labelFont);
  painter.setPen(kToothLabelColor);
  for (int k = 0; k < m_columnLabels.size(); ++k)
    painter.drawText(QRectF(ColumnX(k) - 20, 8, 40, 22), Qt::AlignCenter, m_columnLabels[k]);
}

void StepDisplayWidget::PaintMarker(QPainter& painter) {
  const double y = RowY(m_currentStep);
  const QRectF marker(10, y - 7, 30, 14);
  painter.setFont(m_labelFont);
  painter.setPen(kStageLabelColor);
  painter.drawText(marker, Qt::AlignCenter, QString::number(m_currentStep));
  // The outline is kept in a member because mousePressEvent starts a drag only inside it.
  m_markerShape = QPainterPath();
  m_markerShape.addRoundedRect(marker, 4, 4);
  painter.setPen(QPen(kMarkerLine, 1));
  // The fill goes over the number, which stays readable because the colour's alpha is only 69 of
  // 255.
  painter.setBrush(kMarkerFill);
  painter.drawPath(m_markerShape);
  painter.setBrush(Qt::NoBrush);
  painter.drawLine(QPointF(40, y), QPointF(width() - 10, y));
}

void StepDisplayWidget::PaintCollisions(QPainter& painter) {
  const double c = ColumnPitch();
  painter.setPen(Qt::NoPen);
  for (const StepDisplayCollisionInfo& collision : m_data.collisions) {
    const int k = ColumnOf(collision.firstFdi);
    if (k < 0) continue;
    const int j = ColumnOf(collision.secondFdi);
    // Width in columns. Upper teeth 13 and 12 are columns 5 and 6, so m is 1; a second tooth
    // outside the jaw also gives 1. If the first tooth came later in column order, m would be
    // negative and the rectangles would turn inside out.
    const int m = j >= 0 ? j - k : 1;
    const QRectF rising(QPointF(ColumnX(k), RowY(collision.startStep)),
                        QPointF(ColumnX(k) + m * c, RowY(collision.deepestStep)));
    // The red grows from clear at the start stage to full at the deepest one; the rectangle after
    // it holds the full colour down to the end stage.
    QLinearGradient gradient(rising.topLeft(), rising.bottomLeft());
    QColor clear = kCollisionRed;
    clear.setAlpha(0);
    QColor full = kCollisionRed;
    full.setAlpha(kCollisionAlpha);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(1, full);
    painter.fillRect(rising, gradient);
    painter.fillRect(
        QRectF(QPointF(ColumnX(k), RowY(collision.deepestStep)), QPointF(ColumnX(k) + m * c, RowY(collision.endStep))),
        full);
  }
  painter.setFont(SmallFont());
  // Lines and figures get a second pass so that the fill of a neighbouring collision cannot cover
  // them.
  for (const StepDisplayCollisionInfo& collision : m_data.collisions) {
    const int k = ColumnOf(collision.firstFdi);
    if (k < 0) continue;
    const int j = ColumnOf(collision.secondFdi);
    const int m = j >= 0 ? j - k : 1;
    const double y = RowY(collision.deepestStep);
    painter.setPen(QPen(kDepthLine, 1));
    painter.drawLine(QPointF(ColumnX(k), y), QPointF(ColumnX(k) + m * c, y));
    painter.setPen(kDepthText);
    painter.drawText(QRectF(ColumnX(k), y - 30, m * c, 30), Qt::AlignHCenter | Qt::AlignBottom,
                     QString::number(collision.depth, 'f', 1));
  }
}

void StepDisplayWidget::PaintToothMoves(QPainter& painter) {
  for (const StepDisplayNodeInfo& node : m_data.toothMoves) {
    const int k = ColumnOf(node.fdi);
    if (k < 0) continue;
    for (const StepDisplayNodeInfo::Run& run : node.runs)
      painter.fillRect(
          QRectF(QPointF(ColumnX(k) - 1.5, RowY(run.startStep)), QPointF(ColumnX(k) + 1.5, RowY(run.endStep))),
          kMoveBar);
  }
  // Nodes get their own pass so that no bar covers them, even where one run ends on the stage at
  // which the next begins.
  for (const StepDisplayNodeInfo& node : m_data.toothMoves) {
    const int k = ColumnOf(node.fdi);
    if (k < 0) continue;
    for (const StepDisplayNodeInfo::Run& run : node.runs) {
      painter.drawPixmap(IconRect(m_nodeIcon, QPointF(ColumnX(k), RowY(run.startStep))), m_nodeIcon, m_nodeIcon.rect());
      painter.drawPixmap(IconRect(m_nodeIcon, QPointF(ColumnX(k), RowY(run.endStep))), m_nodeIcon, m_nodeIcon.rect());
    }
  }
}

void StepDisplayWidget::PaintBiteJumps(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  for (int s : m_data.archMoveSteps) {
    if (s <= 0) continue;
    // The white shape is 8 high and the coloured one inside it 4, which leaves a 2-pixel white
    // edge against the grid.
    const QRectF outer(40, RowY(s) - 4, width() - 50, 8);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(outer, 1, 1);
    painter.setBrush(kBiteJump);
    painter.drawRoundedRect(outer.adjusted(2, 2, -2, -2), 1, 1);
  }
  painter.setBrush(Qt::NoBrush);
}

void StepDisplayWidget::PaintToothStates(QPainter& painter) {
  for (int fdi : m_data.unmovableTeeth) {
    const int k = ColumnOf(fdi);
    if (k >= 0)
      painter.drawPixmap(IconRect(m_cannotMoveIcon, QPointF(ColumnX(k), 46)), m_cannotMoveIcon,
                         m_cannotMoveIcon.rect());
  }
  // These icons share the stage 0 line with the unmovable ones, so a tooth in both lists shows the
  // missing icon on top.
  for (int fdi : m_data.missingTeeth) {
    const int k = ColumnOf(fdi);
    if (k >= 0)
      painter.drawPixmap(IconRect(m_missingIcon, QPointF(ColumnX(k), 46)), m_missingIcon, m_missingIcon.rect());
  }
}

void StepDisplayWidget::PaintAttachments(QPainter& painter) {
  // Rebuilding the boxes on each paint keeps them right after a resize or new data.
  m_attachmentHits.clear();
  for (const StepDisplayAttachmentInfo& entry : m_data.attachments) {
    const int k = ColumnOf(entry.fdi);
    if (k < 0) continue;
    QPixmap icon;
    if (entry.type == Paste)
      icon = m_pasteIcon;
    else if (entry.type == Remove)
      icon = m_removeIcon;
    else if (entry.type == Exchange)
      icon = m_exchangeIcon;
    // A removal shows on the last stage the attachment is still on.
    const int row = entry.type == Remove ? entry.step - 1 : entry.step;
    // The paste icon sets the box size for all types, which works because RenderIcon makes all
    // icons equally large.
    const QRectF box = IconRect(m_pasteIcon, QPointF(ColumnX(k), RowY(row)));
    if (!icon.isNull()) painter.drawPixmap(box, icon, icon.rect());
    // The entry keeps its own step, so a removal in step 6, drawn on row 5, still reads step 6 in
    // its tip.
    m_attachmentHits.append({box, entry});
  }
}

void StepDisplayWidget::PaintIprs(QPainter& painter) {
  const double c = ColumnPitch();
  painter.setPen(Qt::NoPen);
  painter.setBrush(kIprBar);
  for (const StepDisplayIPRInfo& entry : m_data.iprs) {
    const int k = ColumnOf(entry.firstFdi);
    if (k < 0) continue;
    const int j = ColumnOf(entry.secondFdi);
    double start = ColumnX(k);
    double length = c;
    // The bar spans the two teeth whichever comes first. If the second is not in this jaw, it runs
    // one pitch to the right of the first.
    if (j >= 0 && k < j) {
      length = ColumnX(j) - ColumnX(k);
    } else if (j >= 0) {
      start = ColumnX(j);
      length = ColumnX(k) - ColumnX(j);
    }
    painter.drawRoundedRect(QRectF(start, RowY(entry.step) - 2, length, 4), 1, 1);
  }
  painter.setBrush(Qt::NoBrush);
  m_iprHits.clear();
  // Icons follow in a second pass so that a neighbouring bar cannot cover them.
  for (const StepDisplayIPRInfo& entry : m_data.iprs) {
    const int k = ColumnOf(entry.firstFdi);
    if (k < 0) continue;
    // The icon sits in the gap next to the tooth, towards the jaw's midline.
    const double x = m_isUpper ? ColumnX(k) + c / 2 : ColumnX(k) - c / 2;
    const QRectF box = IconRect(m_iprIcon, QPointF(x, RowY(entry.step)));
    painter.drawPixmap(box, m_iprIcon, m_iprIcon.rect());
    m_iprHits.append({box, entry});
  }
}

void StepDisplayWidget::PaintTip(QPainter& painter) {
  const QFont font = SmallFont();
  painter.setFont(font);
  const QRect bounds = QFontMetrics(font).boundingRect(m_tipText);
  const int tw = bounds.width();
  const int th = bounds.height();
  // Half the box height, which centres the box on the anchor: a text height of 14 gives a box of
  // 34, reaching 17 above and below.
  const int a = (th + 20) / 2;
  const int top = int(m_tipAnchor.y()) - a;
  const int anchorY = int(m_tipAnchor.y());
  QPainterPath box;
  QPolygon arrow;
  QRect text;
  // The box stands 15 pixels from the anchor, a gap of 9 plus an arrow 6 wide whose point is level
  // with the anchor. The left branch mirrors the right one, so it also steps back by the box
  // width, tw + 24.
  if (m_tipOnLeft) {
    const int px = int(m_tipAnchor.x()) - 9;
    box.addRoundedRect(QRectF(px - 6 - (tw + 24), top, tw + 24, th + 20), 4, 4);
    arrow << QPoint(px - 6, top + (th + 8) / 2) << QPoint(px, anchorY) << QPoint(px - 6, top + (th + 32) / 2);
    text = QRect(px - 6 - (tw + 24) + 12, top + 10, tw, th);
  } else {
    const int px = int(m_tipAnchor.x()) + 9;
    box.addRoundedRect(QRectF(px + 6, top, tw + 24, th + 20), 4, 4);
    arrow << QPoint(px + 6, top + (th + 8) / 2) << QPoint(px, anchorY) << QPoint(px + 6, top + (th + 32) / 2);
    text = QRect(px + 18, top + 10, tw, th);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(kTipFill);
  painter.drawPath(box);
  painter.drawPolygon(arrow);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(Qt::white);
  painter.drawText(text, Qt::AlignCenter, m_tipText);
}

// ---- the mouse ----

void StepDisplayWidget::ShowTip(const QRectF& iconRect, int fdi, const QString& text) {
  m_tipAnchor = iconRect.topLeft() + QPointF(9, 9);
  // Columns 8 to 15, right of the midline, open the tip to the left, away from the table's right
  // edge.
  m_tipOnLeft = ColumnOf(fdi) > 7;
  m_tipShown = true;
  m_tipText = text;
  update();
}

// A hit shows the tip and returns true, which ends the search in mouseMoveEvent. A miss hides the
// tip, and the IPR test that follows may show it again.
bool StepDisplayWidget::TestAttachmentHit(const QPoint& point) {
  for (const auto& [box, entry] : m_attachmentHits) {
    if (!box.contains(point)) continue;
    QString text;
    if (entry.type == Paste)
      text = Translated("Paste %1 attachment in step %2");
    else if (entry.type == Remove)
      text = Translated("Remove %1 attachment in step %2");
    else if (entry.type == Exchange)
      text = Translated("Exchange %1 attachment in step %2");
    // The first arg() fills %1 with the count and the second fills %2 with the step.
    if (!text.isEmpty()) text = text.arg(entry.count).arg(entry.step);
    ShowTip(box, entry.fdi, text);
    return true;
  }
  m_tipShown = false;
  update();
  return false;
}

bool StepDisplayWidget::TestIprHit(const QPoint& point) {
  for (const auto& [box, entry] : m_iprHits) {
    if (!box.contains(point)) continue;
    ShowTip(box, entry.firstFdi,
            Translated("Glaze %1 mm in step %2").arg(QString::number(entry.value, 'f', 1)).arg(entry.step));
    return true;
  }
  m_tipShown = false;
  update();
  return false;
}

void StepDisplayWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_markerShape.contains(event->localPos())) m_draggingMarker = true;
}

void StepDisplayWidget::mouseReleaseEvent(QMouseEvent* event) {
  // A release ends the drag wherever the pointer is, not only over the marker.
  if (event->button() == Qt::LeftButton) m_draggingMarker = false;
}

void StepDisplayWidget::mouseMoveEvent(QMouseEvent* event) {
  if (m_draggingMarker) {
    const double y = event->localPos().y();
    // Positions above the table or below the widget leave the step unchanged, and the pitch test
    // guards the division that follows.
    if (y <= 45 || y >= height() || RowPitch() <= 0) return;
    // Truncation picks the stage line at or above the pointer: with a pitch of 30, y 100 gives
    // int(1.8) = 1.
    const int s = int((y - 46) / RowPitch());
    if (s != m_currentStep) {
      m_currentStep = s;
      update();
    }
    // Tips are not tested during a drag, so one already shown stays until the next move after
    // release.
    return;
  }
  for (const auto& test : m_hitTesters)
    if (test(event->pos())) break;
}
