/*
 * Draws a crop frame and lets the user move or resize it inside its parent widget. While no drag
 * runs, mouse moves go to HitTest, which stores what a press at that spot would do; during a drag
 * they go to MoveTo or ResizeTo by that stored kind. Geometry is in the parent's coordinates, so
 * the box needs a parent. The ratio is height divided by width, and it limits resizing only when
 * the ratio mode is not 0.
 */
#include "net/CropBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

CropBox::CropBox(QWidget* parent) : QWidget(parent) {
  // Without tracking, moves arrive only while a button is down, and HitTest could not choose the
  // drag kind before the press.
  setMouseTracking(true);
  // Ctrl and Alt must reach the box wherever the focus is.
  grabKeyboard();
}

void CropBox::SetMode(int mode) {
  m_mode = mode;
  update();
}

void CropBox::SetRatioMode(int mode) {
  m_ratioMode = mode;
  // A box 200 wide and 100 high gives 0.5. The width must not be zero.
  m_ratio = mode == 2 ? 1.0 : static_cast<double>(height()) / width();
  UpdateMinimumsUnderRatio();
}

// Finds the smallest box of the current ratio that meets both minimums. With minimums of 100 and
// ratio 0.5, 100 * 0.5 is below 100, so the height decides: 200 by 100. With ratio 2 the width
// decides: 100 by 200.
void CropBox::UpdateMinimumsUnderRatio() {
  if (m_minWidth * m_ratio > m_minHeight) {
    m_minWidthUnderRatio = m_minWidth;
    m_minHeightUnderRatio = m_minWidth * m_ratio;
  } else {
    m_minWidthUnderRatio = m_minHeight / m_ratio;
    m_minHeightUnderRatio = m_minHeight;
  }
}

void CropBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control) {
    m_savedRatioMode = m_ratioMode;
    m_ratioMode = 1;
    m_ratio = static_cast<double>(height()) / width();
    UpdateMinimumsUnderRatio();
  } else if (event->key() == Qt::Key_Alt) {
    m_savedRatioMode = m_ratioMode;
    m_ratioMode = 2;
    m_ratio = 1.0;
    // In a square, the larger minimum has to hold for both sides.
    m_minWidthUnderRatio = m_minHeightUnderRatio = std::max(m_minWidth, m_minHeight);
  } else {
    QWidget::keyPressEvent(event);
  }
}

void CropBox::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt) {
    // This takes the ratio from the box's present size, so a resize made while the key was held is
    // kept.
    SetRatioMode(m_savedRatioMode);
  } else {
    QWidget::keyReleaseEvent(event);
  }
}

void CropBox::HitTest(const QPoint& pos) {
  const int x = pos.x();
  const int y = pos.y();
  const int w = width();
  const int h = height();
  const auto in = [](int v, int low, int high) { return v >= low && v <= high; };
  Qt::CursorShape cursor = Qt::ArrowCursor;
  // A fixed box gets Move everywhere, so a later drag can't reach ResizeTo.
  if (m_fixed) {
    m_dragKind = Move;
  } else if (in(x, 0, 4) && in(y, 0, 4)) {
    m_dragKind = TopLeft;
    cursor = Qt::SizeFDiagCursor;
  } else if (in(x, w - 4, w) && in(y, h - 4, h)) {
    m_dragKind = BottomRight;
    cursor = Qt::SizeFDiagCursor;
  } else if (in(x, 0, 4) && in(y, h - 4, h)) {
    m_dragKind = BottomLeft;
    cursor = Qt::SizeBDiagCursor;
  } else if (in(y, 0, 4) && in(x, w - 4, w)) {
    m_dragKind = TopRight;
    cursor = Qt::SizeBDiagCursor;
  } else if (in(x, 0, 4)) {
    m_dragKind = Left;
    cursor = Qt::SizeHorCursor;
  } else if (in(y, 0, 4)) {
    m_dragKind = Top;
    cursor = Qt::SizeVerCursor;
  } else if (in(x, w - 4, w)) {
    m_dragKind = Right;
    // Only the bottom strip is left to test here; whatever lies outside it is the interior and
    // moves the box.
    cursor = Qt::SizeHorCursor;
  } else if (y < h - 4 || y > h) {
    m_dragKind = Move;
  } else {
    m_dragKind = Bottom;
    cursor = Qt::SizeVerCursor;
  }
  setCursor(cursor);
}

void CropBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_dragging = true;
    // The offset also holds the parent's place on the screen. With the parent at 500 and the box
    // at 20, a press at 530 stores 510; a mouse at 540 then puts the box at 30.
    m_pressOffset = event->globalPos() - pos();
  }
  event->accept();
}

void CropBox::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragging) {
    HitTest(event->pos());
  } else if (m_dragKind == Move) {
    MoveTo(event->globalPos());
  } else {
    ResizeTo(event->globalPos());
  }
  event->accept();
}

void CropBox::mouseReleaseEvent(QMouseEvent* event) {
  setCursor(Qt::ArrowCursor);
  if (event->button() == Qt::LeftButton) m_dragging = false;
  event->accept();
}

void CropBox::MoveTo(const QPoint& globalPos) {
  const QWidget* label = parentWidget();
  const QPoint wanted = globalPos - m_pressOffset;
  // The inner max keeps the range valid when the box is wider than its parent, since std::clamp
  // needs low <= high.
  const int x = std::clamp(wanted.x(), 0, std::max(0, label->width() - width()));
  const int y = std::clamp(wanted.y(), 0, std::max(0, label->height() - height()));
  move(x, y);
}

