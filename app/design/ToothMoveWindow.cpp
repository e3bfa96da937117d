/*
 * Shows the six movement values of one tooth and sends edited values back to the MoveToothFB
 * block. The block calls Update with the selected tooth and its texts, which fills the spin boxes
 * and remembers the tooth number. An edit runs the other way: TextChanged reaches the slot of that
 * box, which calls Translate or Rotate with its movement type, and these hand the text to the
 * block for the remembered tooth. The two directions share the box order, so a box's index means
 * the same movement everywhere.
 */
#include "design/ToothMoveWindow.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "core/FunctionBlockManager.h"
#include "design/TypedTextCall.h"
#include "movement/MoveToothFB.h"
#include "core/SingleToothMoveInfo.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/ScaleFactor.h"

namespace {

// This order is shared by m_spinBoxes, the connects in the constructor and the texts array in
// Update. A change here has to be made in all of them, or an icon stands beside another movement's
// value.
const char* const kIcons[6] = {":/images/ico_extrusion_intrusion.svg",
                               ":/images/ico_labial_lingual.svg",
                               ":/images/ico_mesio_distal.svg",
                               ":/images/ico_rotation.svg",
                               ":/images/ico_tip.svg",
                               ":/images/ico_torque.svg"};

}  // namespace

ToothMoveWindow::ToothMoveWindow(QWidget* parent) : QWidget(parent) {
  m_layout = new QVBoxLayout;
  for (MolvraSpinBox*& box : m_spinBoxes) box = new MolvraSpinBox;
  m_scaleFactor = GetScaleFactor();
  // The icons are rendered at the scaled size and shrunk into a fixed 32 pixel label by
  // setScaledContents. At a scale of 1.5 a 48 pixel picture fills the 32 pixel label, which keeps
  // it sharp.
  const int side = static_cast<int>(32 * m_scaleFactor);
  for (int k = 0; k < 6; ++k) m_pixmaps[k] = QIcon(kIcons[k]).pixmap(side, side);

  m_moveToothFB = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
  // Registered as an observer here and removed in the destructor; the two calls have to stay
  // paired.
  if (m_moveToothFB) m_moveToothFB->AddObserver(this);

  setAttribute(Qt::WA_StyledBackground);
  setObjectName("ToothMoveWidget");
  setStyleSheet("QWidget#ToothMoveWidget{ background-color: #2A3843;}");
  m_layout->setContentsMargins(20, 20, 20, 20);
  m_layout->setSpacing(20);
  for (int k = 0; k < 6; ++k) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* icon = new QLabel;
    icon->setFixedSize(32, 32);
    icon->setScaledContents(true);
    icon->setPixmap(m_pixmaps[k]);
    m_spinBoxes[k]->setFixedSize(72, 30);
    row->addWidget(icon);
    row->addWidget(m_spinBoxes[k]);
    m_layout->addLayout(row);
  }
  // The layout was created without a parent. Setting it here makes the window the parent of the
  // labels and spin boxes in its rows, and so their owner.
  setLayout(m_layout);
  adjustSize();

  connect(m_spinBoxes[0], &MolvraSpinBox::TextChanged, this, &ToothMoveWindow::onExtrusionIntrusionValueChange);
  connect(m_spinBoxes[1], &MolvraSpinBox::TextChanged, this, &ToothMoveWindow::onLabialLinguaValueChange);
  connect(m_spinBoxes[2], &MolvraSpinBox::TextChanged, this, &ToothMoveWindow::onMesioDistalValueChange);
  connect(m_spinBoxes[3], &MolvraSpinBox::TextChanged, this, &ToothMoveWindow::onRotationValueChange);
  connect(m_spinBoxes[4], &MolvraSpinBox::TextChanged, this, &ToothMoveWindow::onTipValueChange);
  connect(m_spinBoxes[5], &MolvraSpinBox::TextChanged, this, &ToothMoveWindow::onTorqueValueChange);
}

// The block outlives the window: it must not tell a window that is gone.
ToothMoveWindow::~ToothMoveWindow() {
  if (m_moveToothFB) m_moveToothFB->RemoveObserver(this);
}

void ToothMoveWindow::Update(const SubjectContent& content, void* payload) {
  // Other notices from the block, and a notice without a payload, leave the tooth and the texts as
  // they were.
  if (content != SC_TOOTH_MOVE_INFO || !payload) return;
  // The payload carries no type of its own, so the cast relies on the content tag tested above.
  const auto* info = static_cast<const SingleToothMoveInfo*>(payload);
  // Later edits go to this tooth. Until the first notice it is 0.
  m_currentTooth = info->toothNumber;
  const std::string* texts[6] = {&info->extrusionIntrusion, &info->labialLingual, &info->mesioDistal,
                                 &info->rotation,           &info->tip,           &info->torque};
  for (int k = 0; k < 6; ++k) m_spinBoxes[k]->SetText(*texts[k]);
}

// Shared by the three distance slots. The text goes to the block as typed, without being parsed
// here, and CallWithTypedText wraps the call.
void ToothMoveWindow::Translate(int type, const QString& text) {
  if (!m_moveToothFB) return;
  const std::string typed = text.toStdString();
  CallWithTypedText("ToothMoveWindow", typed,
                    [&] { m_moveToothFB->TranslateToothWithInputDistance(m_currentTooth, type, typed); });
}

// The angle counterpart of Translate, used by the last three boxes; without a block the edit is
// dropped.
void ToothMoveWindow::Rotate(int type, const QString& text) {
  if (!m_moveToothFB) return;
  const std::string typed = text.toStdString();
  CallWithTypedText("ToothMoveWindow", typed,
                    [&] { m_moveToothFB->RotateToothWithInputAngle(m_currentTooth, type, typed); });
}

void ToothMoveWindow::onExtrusionIntrusionValueChange(QString text) { Translate(TOOTH_MOVE_EXTRUSION, text); }
void ToothMoveWindow::onLabialLinguaValueChange(QString text) { Translate(TOOTH_MOVE_BUCCAL, text); }
void ToothMoveWindow::onMesioDistalValueChange(QString text) { Translate(TOOTH_MOVE_MESIAL, text); }
void ToothMoveWindow::onRotationValueChange(QString text) { Rotate(TOOTH_MOVE_ROTATION, text); }
void ToothMoveWindow::onTipValueChange(QString text) { Rotate(TOOTH_MOVE_TIP, text); }
void ToothMoveWindow::onTorqueValueChange(QString text) { Rotate(TOOTH_MOVE_TORQUE, text); }
