/*
 * Lays out the help for one tool in a single framed column: picture, title, instructions and video
 * link. The panel holds no state of the tool; its one output is triggerOnOperateVideoPlay, sent
 * with a fixed file name when the link is clicked.
 */
#include "wizard/RemoveBracketWidget.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "SmallSharedWidgets.h"
#include "widgets/StyledControls.h"
#include "wizard/WizardPanelParts.h"

RemoveBracketWidget::RemoveBracketWidget(QWidget* parent)
    : QWidget(parent),
      m_videoLink(new OperateVideoWidget),
      m_describe(PanelDescription(PanelText("Right hold to circle the bracket and then left click to remove. Brackets "
                                            "will be erased and holes will be filled automatically.",
                                            "使用套索工具圈选托槽并点击去除，系统将自动识别托槽去除并自动填补模型。"),
                                  PanelHeight(88, 88), nullptr)) {
  setObjectName("RemoveBracketWidget");
  setWindowTitle("Form");
  resize(220, 247);
  auto* outer = PanelLayout(this, "verticalLayout", 0, 0);
  QFrame* frame = PanelFrame("frame", kPanelLeftCorners, this);
  outer->addWidget(frame);
  auto* layout = PanelLayout(frame, "titleLayout", 12, 20);
  layout->addWidget(PanelPicture("imageRemoveBracket", ":/images/imageRemoveBracket.png", frame));
  QLabel* title = PanelLabel("txtTitle", 15, kPanelWhite, frame);
  title->setText(PanelText("remove bracket", "去除托槽"));
  layout->addWidget(title);
  // Both widgets come from the initializer list with no parent, so this step is what ties their
  // lifetime to the frame. One left out of the layout would never be shown in the panel or deleted
  // with it.
  layout->addWidget(m_describe);
  layout->addWidget(m_videoLink);
  FitPanel(this);

  connect(m_videoLink, &OperateVideoWidget::linkClicked, this, &RemoveBracketWidget::onPlayVideoLinkClicked);
}

void RemoveBracketWidget::onPlayVideoLinkClicked() { emit triggerOnOperateVideoPlay("auto_play_remove_bracket"); }
