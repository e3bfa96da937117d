/*
 * Shows the FACC panel and passes its input on to the tooth features block. The constructor builds
 * frames and layouts, fills them with the input widgets and then registers as an observer of the
 * block. From there a selection message renames the labels and sets the angle back to zero, while
 * typed angles go to the block as differences. m_lastAngle links the two paths: it holds the angle
 * already applied for the current selection.
 */
#include "design/AdjustFACCWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "SmallSharedWidgets.h"
#include "WorkbenchMessageBox.h"
#include "anatomy/ToothFeaturesFB.h"
#include "design/DesignPanelParts.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"
#include "widgets/TextWrapLabel.h"

using design_panel::TransparentFrame;

namespace {
// Gives null when the manager has no such block or it is of another type, so callers test the
// result.
ToothFeaturesFB* FeatureBlock() {
  return dynamic_cast<ToothFeaturesFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TOOTH_FEATURES));
}

QFrame* Line(const char* name, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setMaximumHeight(1);
  line->setStyleSheet("background-color:rgba(0, 0, 0, 0.17);border:none;");
  return line;
}

QLabel* Label(const char* name, const char* style, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setStyleSheet(style);
  return label;
}

// Going through QIcon renders the picture for the requested size, and the minimum size keeps the
// layout from squeezing the label below it.
QLabel* Picture(const char* name, const char* path, QSize minimum, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setMinimumSize(minimum);
  label->setPixmap(QIcon(path).pixmap(minimum));
  return label;
}

QVBoxLayout* FrameLayout(QFrame* frame, const char* name) {
  auto* layout = new QVBoxLayout(frame);
  layout->setObjectName(name);
  layout->setSpacing(12);
  layout->setContentsMargins(20, 20, 20, 20);
  return layout;
}

const char kWhite15[] = "color:#FFFFFF;font-size:15px;";
}  // namespace

// The input widgets exist before the body runs but have no place yet; BuildFrames creates the
// layouts they are put into.
AdjustFACCWidget::AdjustFACCWidget(QWidget* parent)
    : QWidget(parent),
      m_hint(new MolvraTextWrapLabel(QString(), this)),
      m_videoLink(new OperateVideoWidget(this)),
      m_angle(new MolvraSpinBox(this)),
      m_resetHint(new MolvraTextWrapLabel(QString(), this)),
      m_reset(new BorderTextButton(this)) {
  setAttribute(Qt::WA_StyledBackground);
  // Has to come before the addWidget and setText calls below, since the layouts and labels are
  // null until it has run.
  BuildFrames();
  m_firstLineLayout->addWidget(m_angle);
  m_hint->SetText(WorkbenchText("Select the arrow of corresponding tooth to adjust or set seperately",
                                "选取牙齿对应箭头可以进行调整或单独设置。"));
  m_titleLayout->addWidget(m_hint);
  m_titleLayout->addWidget(m_videoLink);
  m_resetHint->SetText(WorkbenchText("Reset FACC by drawing the 'one line'.", "通过画一线方式重新生成FACC。"));
  m_resetLayout->addWidget(m_resetHint);
  m_resetLayout->addWidget(m_reset);
  // Replaces the 302 x 370 set in BuildFrames.
  resize(300, 550);
  // With no tooth known yet the texts carry a bare #; Update puts the number in.
  m_adjustLabel->setText(WorkbenchText("adjust #·FACC", "调整#·FACC"));
  SetResetTexts(WorkbenchText("reset #·FACC", "重置#·FACC"));
  m_gumLine->setText(WorkbenchText("one Line", "一线"));

  connect(m_angle, &MolvraSpinBox::TextChanged, this, &AdjustFACCWidget::SpinBoxTextChanged);
  connect(m_reset, &BorderTextButton::clicked, this, &AdjustFACCWidget::ClickResetFACCButton);
  connect(m_videoLink, &OperateVideoWidget::linkClicked, this, &AdjustFACCWidget::onPlayVideoLinkClicked);
  // Registered last, so a message from the block finds the labels and the angle box in place. The
  // pointer is kept so that the destructor leaves the same block it joined.
  m_block = FeatureBlock();
  if (m_block) m_block->AddObserver(this);
}

// Without this the block would go on notifying a destroyed panel.
AdjustFACCWidget::~AdjustFACCWidget() {
  if (m_block) m_block->RemoveObserver(this);
}

