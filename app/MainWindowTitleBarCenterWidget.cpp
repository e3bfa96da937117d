/*
 * Paints one row of step names as a breadcrumb, centred in the widget. The row and column stored
 * by SeTextRowAndColumn decide which names are drawn and which one is highlighted. Texts, arrows
 * and circle are drawn in three passes that start from the same ContentStart and repeat the same
 * spacing, so a change to one pass has to be made in the others.
 */
#include "MainWindowTitleBarCenterWidget.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>

#include "WorkbenchMessageBox.h"

namespace {

// The offsets 8, 16, 25, 53 and 65 used below are worked out from these widths and must change
// with them.
constexpr int kCircleSize = 12;
constexpr int kArrowWidth = 37;
constexpr int kArrowHeight = 6;

}  // namespace

// Row 0 holds the five stages, rows 1 and 2 the three sub-steps of each jaw. Both languages need
// the same shape, because callers address a step by row and column.
MainWindowTitleBarCenterWidget::MainWindowTitleBarCenterWidget(QWidget* parent)
    : QWidget(parent),
      m_circle(QIcon(":/images/imageMainWindowCircle.svg").pixmap(kCircleSize, kCircleSize)),
      m_arrow(QIcon(":/images/imageDottedLineArrow.svg").pixmap(kArrowWidth, kArrowHeight)),
      m_currentPen(QColor(255, 255, 255, 255)),
      m_otherPen(QColor(255, 255, 255, 171)) {
  m_font.setPixelSize(14);
  // Chosen once: the language is a setting of the next start.
  if (WorkbenchIsEnglish()) {
    m_steps = {{"coordinate adjustment", "model processing", "maxillary", "mandibular", "complete"},
               {"maxillary segmantation / mark FDI", "cut tooth", "generate FACC"},
               {"mandibular segmantation / mark FDI", "cut tooth", "generate FACC"}};
  } else {
    m_steps = {
        {QString::fromUtf8("坐标调整"), QString::fromUtf8("模型处理"), QString::fromUtf8("上颌分牙"),
         QString::fromUtf8("下颌分牙"), QString::fromUtf8("完成")},
        {QString::fromUtf8("上颌分牙 / 标记牙位"), QString::fromUtf8("切割牙齿"), QString::fromUtf8("生成FACC")},
        {QString::fromUtf8("下颌分牙 / 标记牙位"), QString::fromUtf8("切割牙齿"), QString::fromUtf8("生成FACC")}};
  }
}

QStringList MainWindowTitleBarCenterWidget::Steps(int row) const {
  return row >= 0 && row < m_steps.size() ? m_steps[row] : QStringList();
}

// Measures with the font that paintEvent gives the painter; another font would shift the texts
// against the arrows.
int MainWindowTitleBarCenterWidget::Advance(const QString& text) const {
  return QFontMetrics(m_font).horizontalAdvance(text);
}

int MainWindowTitleBarCenterWidget::ContentStart(int width) const {
  const QStringList texts = Steps(m_row);
  // Each text has 8 pixels on both sides, hence 16; there is one arrow less than texts but one
  // circle more, hence 37 - 12 = 25. Three texts of 100 give 111 - 25 + 348 = 434, so a width of
  // 1000 starts at 283. A row wider than the widget gives a negative start.
  int length = kArrowWidth * texts.size() - 25;
  for (const QString& text : texts) length += Advance(text) + 16;
  return (width - length) / 2;
}

void MainWindowTitleBarCenterWidget::SeTextRowAndColumn(int row, int column) {
  m_row = row;
  m_column = column;
  update();
}

void MainWindowTitleBarCenterWidget::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // Rows other than 0 to 2 are never sent; one would draw nothing.
  const QStringList texts = Steps(m_row);
  if (m_row == -1 || m_column == -1 || texts.isEmpty()) return;
  const int n = texts.size();
  QList<int> advance;
  for (const QString& text : texts) advance.append(Advance(text));
  const int x0 = ContentStart(width());

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.save();
  painter.setPen(m_otherPen);
  painter.setFont(m_font);
  int x = x0 + 8;
  for (int i = 0; i < n; ++i) {
    // The current text moves right by the circle's width. With the start at 283, advances of 100
    // and column 1, the texts begin at 291, 456 and 609.
    if (i == m_column) x += 12;
    painter.setPen(i == m_column ? m_currentPen : m_otherPen);
    painter.drawText(QRect(x, 0, advance[i], 48), Qt::AlignCenter, texts[i]);
    // 53 is the 37 pixel arrow with 8 pixels on each side.
    x += advance[i] + 53;
  }
  painter.restore();

  if (n > 1) {
    // Follows the first text at 8 pixels, plus 12 if that text is the current one. In the same
    // example the arrows start at 399 and 564.
    int a = x0 + advance[0] + (m_column == 0 ? 28 : 16);
    for (int j = 1; j < n; ++j) {
      painter.drawPixmap(QRect(a, (height() - kArrowHeight) / 2, kArrowWidth, kArrowHeight), m_arrow);
      a += advance[j] + (j == m_column ? 65 : 53);
    }
  }
  // The circle takes the place before the shift: 283 + 153 = 436, ending 8 pixels before the text
  // at 456. A column past the last step draws no circle.
  int a = x0;
  for (int j = 0; j < n; ++j) {
    if (j == m_column) {
      painter.drawPixmap(QRect(a, (height() - kCircleSize) / 2, kCircleSize, kCircleSize), m_circle);
      break;
    }
    a += advance[j] + 53;
  }
}
