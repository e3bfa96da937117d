/*
 * Lays out the trimming panel as three stacked sections and passes the user's actions on as
 * signals. The constructor creates the controls first, then the section builders place them in
 * their frames, and the connections come last. No trimming state is kept here; the work is left to
 * whoever receives the signals.
 */
#include "wizard/TrimModelWidget.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "SmallSharedWidgets.h"
#include "widgets/StyledControls.h"
#include "widgets/TextWrapLabel.h"
#include "wizard/WizardPanelParts.h"

// The controls are created without a parent. They gain an owner only when a section builder adds
// them to its frame's layout, so a control left out of the builders would be neither shown in the
// panel nor deleted with it.
TrimModelWidget::TrimModelWidget(QWidget* parent)
    : QWidget(parent),
      m_videoLink(new OperateVideoWidget),
      m_preview(new MolvraCheckBox),
      m_btnReset(new BorderTextButton(PanelText("reset", "重置裁剪线"))),
      m_btnConfirm(new GrayTextButton(PanelText("confirm", "确认裁剪"))),
      m_btnAiGenerate(new BorderTextButton(PanelText("AI generate", "智能计算方式生成"))),
      m_describe(new MolvraTextWrapLabel),
      m_retrimDescribe(new MolvraTextWrapLabel) {
  setObjectName("TrimModelWidget");
  m_preview->setObjectName("chkPreview");
  m_btnReset->setObjectName("btnReset");
  m_btnConfirm->setObjectName("btnConfirm");
  m_btnAiGenerate->setObjectName("btnAiGenerate");
  setWindowTitle("Form");
  // A QWidget subclass does not paint a style sheet background by itself; without this attribute
  // the colour and border below would be missing.
  setAttribute(Qt::WA_StyledBackground);
  // Fixed here rather than in the sheet, where the border would add to it.
  setFixedWidth(220);
  // The corner fragment is inserted between two declarations, so it has to bring its own closing
  // semicolon.
  setStyleSheet(
      QString("QWidget#TrimModelWidget{background:#343F48;%1border:1px solid #303547;}").arg(kPanelLeftCorners));
  auto* outer = PanelLayout(this, "verticalLayout", 0, 0);
  QFrame* describe = PanelSection("DescribeFrame", this);
  QFrame* preview = PanelSection("frame_2", this);
  QFrame* retrim = PanelSection("frame_3", this);
  outer->addWidget(describe);
  outer->addWidget(PanelLine("lineTop", this));
  // The hidden preview section takes no room, yet keeps its place between the two lines.
  outer->addWidget(preview);
  outer->addWidget(PanelLine("lineDown", this));
  outer->addWidget(retrim);
  BuildDescribeSection(describe);
  BuildPreviewSection(preview);
  BuildRetrimSection(retrim);
  // The width is already fixed at 220, so only the height has an effect here.
  resize(220, 460);

  connect(m_videoLink, &OperateVideoWidget::linkClicked, this, &TrimModelWidget::onPlayVideoLinkClicked);
  connect(m_preview, &QCheckBox::stateChanged, this, &TrimModelWidget::onDisplayResultStatusChange);
  // The three buttons are wired signal to signal, so a click leaves the panel without passing
  // through a slot.
  connect(m_btnReset, &QPushButton::clicked, this, &TrimModelWidget::triggerDrawCuttingLine);
  connect(m_btnAiGenerate, &QPushButton::clicked, this, &TrimModelWidget::triggerAutoCalCuttingLine);
  connect(m_btnConfirm, &QPushButton::clicked, this, &TrimModelWidget::triggerConfirmToCrop);
}

void TrimModelWidget::BuildDescribeSection(QFrame* frame) {
  auto* layout = PanelLayout(frame, "titleLayout", 12, 20);
  QLabel* title = PanelLabel("txtTrimModel", 15, kPanelWhite, frame);
  title->setText(PanelText("model trimming", "模型修剪"));
  m_describe->SetText(PanelText("Automatically generate base segmentation line adjusted by dragging anchor points.",
                                "自动生成底座分割线，您可通过选择锚点拖动进行调节。"));
  layout->addWidget(title);
  layout->addWidget(m_describe);
  // Adding the link to the layout also makes the frame its parent.
  layout->addWidget(m_videoLink);
}

// Built like the others so that the check box keeps its wiring, but never
// shown.
void TrimModelWidget::BuildPreviewSection(QFrame* frame) {
  auto* layout = PanelLayout(frame, "previewEffectLayout", 12, 20);
  QLabel* title = PanelLabel("txtPreviewEffect", 15, kPanelWhite, frame);
  title->setText(PanelText("preview trimming effect", "预览修剪效果"));
  layout->addWidget(title);
  layout->addWidget(m_preview);
  // An explicit hide on the frame outlasts showing the panel: Qt shows only children that were not
  // hidden themselves.
  frame->hide();
}

void TrimModelWidget::BuildRetrimSection(QFrame* frame) {
  auto* layout = PanelLayout(frame, "retrimLayout", 12, 20);
  QLabel* title = PanelLabel("txtRetrim", 15, kPanelWhite, frame);
  title->setText(PanelText("re-trim", "重新修剪"));
  m_retrimDescribe->SetText(PanelText("Clear current trimming line and re-trim manually or automatically.",
                                      "清除当前修剪线，通过手动或自动的方式进行重新修剪。"));
  layout->addWidget(title);
  layout->addWidget(m_retrimDescribe);
  layout->addWidget(m_btnAiGenerate);
  layout->addWidget(m_btnReset);
  layout->addWidget(m_btnConfirm);
  // There is no automatic cutting line to offer.
  m_btnAiGenerate->setEnabled(false);
}

// Nothing is played here; the receiver gets the name of the clip.
void TrimModelWidget::onPlayVideoLinkClicked() { emit triggerOnOperateVideoPlay("auto_paly_cut_model"); }

// The value is a Qt::CheckState, not a bool: 0 for unchecked, 2 for checked.
void TrimModelWidget::onDisplayResultStatusChange(int status) { emit triggerDisplayResultStatus(status); }