// The panel's frames top to bottom: title, picture and angle row, reset.
void AdjustFACCWidget::BuildFrames() {
  if (objectName().isEmpty()) setObjectName("AdjustFACCWidgetClass");
  resize(302, 370);
  // By class, not by name: the main window may rename the panel.
  setStyleSheet(
      "AdjustFACCWidget{background-color:#2A3843;border:1px solid #303547;"
      "border-top-left-radius:10px;border-bottom-left-radius:10px;min-width:300px;}");
  setWindowTitle("AdjustFACCWidget");
  m_mainLayout = new QVBoxLayout(this);
  m_mainLayout->setObjectName("verticalLayout_4");
  m_mainLayout->setSpacing(0);
  m_mainLayout->setContentsMargins(0, 0, 0, 0);

  QFrame* titleFrame = TransparentFrame("frame", this);
  m_titleLayout = FrameLayout(titleFrame, "titleLayout");
  m_title = Label("titleLabel", kWhite15, titleFrame);
  m_title->setText("FACC");
  m_titleLayout->addWidget(m_title);

  QFrame* adjustFrame = TransparentFrame("frame_2", this);
  m_adjustLayout = FrameLayout(adjustFrame, "adjustLayout");
  m_adjustLabel = Label("adjustFACCLabel", kWhite15, adjustFrame);
  m_adjustLayout->addWidget(m_adjustLabel);
  m_adjustLayout->addWidget(Picture("label_3", ":/images/imageAdjustFACC.svg", QSize(136, 132), adjustFrame));
  m_firstLineLayout = new QHBoxLayout;
  m_firstLineLayout->setObjectName("firstLineLayout");
  m_firstLineLayout->setSpacing(0);
  m_firstLineLayout->addWidget(Picture("label_4", ":/images/imageFirstLine.svg", QSize(20, 20), adjustFrame));
  // A fixed gap of 8 pixels separates picture and caption; the expanding spacer after the caption
  // pushes the angle box, which the constructor appends, to the right edge.
  m_firstLineLayout->addSpacerItem(new QSpacerItem(8, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  m_gumLine = Label("gumLine", "color:rgba(255, 255, 255, 0.87);font-size:13px;", adjustFrame);
  // Placeholder that the constructor overwrites with the translated text.
  m_gumLine->setText("The gum line");
  m_firstLineLayout->addWidget(m_gumLine);
  m_firstLineLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_adjustLayout->addLayout(m_firstLineLayout);

  QFrame* resetFrame = TransparentFrame("frame_3", this);
  m_resetLayout = FrameLayout(resetFrame, "resetLayout");
  m_resetLabel = Label("resetFACCLabel", kWhite15, resetFrame);
  m_resetLayout->addWidget(m_resetLabel);

  // The order of these calls sets the order on screen, with a one-pixel line between neighbouring
  // frames.
  m_mainLayout->addWidget(titleFrame);
  m_mainLayout->addWidget(Line("lineTop", this));
  m_mainLayout->addWidget(adjustFrame);
  m_mainLayout->addWidget(Line("lineBottom", this));
  m_mainLayout->addWidget(resetFrame);
}

// Keeps the heading of the reset frame and its button on the same wording.
void AdjustFACCWidget::SetResetTexts(const QString& text) {
  m_resetLabel->setText(text);
  m_reset->setText(text);
}

QString AdjustFACCWidget::Title() const { return m_title->text(); }
QString AdjustFACCWidget::AdjustText() const { return m_adjustLabel->text(); }
QString AdjustFACCWidget::ResetText() const { return m_resetLabel->text(); }
QString AdjustFACCWidget::ResetButtonText() const { return m_reset->text(); }

// Besides the title this decides which clip the video link asks for; the tooth texts stay as they
// are.
void AdjustFACCWidget::SetIsUpper(bool isUpper) {
  m_isUpper = isUpper;
  m_title->setText(isUpper ? WorkbenchText("maxillary.FACC", "上颌·FACC")
                           : WorkbenchText("mandibular.FACC", "下颌·FACC"));
}

// For both jaws the texts lose jaw and tooth number. m_isUpper is not touched, so the video link
// keeps the jaw set before. A later selection message writes the tooth texts again.
void AdjustFACCWidget::SetArchType(ArchType type) {
  if (type != kBothArch) return;
  m_title->setText("FACC");
  m_adjustLabel->setText(WorkbenchText("adjust FACC", "调整FACC"));
  SetResetTexts(WorkbenchText("reset FACC", "重置FACC"));
}

// The payload has to point to an int, the number of the selected tooth. Zero or less gives the
// texts without a number; 11 gives "reset#11·FACC" in the English wording. Other messages and a
// null payload are ignored.
void AdjustFACCWidget::Update(const SubjectContent& content, void* payload) {
  if (content != SC_FEATURE_TOOTH_SELECTED || !payload) return;
  const int n = *static_cast<const int*>(payload);
  if (n > 0) {
    SetResetTexts(WorkbenchText("reset#%1·FACC", "重置#%1·FACC").arg(n));
    m_adjustLabel->setText(WorkbenchText("adjust #%1˙FACC", "调整#%1˙FACC").arg(n));
  } else {
    SetResetTexts(WorkbenchText("reset#·FACC", "重置#·FACC"));
    m_adjustLabel->setText(WorkbenchText("adjust#˙FACC", "调整#˙FACC"));
  }
  // The shown angle and m_lastAngle return to zero together, because the next turn is the typed
  // value minus m_lastAngle. After 5 on one tooth, typing 3 on the next must turn it by 3, not by
  // -2.
  m_angle->SetText("0");
  m_lastAngle = 0.0;
}

// The turns add up to the value shown: the block gets the difference to the
// angle already applied.
void AdjustFACCWidget::SpinBoxTextChanged(QString text) {
  bool ok = false;
  double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) value = 0.0;
  // Typing 5 and then 8 sends 5 and then 3; typing 0 after that sends -8.
  if (m_block) m_block->RotateEdgeDirection(value - m_lastAngle);
  m_lastAngle = value;
}

// Looks the block up at the time of the click and does nothing if there is none.
void AdjustFACCWidget::ClickResetFACCButton() {
  if (ToothFeaturesFB* block = FeatureBlock()) block->DeleteSeletedFeature();
}

// m_isUpper starts as true, so the maxillary clip is asked for until SetIsUpper(false) has been
// called.
void AdjustFACCWidget::onPlayVideoLinkClicked() {
  emit triggerOnOperateVideoPlay(m_isUpper ? "auto_play_maxillary_FACC" : "auto_play_mandible_FACC");
}

// The empty body is what stops the press: Qt hands the event over as accepted, and it is QWidget's
// own handler that would ignore it and so let it travel on to the parent.
void AdjustFACCWidget::mousePressEvent(QMouseEvent*) {}
