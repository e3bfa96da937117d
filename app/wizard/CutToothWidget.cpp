/*
 * Shows the panel beside the cutting step: a title for the jaw, a hint with a video link, and a
 * slider for how far a drag on the margin reaches. Slider changes go straight to the split block,
 * while a click on the link leaves as a signal for others to play the video. The jaw set by
 * SetIsUpper decides both the title and the video.
 */
#include "wizard/CutToothWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "BlockCall.h"
#include "SmallSharedWidgets.h"
#include "prepare/SplitTeethFB.h"
#include "widgets/StyledControls.h"
#include "wizard/WizardPanelParts.h"

namespace {
// Serves as the slider's upper end, its starting value and the value a reset returns to, so the
// three cannot drift apart.
constexpr int kWidestDragRange = 2;
}

// A null block manager falls back to the shared instance. The link, the description and the slider
// start without a parent; the two Build methods add them to layouts, which place them under the
// section frames.
CutToothWidget::CutToothWidget(QWidget* parent, FunctionBlockManager* blocks)
    : QWidget(parent),
      m_blocks(blocks ? blocks : FunctionBlockManager::GetInstance()),
      m_videoLink(new OperateVideoWidget),
      m_describe(PanelDescription(PanelText("Drag to adjust margin with proper influence range.",
                                            "可通过鼠标点击拖拽调整边界线，可设置拖拽影响范围"),
                                  PanelHeight(94, 74), nullptr)),
      m_dragRange(new Slider) {
  setObjectName("CutToothWidget");
  setWindowTitle("Form");
  resize(220, 163);
  auto* outer = PanelLayout(this, "verticalLayout_4", 0, 0);
  QFrame* main = PanelFrame("mainFrame", kPanelLeftCorners, this);
  outer->addWidget(main);
  auto* inner = PanelLayout(main, "verticalLayout_3", 0, 0);
  QFrame* title = PanelSection("frame", main);
  QFrame* drag = PanelSection("frame_2", main);
  inner->addWidget(title);
  inner->addWidget(PanelLine("line", main));
  inner->addWidget(drag);
  BuildTitleSection(title);
  BuildDragSection(drag);
  // Has to come after BuildTitleSection, which creates the title label that SetIsUpper writes to.
  SetIsUpper(true);
  FitPanel(this);

  connect(m_videoLink, &OperateVideoWidget::linkClicked, this, &CutToothWidget::onPlayVideoLinkClicked);
  // After the initial value, so that building the panel sends nothing.
  connect(m_dragRange, &Slider::valueChanged, this, &CutToothWidget::SendDragRange);
}

void CutToothWidget::BuildTitleSection(QWidget* frame) {
  auto* layout = PanelLayout(frame, "titleLayout", 12, 20);
  m_title = PanelLabel("txtTitle", 15, kPanelWhite, frame);
  layout->addWidget(m_title);
  layout->addWidget(m_describe);
  layout->addWidget(m_videoLink);
}

void CutToothWidget::BuildDragSection(QWidget* frame) {
  auto* layout = PanelLayout(frame, "dragSettingLayout", 12, 20);
  QLabel* drag = PanelLabel("txtDrag", 15, kPanelWhite, frame);
  drag->setText(PanelText("drag settings", "拖拽设置"));
  auto* dragRow = new QHBoxLayout;
  dragRow->setObjectName("horizontalLayout_3");
  dragRow->addWidget(drag);
  layout->addLayout(dragRow);
  QLabel* small = PanelLabel("txtSmall", 11, kPanelHintGrey, frame);
  small->setText(PanelText("small", "小"));
  QLabel* big = PanelLabel("txtBig", 11, kPanelHintGrey, frame);
  big->setText(PanelText("large", "大"));
  auto* ends = new QHBoxLayout;
  ends->setObjectName("horizontalLayout");
  ends->addWidget(small);
  ends->addStretch();
  ends->addWidget(big);
  layout->addLayout(ends);
  // Leaves three positions, 0, 1 and 2, and the panel starts on the widest.
  m_dragRange->setRange(0, kWidestDragRange);
  m_dragRange->setPageStep(1);
  m_dragRange->setValue(kWidestDragRange);
  layout->addWidget(m_dragRange);
}

void CutToothWidget::SetIsUpper(bool isUpper) {
  m_isUpper = isUpper;
  m_title->setText(isUpper ? PanelText("maxillary· segmentation", "上颌·分牙")
                           : PanelText("mandibular· segmentation", "下颌·分牙"));
  // A title that wraps differently asks for another height.
  FitPanel(this);
}

// Moves the slider rather than calling the block, so the handle and the block's range change
// together through valueChanged.
void CutToothWidget::ResetDragRange() { m_dragRange->setValue(kWidestDragRange); }

// The slider position is passed on unscaled, so the block receives 0, 1 or 2.
void CutToothWidget::SendDragRange(int range) {
  WithBlock<SplitTeethFB>(m_blocks, FB_SPLIT_TEETH, [range](SplitTeethFB& b) { b.SetDragInfectRange(range); });
}

void CutToothWidget::onPlayVideoLinkClicked() {
  // The key follows the jaw last given to SetIsUpper, which is the upper one until a caller
  // changes it.
  emit triggerOnOperateVideoPlay(m_isUpper ? "auto_play_maxillary_split_tooth" : "auto_play_mandible_split_tooth");
}