void CropBox::ResizeTo(const QPoint& globalPos) {
  const QWidget* label = parentWidget();
  const int labelWidth = label->width();
  const int labelHeight = label->height();
  QPoint mouse = label->mapFromGlobal(globalPos);
  mouse.setX(std::clamp(mouse.x(), 0, labelWidth));
  mouse.setY(std::clamp(mouse.y(), 0, labelHeight));
  // QRect's right and bottom are the last pixels inside, so width is right - left + 1. The +1 and
  // -1 terms below come from that.
  const QRect box = geometry();
  int left = box.left();
  int top = box.top();
  int right = box.right();
  int bottom = box.bottom();
  const auto cut = [](double v) { return static_cast<int>(v); };

  if (m_ratioMode == 0) {
    const bool moveTop = m_dragKind == Top || m_dragKind == TopLeft || m_dragKind == TopRight;
    const bool moveBottom = m_dragKind == Bottom || m_dragKind == BottomLeft || m_dragKind == BottomRight;
    const bool moveLeft = m_dragKind == Left || m_dragKind == TopLeft || m_dragKind == BottomLeft;
    const bool moveRight = m_dragKind == Right || m_dragKind == TopRight || m_dragKind == BottomRight;
    // The opposite edge stays put and the minimum stops the dragged one: with bottom 199 and
    // minimum 100, top can't go past 100.
    if (moveTop) top = std::min(mouse.y(), bottom + 1 - m_minHeight);
    if (moveBottom) bottom = std::max(mouse.y(), top + m_minHeight - 1);
    if (moveLeft) left = std::min(mouse.x(), right + 1 - m_minWidth);
    if (moveRight) right = std::max(mouse.x(), left + m_minWidth - 1);
  } else {
    int kind = m_dragKind;
    // An edge drives the corner that keeps the ratio in reach.
    if (kind == Top) kind = TopRight;
    if (kind == Bottom) kind = BottomLeft;
    if (kind == Left) kind = TopLeft;
    if (kind == Right) kind = BottomRight;
    switch (kind) {
      case TopLeft:
        left = std::min(mouse.x(), cut(right + 1 - m_minWidthUnderRatio));
        // The mouse sets the width and the height follows. With right 399, bottom 119, ratio 0.5
        // and the mouse at x 100, the width is 300, the height 150 and top -30.
        top = cut(bottom + 1 - (right - left + 1) * m_ratio);
        // A top above the parent is pinned and the width derived back from the height: in that
        // example top becomes 0 and left 400 - 120 / 0.5 = 160.
        if (top < 0) {
          top = 0;
          left = cut(right + 1 - (bottom + 1) / m_ratio);
        }
        break;
      case BottomRight:
        right = std::max(mouse.x(), cut(left + m_minWidthUnderRatio - 1));
        bottom = cut(top + (right - left + 1) * m_ratio - 1);
        if (bottom > labelHeight) {
          bottom = labelHeight;
          right = cut(left + (labelHeight - top + 1) / m_ratio - 1);
        }
        break;
      case TopRight:
        // In this corner and the bottom-left one the mouse's y leads and the width follows.
        top = std::min(mouse.y(), cut(bottom + 1 - m_minHeightUnderRatio));
        right = cut(left + (bottom - top + 1) / m_ratio - 1);
        if (right > labelWidth) {
          right = labelWidth;
          top = cut(bottom + 1 - (labelWidth - left + 1) * m_ratio);
        }
        break;
      case BottomLeft:
        bottom = std::max(mouse.y(), cut(top + m_minHeightUnderRatio - 1));
        left = cut(right + 1 - (bottom - top + 1) / m_ratio);
        if (left < 0) {
          left = 0;
          bottom = cut(top + (right + 1) * m_ratio - 1);
        }
        break;
      default:
        break;
    }
  }
  setGeometry(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void CropBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  const QRect inner(2, 2, w - 4, h - 4);
  if (m_grid) {
    QPainterPath clip;
    if (m_mode == 1)
      clip.addEllipse(inner);
    else
      clip.addRect(inner);
    painter.setClipPath(clip);
    painter.setPen(QPen(QColor(230, 230, 230), 1, Qt::DashLine));
    // The step is a whole number, so the last column takes the remainder: a width of 203 gives
    // lines at 50, 100 and 150.
    for (int i = 1; i < m_gridColumns; ++i)
      painter.drawLine(i * (w / m_gridColumns), 2, i * (w / m_gridColumns), h - 2);
    for (int i = 1; i < m_gridRows; ++i) painter.drawLine(2, i * (h / m_gridRows), w - 2, i * (h / m_gridRows));
    // The frame and handles reach beyond the clip area and would be cut.
    painter.setClipping(false);
  }
  painter.setPen(QPen(QColor(3, 125, 203), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter.drawRect(inner);
  if (m_mode == 1) {
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawEllipse(inner);
  }
  painter.setPen(QPen(QColor(3, 125, 203), 5));
  const QPoint handles[] = {{2, 2},     {w / 2, 2},     {w - 2, 2},     {2, h / 2},
                            {2, h - 2}, {w - 2, h / 2}, {w - 2, h - 2}, {w / 2, h - 2}};
  for (const QPoint& handle : handles) painter.drawPoint(handle);
  painter.setPen(Qt::red);
  painter.drawText(QRect(w - m_minWidth, h - 20, m_minWidth, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString("(%1,%2)").arg(w).arg(h));
}
