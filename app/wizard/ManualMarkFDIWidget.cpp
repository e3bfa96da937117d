/*
 * Shows the instructions for numbering teeth by hand and passes on what the user decides.
 * SetIsUpper stores the jaw, and that one flag later picks the video and goes out with the signal
 * when the marks are confirmed. The clear button works directly on function blocks, while the
 * confirm button and the video link reach the rest of the program through signals.
 */
#include "wizard/ManualMarkFDIWidget.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "BlockCall.h"
#include "SmallSharedWidgets.h"
#include "prepare/SplitTeethFB.h"
#include "widgets/StyledControls.h"
#include "wizard/WizardPanelParts.h"

// Settles the manager before any slot can run, so the slots use m_blocks without testing it. The
// text set here is only a starting one; SetIsUpper replaces it.
ManualMarkFDIWidget::ManualMarkFDIWidget(QWidget* parent, FunctionBlockManager* blocks)
    : QWidget(parent), m_blocks(blocks ? blocks : FunctionBlockManager::GetInstance()) {
  setObjectName("ManualMarkFDIWidget");
  const TitledPanel body = RoundedTitledPanel(this);
  QFrame* frame = body.frame;
  QVBoxLayout* layout = body.layout;
  m_title = body.title;
  m_title->setText(PanelText("manully mark tooth position", "手动方式标记牙位"));
  m_text = PanelDescription(PanelText("click mouse left button to select from left to right. selection succeeds "
                                      "when mark point indicates.",
                                      "从左到右，鼠标左键点击牙齿，出现标记点则选择牙齿成功。"),
                            88, frame);
  m_videoLink = new OperateVideoWidget(frame);
  m_btnClear = new BorderTextButton(PanelText("clear all marks", "清空选择"), frame);
  m_btnQuitMark = new GrayTextButton(PanelText("confirm tooth position mark", "确定标记牙位"), frame);
  m_btnClear->setObjectName("btnClear");
  m_btnQuitMark->setObjectName("btnQuitMark");
  layout->addWidget(m_title);
  layout->addWidget(m_text);
  layout->addWidget(m_videoLink);
  layout->addWidget(m_btnClear);
  layout->addWidget(m_btnQuitMark);
  FitPanelButtonText(m_btnClear);
  FitPanelButtonText(m_btnQuitMark);
  FitPanel(this);
  connect(m_btnClear, &QPushButton::clicked, this, &ManualMarkFDIWidget::ClickBtnClear);
  connect(m_btnQuitMark, &QPushButton::clicked, this, &ManualMarkFDIWidget::ClickBtnQuitMark);
  connect(m_videoLink, &OperateVideoWidget::linkClicked, this, &ManualMarkFDIWidget::onPlayVideoLinkClicked);
}

// Has to be called before the panel serves the lower jaw, because the flag starts as upper. The
// direction takes the place of %1, so the English text for the lower jaw begins with "From right
// to left".
void ManualMarkFDIWidget::SetIsUpper(bool isUpper) {
  m_isUpper = isUpper;
  // The comma after the direction is a full-width one in both languages.
  const QString direction =
      isUpper ? PanelText("From left to right", "从左到右") : PanelText("From right to left", "从右到左");
  SetPanelDescription(m_text,
                      PanelText("%1，click the tooth with the left mouse button, if a mark point appears, the tooth "
                                "is selected successfully.",
                                "%1，鼠标左键点击牙齿，出现标记点则选择牙齿成功。")
                          .arg(direction),
                      88);
}

// The relabelling overlay closes before the seeds it labels go.
void ManualMarkFDIWidget::ClickBtnClear() {
  // The relabelling block may not be there, in which case only the seeds are cleared.
  if (AbstractFunctionBlock* relabel = m_blocks->GetFunctionBlock(FB_SET_TEETH_ID_AND_TYPE))
    relabel->CloseFunctionBlock();
  // -1: the jaw being segmented.
  WithBlock<SplitTeethFB>(m_blocks, FB_SPLIT_TEETH, [](SplitTeethFB& b) { b.ClearAllSeeds(-1); });
}

// Hides itself before sending the signal, so the two panels do not overlap when a receiver shows
// the automatic one for the same jaw.
void ManualMarkFDIWidget::ClickBtnQuitMark() {
  hide();
  emit ShowAutoMarkFDIWidget(true, m_isUpper);
}

void ManualMarkFDIWidget::onPlayVideoLinkClicked() {
  emit triggerOnOperateVideoPlay(m_isUpper ? "auto_play_maxillary_marks_tooth" : "auto_play_mandible_marks_tooth");
}
