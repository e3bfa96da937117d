/*
 * Builds the instruction panel of the root step: a title, a description and a video link in one
 * frame. The constructor gives the title no text, so SetIsUpper has to be called before the panel
 * is shown. The jaw stored there also decides which clip the link asks for through the signal.
 */
#include "wizard/GenerateToothRootWidget.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "SmallSharedWidgets.h"
#include "widgets/StyledControls.h"
#include "wizard/WizardPanelParts.h"

// The link and the description are created without a parent and get one from the layout.
GenerateToothRootWidget::GenerateToothRootWidget(QWidget* parent)
    : QWidget(parent),
      m_videoLink(new OperateVideoWidget),
      m_describe(PanelDescription(PanelText("Please drag the root to adjust the effect of tooth root generation.",
                                            "可通过选取根轴进行拖拽调整牙根生成效果。"),
                                  58, nullptr)) {
  setObjectName("GenerateToothRootWidget");
  setWindowTitle("Form");
  auto* outer = PanelLayout(this, "verticalLayout_2", 0, 0);
  QFrame* frame = PanelFrame("frame", kPanelLeftCorners, this);
  outer->addWidget(frame);
  auto* layout = PanelLayout(frame, "titleLayout", 12, 20);
  m_title = PanelLabel("txtTitle", 15, kPanelWhite, frame);
  layout->addWidget(m_title);
  layout->addWidget(m_describe);
  layout->addWidget(m_videoLink);
  FitPanel(this);
  connect(m_videoLink, &OperateVideoWidget::linkClicked, this, &GenerateToothRootWidget::onPlayVideoLinkClicked);
}

// Here the dot has a space on both sides.
void GenerateToothRootWidget::SetIsUpper(bool isUpper) {
  m_isUpper = isUpper;
  m_title->setText(isUpper ? PanelText("maxillary · tooth root", "上颌·牙根")
                           : PanelText("mandibular · tooth root", "下颌·牙根"));
  // A title that wraps differently asks for another height.
  FitPanel(this);
}

void GenerateToothRootWidget::onPlayVideoLinkClicked() {
  // Until SetIsUpper is called, the default jaw is the upper one.
  emit triggerOnOperateVideoPlay(m_isUpper ? "auto_play_maxillary_tooth_root" : "auto_play_mandible_tooth_root");
}
