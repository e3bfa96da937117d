/*
 * Shows which jaw is selected and three movement values, and offers a reset. The panel observes
 * the arch movement block: the block calls Update with an ArchMoveInfo, and Update writes the
 * title and the rows. Data flows back only through ClickBtnReset, which calls the block and leaves
 * the display alone. BuildForm must run before the rows and the button are placed, because it
 * creates the layouts they go into.
 */
#include "design/JawJumpWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/AdjustJawJumpWidget.h"
#include "movement/MoveArchFB.h"
#include "widgets/StyledControls.h"

JawJumpWidget::JawJumpWidget(QWidget* parent) : QWidget(parent) {
  m_rows = new AdjustJawJumpWidget;
  m_reset = new GrayTextButton(WorkbenchText("reset", "重置"));
  BuildForm();
  setAttribute(Qt::WA_StyledBackground);
  // Index 1 is the place right after the title, so the order becomes title, rows, line, button
  // frame. The layout also gives the rows, created without a parent, their owner.
  m_mainLayout->insertWidget(1, m_rows);
  m_buttonLayout->addWidget(m_reset);
  // Replaces the small size set in BuildForm now that the rows and the button count towards the
  // hint.
  resize(sizeHint());
  connect(m_reset, &QPushButton::clicked, this, &JawJumpWidget::ClickBtnReset);
  m_title->setText(WorkbenchText("selected", "已选中"));

  // Registration comes last because Update uses m_title and m_rows, which must exist before the
  // first notice can arrive. Without the block the panel still opens, but it gets no values and
  // the reset does nothing.
  m_moveArchFB = dynamic_cast<MoveArchFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_ARCH));
  if (m_moveArchFB) m_moveArchFB->AddObserver(this);
}

// The block outlives the panel: it must not tell a panel that is gone.
JawJumpWidget::~JawJumpWidget() {
  if (m_moveArchFB) m_moveArchFB->RemoveObserver(this);
}

void JawJumpWidget::BuildForm() {
  if (objectName().isEmpty()) setObjectName("JawJumpWidget");
  resize(94, 82);
  // By class, not by name: the main window renames the panel.
  setStyleSheet(
      "JawJumpWidget{background:#343F48; border-top-left-radius:10px; border-bottom-left-radius:10px;}"
      "QFrame#frame_3, QFrame#frame_2{border:none;}");
  m_mainLayout = new QVBoxLayout(this);
  m_mainLayout->setObjectName("mainLayout");
  m_mainLayout->setSpacing(0);
  m_mainLayout->setContentsMargins(0, 20, 0, 20);

  m_titleFrame = new QFrame(this);
  m_titleFrame->setObjectName("frame_3");
  m_titleFrame->setFrameShape(QFrame::StyledPanel);
  m_titleFrame->setFrameShadow(QFrame::Raised);
  m_titleLayout = new QHBoxLayout(m_titleFrame);
  m_titleLayout->setObjectName("horizontalLayout");
  m_titleLayout->setSpacing(0);
  m_titleLayout->setContentsMargins(20, 0, 0, 0);
  m_title = new QLabel(m_titleFrame);
  m_title->setObjectName("txtTitle");
  m_title->setStyleSheet("QLabel#txtTitle{font-size:15px; color:#FFFFFF;}");
  m_titleLayout->addWidget(m_title);

  m_line = new QFrame(this);
  m_line->setObjectName("line");
  m_line->setFrameShape(QFrame::HLine);
  m_line->setFrameShadow(QFrame::Sunken);
  m_line->setFixedHeight(1);
  m_line->setStyleSheet("QFrame#line{border:none; background:rgba(0, 0, 0, 0.07);}");

  m_buttonFrame = new QFrame(this);
  m_buttonFrame->setObjectName("frame_2");
  m_buttonFrame->setFrameShape(QFrame::StyledPanel);
  m_buttonFrame->setFrameShadow(QFrame::Raised);
  m_buttonLayout = new QVBoxLayout(m_buttonFrame);
  m_buttonLayout->setObjectName("buttonLayout");
  m_buttonLayout->setSpacing(12);
  m_buttonLayout->setContentsMargins(20, 20, 20, 0);

  m_mainLayout->addWidget(m_titleFrame);
  m_mainLayout->addWidget(m_line);
  m_mainLayout->addWidget(m_buttonFrame);
  setWindowTitle(tr("JawJumpWidget"));
  m_title->setText(tr("Selected"));
}

void JawJumpWidget::Update(const SubjectContent& content, void* payload) {
  // The payload is untyped, so the content code is the only evidence that it is an ArchMoveInfo;
  // the test has to stay ahead of the cast.
  if (content != SC_ARCH_MOVE_INFO || !payload) return;
  const auto* info = static_cast<const ArchMoveInfo*>(payload);
  QString title = WorkbenchText("selected", "已选中");
  // Any other arch value keeps the plain title, while the three numbers are still shown. For the
  // upper arch the English title reads: selected "maxillary".
  if (info->arch == kUpperArch || info->arch == kLowerArch) {
    const bool upper = info->arch == kUpperArch;
    if (WorkbenchIsEnglish())
      title = QString("selected \"%1\"").arg(upper ? "maxillary" : "mandibular");
    else
      title = QString::fromUtf8("已选中\"%1\"").arg(QString::fromUtf8(upper ? "上颌" : "下颌"));
  }
  m_title->setText(title);
  m_rows->SetValues(info->first, info->second, info->third);
}

void JawJumpWidget::ClickBtnReset() {
  // The rows are not cleared here; they change when the block next reports through Update.
  if (m_moveArchFB) m_moveArchFB->Reset();
}
