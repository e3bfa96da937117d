/*
 * Builds the hole-filling panel from two sections in one frame, divided by a line: the manual
 * instructions with the video link, then the automatic fill. The panel does no filling and plays
 * no video itself. It only emits signals, and whoever owns it has to connect them.
 */
#include "wizard/FillHoleWidget.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "SmallSharedWidgets.h"
#include "widgets/StyledControls.h"
#include "wizard/WizardPanelParts.h"

// The child widgets are created without a parent here and get one when the section builders add
// them to their layouts, so each must end up in a layout.
FillHoleWidget::FillHoleWidget(QWidget* parent)
    : QWidget(parent),
      m_videoLink(new OperateVideoWidget),
      // The two spaces after "Select" are the text as written.
      m_describe(PanelDescription(PanelText("Select  hole and click to fill.", "鼠标选择模型洞缺，点击完成补洞。"), 44,
                                  nullptr)),
      m_autoDescribe(PanelDescription(
          PanelText("Click and system will fill holes automatically.", "点击后系统会自动计算并填补模型空缺。"), 60,
          nullptr)),
      m_btnAutoFillHole(new BorderTextButton(PanelText("auto fill hole", "自动补洞"))) {
  setObjectName("FillHoleWidget");
  m_btnAutoFillHole->setObjectName("btnAutoFillHole");
  setWindowTitle("Form");
  resize(220, 309);
  auto* outer = PanelLayout(this, "verticalLayout_4", 0, 0);
  QFrame* main = PanelFrame("mainFrame", kPanelLeftCorners, this);
  outer->addWidget(main);
  auto* inner = PanelLayout(main, "verticalLayout_3", 0, 0);
  QFrame* title = PanelSection("frame_2", main);
  QFrame* automatic = PanelSection("frame", main);
  inner->addWidget(title);
  inner->addWidget(PanelLine("line", main));
  inner->addWidget(automatic);
  BuildTitleSection(title);
  BuildAutoSection(automatic);
  // The height depends on the wrapped texts, so the panel is fitted only after both sections are
  // filled.
  FitPanel(this);

  connect(m_videoLink, &OperateVideoWidget::linkClicked, this, &FillHoleWidget::onPlayVideoLinkClicked);
  // The click is forwarded signal to signal. While BuildAutoSection leaves the button disabled,
  // the user cannot trigger it.
  connect(m_btnAutoFillHole, &QPushButton::clicked, this, &FillHoleWidget::autoFillHoleBtnClicked);
}

void FillHoleWidget::BuildTitleSection(QFrame* frame) {
  auto* layout = PanelLayout(frame, "titleLayout", 12, 20);
  // The resource is named so.
  layout->addWidget(PanelPicture("imageFillHole", ":/images/imageFillHode.png", frame));
  QLabel* title = PanelLabel("txtFillHole", 15, kPanelWhite, frame);
  title->setText(PanelText("fill hole", "补洞"));
  layout->addWidget(title);
  layout->addWidget(m_describe);
  layout->addWidget(m_videoLink);
}

void FillHoleWidget::BuildAutoSection(QFrame* frame) {
  auto* layout = PanelLayout(frame, "autoFillHoleLayout", 12, 20);
  QLabel* title = PanelLabel("txtIntelllegence", 15, kPanelWhite, frame);
  title->setText(PanelText("AI auto fill hole", "智能识别自动补洞"));
  layout->addWidget(title);
  layout->addWidget(m_autoDescribe);
  layout->addWidget(m_btnAutoFillHole);
  // Stays so until the block can fill holes by itself.
  m_btnAutoFillHole->setEnabled(false);
}

// The argument is the name of the clip to play, not a path.
void FillHoleWidget::onPlayVideoLinkClicked() { emit triggerOnOperateVideoPlay("auto_play_fill_hole"); }
