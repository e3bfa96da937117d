/*
 * Builds a side panel with a switch and a grid of tooth buttons, and passes the user's actions on
 * to the AddSproutHatFB block. A button's signal reaches a slot here, which calls AddSproutHat or
 * DeleteSproutHat with the tooth number. The slots do not refresh the buttons themselves:
 * UpdateCuteHatButtons reads the block's list and sets the buttons from it. The block pointer is
 * looked up once and may be null, and then the panel still shows but changes nothing in the plan.
 */
#include "design/TeethCuteHatWidget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "movement/AddSproutHatFB.h"
#include "design/DesignPanelParts.h"
#include "design/CuteHatButton.h"
#include "design/StatusCheckBox.h"

using design_panel::TransparentFrame;

TeethCuteHatWidget::TeethCuteHatWidget(QWidget* parent) : QWidget(parent) {
  // Has to run first: it creates m_statusFrame and m_mainFrame, which the switch and the grid are
  // placed in below.
  BuildForm();
  // The cast gives null when the block is not registered or is of another type, so the methods
  // that use m_block test it first.
  m_block = dynamic_cast<AddSproutHatFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ADD_SPROUT_HAT));
  // A plain QWidget subclass paints its style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  m_switch = new StatusCheckBox(m_statusFrame);
  auto* statusLayout = new QVBoxLayout(m_statusFrame);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  statusLayout->setSpacing(0);
  statusLayout->addWidget(m_switch);
  // Checked before the connect below, so this first change does not call onCuteHatDisplayHide
  // while the panel is being built.
  m_switch->setChecked(true);
  BuildGrid();
  adjustSize();
  connect(m_switch, &StatusCheckBox::stateChanged, this, &TeethCuteHatWidget::onCuteHatDisplayHide);
}

// Header with title and switch, a line, then the hint above the grid frame.
void TeethCuteHatWidget::BuildForm() {
  if (objectName().isEmpty()) setObjectName("TeethCuteHatWidgetClass");
  resize(204, 500);
  setMinimumSize(204, 500);
  // By class, not by name: the main window renames the panel.
  setStyleSheet(
      "TeethCuteHatWidget{background-color:#343F48;border-top-left-radius:10px;"
      "border-bottom-left-radius:10px;}");
  setWindowTitle("TeethCuteHatWidget");
  auto* main = new QVBoxLayout(this);
  main->setObjectName("verticalLayout");
  main->setSpacing(0);
  main->setContentsMargins(0, 0, 0, 0);

  QFrame* header = TransparentFrame("headerFrame", this);
  header->setFixedHeight(95);
  auto* headerLayout = new QVBoxLayout(header);
  headerLayout->setObjectName("verticalLayout_2");
  headerLayout->setSpacing(12);
  headerLayout->setContentsMargins(20, 20, 20, 20);
  m_title = new QLabel(QCoreApplication::translate("TeethCuteHatWidgetClass", "显示/隐藏萌出帽"), header);
  m_title->setObjectName("labTitle");
  m_title->setFixedHeight(21);
  m_title->setStyleSheet("color:#FFFFFF;font-size:15px;font-weight:500;");
  m_statusFrame = TransparentFrame("statusFrame", header);
  m_statusFrame->setMinimumHeight(28);
  headerLayout->addWidget(m_title);
  headerLayout->addWidget(m_statusFrame);

  auto* line = new QFrame(this);
  line->setObjectName("lineTop");
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setMaximumHeight(1);
  line->setStyleSheet("background-color:rgba(0, 0, 0, 0.17);border:none;");

  QFrame* content = TransparentFrame("contentFrame", this);
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setObjectName("verticalLayout_3");
  contentLayout->setSpacing(10);
  contentLayout->setContentsMargins(18, 20, 18, 18);
  m_intro = new QLabel(QCoreApplication::translate("TeethCuteHatWidgetClass", "在模型上选中牙齿添加萌出帽"), content);
  m_intro->setObjectName("labIntro");
  m_intro->setFixedHeight(17);
  m_intro->setStyleSheet("color:rgba(255, 255, 255, 0.67);font-size:12px;font-weight:400;margin-left:1px;");
  m_mainFrame = TransparentFrame("mainFrame", content);
  contentLayout->addWidget(m_intro);
  contentLayout->addWidget(m_mainFrame);

  main->addWidget(header);
  main->addWidget(line);
  main->addWidget(content);
}

// Row pairs per quadrant: last digits 1-4 above 5-8.
void TeethCuteHatWidget::BuildGrid() {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 4; ++c) {
      const bool even = r % 2 == 0;
      // Two rows make a quadrant: r / 2 + 1 is the tens digit, and the column adds to 1 in even
      // rows or 5 in odd ones. Row 0, column 0 gives 11, row 1, column 0 gives 15, and row 7,
      // column 3 gives 48.
      const int fdi = 10 * (r / 2 + 1) + c + (even ? 1 : 5);
      // The kind follows the last digit: 1 to 3 give kind 0, 4 and 5 give kind 1, and 6 to 8 give
      // kind 2.
      const int kind = even ? (c < 3 ? 0 : 1) : (c == 0 ? 1 : 2);
      auto* button = new CuteHatButton(kind, fdi, m_mainFrame);
      connect(button, &CuteHatButton::triggerOnSelectCuteHat, this, &TeethCuteHatWidget::onSelectCuteHat);
      connect(button, &CuteHatButton::triggerOnRemoveCuteHat, this, &TeethCuteHatWidget::onRemoveCuteHat);
      m_buttons.append(button);
      grid->addWidget(button, r, c);
    }
  }
  m_mainFrame->setLayout(grid);
}

// Searches by tooth number, since grid order is not FDI order arithmetic a caller should rely on.
// Returns null for a number outside the grid, such as 19.
CuteHatButton* TeethCuteHatWidget::Button(int fdi) const {
  for (CuteHatButton* button : m_buttons)
    if (button->GetToothNum() == fdi) return button;
  return nullptr;
}

// Pulls the state from the block. Without a block the buttons keep the state they had.
void TeethCuteHatWidget::UpdateCuteHatButtons() {
  if (!m_block) return;
  std::vector<int> caps;
  m_block->GetSproutHatVector(caps);
  for (CuteHatButton* button : m_buttons) {
    // Reset first, so a tooth whose cap was removed in the block loses its active state too.
    button->SetActive(0);
    if (std::find(caps.begin(), caps.end(), button->GetToothNum()) != caps.end()) button->SetActive(1);
  }
}

void TeethCuteHatWidget::onCuteHatDisplayHide(int status) {
  // Only a full check counts as on; a partially checked state disables the buttons and hides the
  // caps just like an unchecked one.
  for (CuteHatButton* button : m_buttons) button->SetEnable(status == Qt::Checked);
  if (m_block) m_block->SetSproutHatVisible(status == Qt::Checked);
}

void TeethCuteHatWidget::onSelectCuteHat(int toothNum) {
  if (m_block) m_block->AddSproutHat(toothNum);
}

void TeethCuteHatWidget::onRemoveCuteHat(int toothNum) {
  if (m_block) m_block->DeleteSproutHat(toothNum);
}
