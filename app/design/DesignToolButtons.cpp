/*
 * Defines the tool table and the four self-painting buttons of the design palettes. Each
 * constructor prepares the icon, brushes, pen and font once, and paintEvent then combines them
 * with the button's current state and text. The two tool buttons are bound to an action and share
 * one background routine with a checked and a hover shade. The more and return buttons have no
 * action; they set their own text and react to hover and press.
 */
#include "design/DesignToolButtons.h"

#include <QAction>
#include <QIcon>
#include <QPainter>

#include "WorkbenchMessageBox.h"

// The table is created on the first call and lives until the program ends, so the returned
// reference stays valid. The number is the id passed to ActionManager::GetAction.
const std::vector<DesignTool>& DesignTools() {
  static const std::vector<DesignTool> tools = {
      {":/images/designTool/imageAIAligning.svg", 11, true},
      {":/images/designTool/imageStepDesign.svg", 23, true},
      {":/images/designTool/imageExtract.svg", 12, true},
      {":/images/designTool/imageIPR.svg", 13, true},
      {":/images/designTool/imageAttachment.svg", 7, true},
      {":/images/designTool/imageJawJump.svg", 14, false},
      {":/images/designTool/imageMeasurement.svg", 15, false},
      {":/images/designTool/imageFACC.svg", 16, false},
      {":/images/designTool/imageToothRotation.svg", 17, false},
      {":/images/designTool/imageMovementTable.svg", 18, true},
      {":/images/designTool/imageBolton.svg", 19, true},
      {":/images/designTool/imageToothWidth.svg", 20, false},
      {":/images/ico_tooth_cute_hat_marks.svg", 32, false},
      {":/images/designTool/imageSaveTarge.svg", 21, false},
      {":/images/designTool/imageSync.svg", 22, false},
  };
  return tools;
}

namespace {

// Rendered once per button, so painting never loads the file again. A path that can't be loaded
// gives a null pixmap, and the button then shows its text without an icon.
QPixmap ToolIcon(const QString& path) { return QIcon(path).pixmap(24, 24, QIcon::Normal, QIcon::Off); }

// Light grey at the top to white at the bottom, over the button's height.
QLinearGradient ToolBackground(int height) {
  // The gradient runs in widget coordinates from y = 0 to height, so the height passed in must
  // equal the button's fixed height for white to fall on the bottom edge.
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setColorAt(0, QColor(216, 216, 216));
  gradient.setColorAt(1, Qt::white);
  return gradient;
}

// The gradient, then the checked shade or, when not checked, the hover shade.
void PaintToolBackground(QPainter& painter, const QAbstractButton& button, const QLinearGradient& background,
                         const QBrush& checked, const QBrush& hovered, bool isHovered) {
  painter.setRenderHint(QPainter::Antialiasing);
  // Without a pen the rounded rectangles get no outline. The painter is left this way, so callers
  // must set a pen before they draw text.
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(button.rect(), 4, 4);
  // The shades are translucent black laid over the gradient, so it still shows through: white at
  // the bottom turns to 212 under the hover alpha of 43 and to 186 under the checked alpha of 69.
  // Checked wins, and the two never add up.
  if (button.isChecked()) {
    painter.setBrush(checked);
    painter.drawRoundedRect(button.rect(), 4, 4);
  } else if (isHovered) {
    painter.setBrush(hovered);
    painter.drawRoundedRect(button.rect(), 4, 4);
  }
}

}  // namespace

DesignToolSmallButton::DesignToolSmallButton(const QString& iconPath, QAction* action, QWidget* parent)
    : MolvraButton(parent),
      m_icon(ToolIcon(iconPath)),
      m_background(ToolBackground(40)),
      m_hoverBrush(QColor(0, 0, 0, 43)),
      m_checkedBrush(QColor(0, 0, 0, 69)),
      m_pen(QColor(38, 40, 48)) {
  setDefaultAction(action);
  // The language is asked once, at construction; paintEvent reuses the size chosen here.
  m_font.setPixelSize(WorkbenchIsEnglish() ? 13 : 16);
  setFixedSize(125, 40);
}

void DesignToolSmallButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintToolBackground(painter, *this, m_background, m_checkedBrush, m_hoverBrush, IsHovered());
  painter.drawPixmap(QRect(12, 8, 24, 24), m_icon);
  painter.setPen(m_pen);
  painter.setFont(m_font);
  // The icon ends at x = 36, so the text starts 8 px after it and has 125 - 44 = 81 px.
  painter.drawText(QRect(44, 0, width() - 44, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

DesignToolBigButton::DesignToolBigButton(const QString& iconPath, QAction* action, QWidget* parent)
    : MolvraButton(parent),
      m_icon(ToolIcon(iconPath)),
      m_background(ToolBackground(64)),
      m_hoverBrush(QColor(0, 0, 0, 43)),
      m_checkedBrush(QColor(0, 0, 0, 69)),
      m_pen(QColor(38, 40, 48)) {
  setDefaultAction(action);
  m_font.setPixelSize(13);
  setFixedSize(90, 64);
}

void DesignToolBigButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintToolBackground(painter, *this, m_background, m_checkedBrush, m_hoverBrush, IsHovered());
  // Centres the icon across the button: (90 - 24) / 2 = 33. It ends at y = 32, 6 px above the text
  // box.
  painter.drawPixmap(QRect((width() - 24) / 2, 8, 24, 24), m_icon);
  painter.setPen(m_pen);
  painter.setFont(m_font);
  painter.drawText(QRect(0, 38, width(), height() - 38), Qt::AlignHCenter | Qt::AlignTop, text());
}

DesignToolMoreButton::DesignToolMoreButton(QWidget* parent)
    : MolvraButton(parent),
      m_icon(ToolIcon(":/images/designTool/imageMore.svg")),
      m_normalBrush(QColor(255, 255, 255, 18)),
      m_hoverBrush(QColor(255, 255, 255, 43)),
      m_pressedBrush(QColor(255, 255, 255, 69)),
      m_pen(Qt::white) {
  setText(WorkbenchText("more", "更多工具"));
  m_font.setPixelSize(16);
  setFixedSize(125, 40);
}

void DesignToolMoreButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // Pressed is tested first because the pointer is normally over a button while it is pressed, and
  // the hover brush would hide the press.
  painter.setBrush(IsPressed() ? m_pressedBrush : IsHovered() ? m_hoverBrush : m_normalBrush);
  painter.drawRoundedRect(rect(), 4, 4);
  painter.drawPixmap(QRect(14, 8, 24, 24), m_icon);
  painter.setPen(m_pen);
  painter.setFont(m_font);
  painter.drawText(QRect(44, 0, width() - 44, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

DesignToolReturnButton::DesignToolReturnButton(QWidget* parent)
    : MolvraButton(parent),
      m_icon(ToolIcon(":/images/designTool/imageReture.svg")),
      m_hoverBrush(QColor(78, 90, 99)),
      m_pressedBrush(QColor(100, 110, 118)),
      m_pen(Qt::white) {
  setText(WorkbenchText("return", "返回常用"));
  m_font.setPixelSize(16);
  setFixedSize(120, 40);
}

void DesignToolReturnButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // At rest no background is drawn, so the palette behind shows through; the brushes are opaque
  // and used just for hover and press.
  if (IsPressed() || IsHovered()) {
    painter.setBrush(IsPressed() ? m_pressedBrush : m_hoverBrush);
    painter.drawRoundedRect(rect(), 4, 4);
  }
  painter.drawPixmap(QRect(12, 8, 24, 24), m_icon);
  painter.setPen(m_pen);
  painter.setFont(m_font);
  painter.drawText(QRect(44, 0, width() - 44, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
