/*
 * Builds an instruction panel, from top to bottom a picture, a title, the instructions and a video
 * link; it does no removing itself. A click on the link goes out as triggerOnOperateVideoPlay with
 * this tool's file name, and playing it is left to whoever is connected.
 */
#include "wizard/RemoveAttachWidget.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "SmallSharedWidgets.h"
#include "widgets/StyledControls.h"
#include "wizard/WizardPanelParts.h"

RemoveAttachWidget::RemoveAttachWidget(QWidget* parent)
    : QWidget(parent),
      m_videoLink(new OperateVideoWidget),
      m_describe(PanelDescription(PanelText("Right hold to circle the attachment and then left click to remove. "
                                            "Attachments will be erased and holes will be filled automatically.",
                                            "使用套索工具圈选附件并点击去除，系统将自动识别附件去除并自动填补模型。"),
                                  PanelHeight(118, 88), nullptr)) {
  setObjectName("RemoveAttachWidget");
  setWindowTitle("Form");
  resize(220, 247);
  auto* outer = PanelLayout(this, "verticalLayout_2", 0, 0);
  QFrame* frame = PanelFrame("frame", kPanelLeftCorners, this);
  outer->addWidget(frame);
  auto* layout = PanelLayout(frame, "titleLayout", 12, 20);
  layout->addWidget(PanelPicture("imageRemoveAttachment", ":/images/imageRemoveAttachment.png", frame));
  QLabel* title = PanelLabel("txtTitle", 15, kPanelWhite, frame);
  title->setText(PanelText("remove attachment", "去除附件"));
  layout->addWidget(title);
  // The description and the link were made without a parent, before the frame existed. Adding them
  // to the frame's layout gives them one, which then also deletes them.
  layout->addWidget(m_describe);
  layout->addWidget(m_videoLink);
  FitPanel(this);

  connect(m_videoLink, &OperateVideoWidget::linkClicked, this, &RemoveAttachWidget::onPlayVideoLinkClicked);
}

void RemoveAttachWidget::onPlayVideoLinkClicked() { emit triggerOnOperateVideoPlay("auto_play_remove_attach"); }
