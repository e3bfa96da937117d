/*
 * Builds the dialog for the options of a treatment video and sends the choices on as one
 * QVariantMap. The constructor creates the title bar and the body, looks up the plan, then
 * connects the signals, which needs the finished widgets. From then on the slots copy view, speed
 * and display choices into members, while folder and steps stay in their widgets until the confirm
 * button reads them. InitExportParams sets the step limit that onClickSureBtn checks against, so
 * it has to run before the dialog is used.
 */
#include "cases/SchemeExportVideoDialog.h"

#include <QBitmap>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyleOption>
#include <QVBoxLayout>

#include "SharedHelpers.h"
#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/ScaleFactor.h"
#include "widgets/StyledControls.h"

namespace {

// The chooser lives in a function-local static, so it is created on first use and one chooser
// serves every instance of the dialog. The reference returned lets SetFolderChooser replace it in
// place.
scheme_export::FolderChooser& Chooser() {
  static scheme_export::FolderChooser chooser;
  return chooser;
}

// The name becomes both the object name and the style sheet selector of a view button, so it must
// be unique and usable as a selector.
struct PictureButton {
  const char* name;
  const char* image;
};

// The order counts: entry k gets the group id k + 1, and that id is sent on as viewOption. Moving
// an entry changes the number sent for its picture.
const PictureButton kViews[6] = {{"normalRadio", "exportVideoNature.png"}, {"frontRadio", "exportVideoFront.png"},
                                 {"leftRadio", "exportVideoLeft.png"},     {"rightViewRadio", "exportVideoRight.png"},
                                 {"lookupRadio", "exportVideoSX.png"},     {"mutipleViewRadio", "exportVideoAll.png"}};

// The code is what goes into displayOption when the box is ticked. The name ties the parts
// together: Connect finds the box by it and onDisplayOptionChange finds the code by it.
struct DisplayBox {
  const char* name;
  const char* text;
  const char* code;
  int row;
  int column;
};

const DisplayBox kDisplays[5] = {{"attachmentOption", "附件", "1", 0, 0},
                                 {"IPROption", "邻面去釉", "2", 0, 2},
                                 {"overlayOption", "叠加", "3", 0, 4},
                                 {"occlusalContactOption", "咬合接触", "4", 1, 0},
                                 {"toothNumOption", "牙位", "5", 1, 2}};

// The selectors match object names given in the build methods, so renaming a widget there silently
// drops its style. The radio indicator is reduced to nothing because the checked state is shown by
// a border image over the whole button.
const char* kDialogStyle =
    "QDialog#SchemeExportVideoDialog{background-color:white;}"
    "QFrame#frame_3{background-color:#EAEFF3;border-top-left-radius:4px;border-top-right-radius:4px;}"
    "QLabel#label_6{font-size:14px;color:#364650;}"
    "QLabel#label,QLabel#label_2,QLabel#label_3,QLabel#label_4,QLabel#label_5{font-size:13px;color:#516570;}"
    "QLabel#savePathLabel{border:1px solid #C4C4C4;border-radius:4px;font-size:16px;color:#364650;}"
    "QLineEdit{border:1px solid #C4C4C4;border-radius:4px;font-size:14px;padding-left:8px;}"
    "QFrame#line{background-color:#C4C4C4;border:none;}"
    "QRadioButton#speedSlow,QRadioButton#speedNormal,QRadioButton#speedFast{font-size:14px;"
    "border:1px solid #C9CDD4;border-radius:4px;padding-left:42px;}"
    "QRadioButton#speedSlow:checked,QRadioButton#speedNormal:checked,QRadioButton#speedFast:checked{"
    "border-image:url(:/images/ico_outline_checkbox_checked.png);border-radius:0px;}"
    "QRadioButton::indicator{image:none;width:0px;}"
    "QPushButton#selectSavePathBtn{background-color:#DFEBF1;border:none;border-radius:4px;font-size:14px;}"
    "QPushButton#selectSavePathBtn:hover{background-color:#C2DFED;}"
    "QPushButton#selectSavePathBtn:pressed{background-color:#A7C9DA;}";

// The label has no parent yet; it gets one when its layout becomes part of the body or title. With
// fixedHeight false the layout decides the height.
QLabel* Caption(const char* name, const char* text, bool fixedHeight = true) {
  auto* label = new QLabel(QString::fromUtf8(text));
  label->setObjectName(name);
  if (fixedHeight) label->setFixedHeight(18);
  return label;
}

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a step field
// would then press one of them.
QPushButton* Button(const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text));
  button->setObjectName(name);
  button->setFixedSize(96, 40);
  button->setAutoDefault(false);
  return button;
}

QSpacerItem* Gap(int height) { return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed); }

}  // namespace

// The two button groups get no parent here, so the destructor has to delete them.
SchemeExportVideoDialog::SchemeExportVideoDialog(QWidget* parent)
    : scheme_export::TitleDragDialog(parent), m_speedGroup(new QButtonGroup), m_viewGroup(new QButtonGroup) {
  setObjectName("SchemeExportVideoDialog");
  resize(426, 716);
  setMinimumWidth(426);
  setMaximumHeight(716);
  setStyleSheet(QString(kDialogStyle) + scheme_export::kDialogButtonsStyle);
  m_scaleFactor = GetScaleFactor();
  // A factor of zero or less would give paintEvent an empty mask image, so it falls back to 1.
  if (m_scaleFactor <= 0) m_scaleFactor = 1.0;
  // Without the system frame there are no window buttons, which is why BuildTitle adds its own for
  // minimizing and closing.
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName("verticalLayout_2");
  outer->setSpacing(0);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(BuildTitle());
  auto* body = new QWidget(this);
  outer->addWidget(body);
  BuildBody(body);
  // The plan is looked up once, at construction. If the cast gives null, InitExportParams leaves
  // the limit at 0 and only a video from step 0 to step 0 can be confirmed.
  m_plan = dynamic_cast<TreatmentPlanFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TREATMENT_PLAN));
  Connect();
}

SchemeExportVideoDialog::~SchemeExportVideoDialog() {
  delete m_speedGroup;
  delete m_viewGroup;
}

void SchemeExportVideoDialog::SetFolderChooser(scheme_export::FolderChooser chooser) { Chooser() = std::move(chooser); }

// Returns the title bar with its two window buttons, which stay unconnected until Connect runs.
QWidget* SchemeExportVideoDialog::BuildTitle() {
  auto* title = new QFrame(this);
  title->setObjectName("frame_3");
  title->setMinimumSize(320, 40);
  title->setMaximumSize(424, 40);
  auto* row = new QHBoxLayout(title);
  row->setObjectName("horizontalLayout");
  row->setSpacing(12);
  row->setContentsMargins(12, 0, 12, 0);
  row->addWidget(Caption("label_6", "导出为方案视频", false));
  row->addStretch();
  m_miniBtn = new QPushButton;
  m_miniBtn->setObjectName("miniBtn");
  m_closeBtn = new QPushButton;
  m_closeBtn->setObjectName("closeBtn");
  for (QPushButton* button : {m_miniBtn, m_closeBtn}) {
    button->setMinimumSize(30, 30);
    button->setFlat(true);
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  return title;
}

// Fills the body from top to bottom. Widgets put into a nested row have no parent until that row
// is added to the column, so each addLayout call is also what hands them to the body, where
// findChild can reach them.
void SchemeExportVideoDialog::BuildBody(QWidget* body) {
  auto* column = new QVBoxLayout(body);
  column->setObjectName("verticalLayout");
  column->setSpacing(12);
  column->setContentsMargins(20, 20, 20, 12);

  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(Caption("label", "视频输出路径", false));
  pathRow->addStretch();
  m_selectSavePathBtn = Button("selectSavePathBtn", "选择");
  pathRow->addWidget(m_selectSavePathBtn);
  column->addLayout(pathRow);
  m_savePathLabel = new QLabel;
  m_savePathLabel->setObjectName("savePathLabel");
  m_savePathLabel->setMargin(10);
  // Plain text keeps a folder name that contains markup characters from being rendered as rich
  // text.
  m_savePathLabel->setTextFormat(Qt::PlainText);
  column->addWidget(m_savePathLabel);
  column->addItem(Gap(8));

  column->addWidget(Caption("label_2", "视角"));
  auto* views = new QGridLayout;
  views->setSpacing(12);
  for (int k = 0; k < 6; ++k) {
    auto* radio = new QRadioButton;
    radio->setObjectName(kViews[k].name);
    radio->setMinimumSize(116, 63);
    // The selector carries the button's own name, so each sheet styles one picture. For the first
    // entry %1 becomes normalRadio in both rules and %2 becomes exportVideoNature.png.
    radio->setStyleSheet(QString("QRadioButton#%1{border:1px solid #C9CDD4;border-radius:4px;"
                                 "background-image:url(:/images/%2);background-position:center;"
                                 "background-repeat:no-repeat;}"
                                 "QRadioButton#%1:checked{border-image:url(:/images/"
                                 "ico_outline_export_view_checked.png);}")
                             .arg(kViews[k].name, kViews[k].image));
    // Ids start at 1 because checkedId() gives -1 for no selection and m_viewOption counts from 1.
    // With three pictures per row, k = 4 gets id 5 and lands in row 1, column 1.
    m_viewGroup->addButton(radio, k + 1);
    views->addWidget(radio, k / 3, k % 3);
  }
  column->addLayout(views);
  column->addItem(Gap(8));

  column->addWidget(Caption("label_3", "显示"));
  auto* displays = new QGridLayout;
  displays->setSpacing(12);
  for (const DisplayBox& box : kDisplays) {
    auto* check = new MolvraOutlineCheckBox;
    check->setObjectName(box.name);
    check->setText(QString::fromUtf8(box.text));
    check->setMinimumHeight(32);
    displays->addWidget(check, box.row, box.column);
  }
  column->addLayout(displays);
  column->addItem(Gap(8));

  column->addWidget(Caption("label_4", "步骤", false));
  auto* steps = new QHBoxLayout;
  steps->setObjectName("horizontalLayout_3");
  // Both texts are placeholders for the time before InitExportParams. That method replaces the end
  // step but not the start step, so a start typed earlier is kept.
  m_startStep = new QLineEdit("0");
  m_startStep->setObjectName("startStepLineEdit");
  m_endStep = new QLineEdit("9");
  m_endStep->setObjectName("endStepLineEdit");
  auto* dash = new QFrame;
  dash->setObjectName("line");
  dash->setMinimumWidth(12);
  dash->setFixedHeight(1);
  // The dash keeps a minimum height of 1, since 40 would contradict the fixed height set above.
  for (QWidget* w : {static_cast<QWidget*>(m_startStep), static_cast<QWidget*>(dash), static_cast<QWidget*>(m_endStep)})
    w->setMinimumHeight(w == dash ? 1 : 40), steps->addWidget(w);
  column->addLayout(steps);
  column->addItem(Gap(8));

  column->addWidget(Caption("label_5", "速度"));
  auto* speeds = new QHBoxLayout;
  speeds->setObjectName("horizontalLayout_4");
  const char* speedNames[3] = {"speedSlow", "speedNormal", "speedFast"};
  const char* speedTexts[3] = {"慢速", "中速", "快速"};
  for (int k = 0; k < 3; ++k) {
    auto* radio = new QRadioButton(QString::fromUtf8(speedTexts[k]));
    radio->setObjectName(speedNames[k]);
    // The checked outline is drawn for a box of this size.
    radio->setMinimumSize(116, 32);
    // Ids 1 to 3 stand for slow, normal and fast, and are the values sent as speedOption.
    m_speedGroup->addButton(radio, k + 1);
    if (k > 0) speeds->addStretch();
    speeds->addWidget(radio);
  }
  column->addLayout(speeds);
  // This spacer takes up spare height, so the confirm row stays at the bottom.
  column->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

  auto* buttons = new QHBoxLayout;
  buttons->setObjectName("horizontalLayout_2");
  buttons->setSpacing(12);
  buttons->addStretch();
  m_cancelBtn = Button("cancelBtn", "取消");
  m_sureBtn = Button("sureBtn", "确认");
  buttons->addWidget(m_cancelBtn);
  buttons->addWidget(m_sureBtn);
  column->addLayout(buttons);

  // The preselected buttons must agree with the initial values of m_viewOption (1) and
  // m_speedOption (2). setChecked() emits no clicked(), so the slots would not correct a
  // difference.
  m_viewGroup->button(1)->setChecked(true);
  m_speedGroup->button(2)->setChecked(true);
}

// Runs after BuildTitle and BuildBody, because it uses the button pointers, the filled groups and
// the display boxes found by name.
void SchemeExportVideoDialog::Connect() {
  connect(m_closeBtn, &QPushButton::clicked, this, &SchemeExportVideoDialog::onClickCloseBtn);
  connect(m_cancelBtn, &QPushButton::clicked, this, &SchemeExportVideoDialog::onClickCloseBtn);
  connect(m_miniBtn, &QPushButton::clicked, this, &SchemeExportVideoDialog::onClickMiniBtn);
  connect(m_sureBtn, &QPushButton::clicked, this, &SchemeExportVideoDialog::onClickSureBtn);
  connect(m_selectSavePathBtn, &QPushButton::clicked, this, &SchemeExportVideoDialog::onClickSelectSavePathBtn);
  for (QAbstractButton* button : m_speedGroup->buttons())
    connect(button, &QAbstractButton::clicked, this, &SchemeExportVideoDialog::onSpeedOptionChange);
  for (QAbstractButton* button : m_viewGroup->buttons())
    connect(button, &QAbstractButton::clicked, this, &SchemeExportVideoDialog::onViewOptionChange);
  // The outline boxes toggle on the press and send no clicked().
  for (const DisplayBox& box : kDisplays)
    connect(findChild<QCheckBox*>(box.name), &QCheckBox::stateChanged, this,
            &SchemeExportVideoDialog::onDisplayOptionChange);
}

// The limit is the larger step count of the arches that exist: with 12 upper and 18 lower steps it
// is 18. An arch that does not exist is not asked for its count, and with neither arch the limit
// is 0.
void SchemeExportVideoDialog::InitExportParams() {
  m_savePathLabel->setText(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  m_maxStep = 0;
  if (m_plan) {
    if (m_plan->GetArchExist(kUpperArch)) m_maxStep = m_plan->GetPlanStepNum(kUpperArch);
    if (m_plan->GetArchExist(kLowerArch)) m_maxStep = std::max(m_maxStep, m_plan->GetPlanStepNum(kLowerArch));
  }
  m_endStep->setText(QString::number(m_maxStep));
}

void SchemeExportVideoDialog::onClickCloseBtn() { close(); }
void SchemeExportVideoDialog::onClickMiniBtn() { showMinimized(); }

void SchemeExportVideoDialog::onSpeedOptionChange(bool) {
  const int id = m_speedGroup->checkedId();
  // An id outside 1 to 3, such as the -1 of an empty selection, becomes normal speed.
  m_speedOption = id == 1 || id == 3 ? id : 2;
}

void SchemeExportVideoDialog::onViewOptionChange(bool) {
  const int id = m_viewGroup->checkedId();
  m_viewOption = id >= 1 && id <= 6 ? id : 1;
}

// One slot serves all display boxes, so it tells them apart by the sender's object name and only
// works when called through a signal. Codes are kept in the order of ticking: occlusal contact
// first and attachments second gives "4", "1". The contains() check keeps a code from being listed
// twice.
void SchemeExportVideoDialog::onDisplayOptionChange(int status) {
  const QString name = sender() ? sender()->objectName() : QString();
  for (const DisplayBox& box : kDisplays) {
    if (name != box.name) continue;
    const QString code = box.code;
    if (status == Qt::Checked) {
      if (!m_displayOption.contains(code)) m_displayOption.append(code);
    } else {
      m_displayOption.removeAll(code);
    }
  }
}

void SchemeExportVideoDialog::onClickSelectSavePathBtn() {
  const QString title = WorkbenchText("select video storage path", "选择Video存储路径");
  const QString folder = scheme_export::ChooseFolder(this, title, Chooser());
  // An empty result means no folder was chosen, and the earlier path stays.
  if (folder.isEmpty()) return;
  m_savePathLabel->setText(folder);
  m_savePathLabel->setToolTip(folder);
}

// Takes both wordings because the caller may have put a number into them; the interface language
// picks one.
void SchemeExportVideoDialog::Warn(const QString& english, const QString& chinese) {
  ShowWorkbenchMessage(WorkbenchText("warning", "警告"), WorkbenchIsEnglish() ? english : chinese, false);
}

// Checks in a fixed order: digits, then the plan's limit, then start against end. Each failure
// warns and returns with the dialog open, so nothing is emitted until all three pass.
void SchemeExportVideoDialog::onClickSureBtn() {
  if (!IsNonNegativeInteger(m_startStep->text()) || !IsNonNegativeInteger(m_endStep->text())) {
    Warn("step can only be input as a number, and cannot be other fields",
         QString::fromUtf8("步骤只能输入数字,不能为其他字段"));
    return;
  }
  // The recording ends when the playback reaches the end step, which it
  // never passes: a step beyond the plan's last would never end it.
  bool beyond = false;
  // Both fields are corrected before the single warning. With a limit of 18, steps 5 and 25 become
  // 5 and 18; the user then has to confirm again, so corrected values are not sent unseen.
  for (QLineEdit* edit : {m_startStep, m_endStep}) {
    // Digits past the range of an int are beyond any plan too (toInt gives 0).
    bool fits = false;
    const int step = edit->text().toInt(&fits);
    // Testing the step alone would let a number too long for an int pass, because the failed
    // conversion yields 0.
    if (fits && step <= m_maxStep) continue;
    edit->setText(QString::number(m_maxStep));
    beyond = true;
  }
  if (beyond) {
    Warn(QString("the step cannot be greater than %1").arg(m_maxStep),
         QString::fromUtf8("步骤不能大于%1").arg(m_maxStep));
    return;
  }
  // Both texts now convert to ints within the limit, so the comparison is meaningful. Equal steps
  // are accepted.
  if (m_endStep->text().toInt() < m_startStep->text().toInt()) {
    Warn("the start value of the step cannot be greater than the end value",
         QString::fromUtf8("步骤的起始值不能大于结束值"));
    return;
  }
  // The value types differ: the steps travel as the text typed, view and speed as ints, and the
  // display codes as a string list.
  QVariantMap params;
  params["exportUrl"] = m_savePathLabel->text();
  params["viewOption"] = m_viewOption;
  params["displayOption"] = m_displayOption;
  params["stageStart"] = m_startStep->text();
  params["sageEnd"] = m_endStep->text();
  params["speedOption"] = m_speedOption;
  // Emitted before close(), so directly connected receivers run while the dialog is still open.
  emit triggerOnExplorVideo(params);
  close();
}

// The mask is drawn at the display scale and scaled down, so its rounded
// corners stay smooth on scaled displays.
void SchemeExportVideoDialog::paintEvent(QPaintEvent* event) {
  // An overridden paintEvent has to ask the style for the widget background itself, or the style
  // sheet's background may not be drawn.
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  // At a factor of 1.5 a 426 by 716 dialog gets a 639 by 1074 image with a corner radius of 12,
  // which shrinks back to 8.
  const QSize scaled = size() * m_scaleFactor;
  QImage image(scaled, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter maskPainter(&image);
  maskPainter.setRenderHint(QPainter::Antialiasing);
  maskPainter.setRenderHint(QPainter::HighQualityAntialiasing);
  maskPainter.setPen(Qt::NoPen);
  maskPainter.setBrush(Qt::black);
  maskPainter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(scaled)), 8 * m_scaleFactor, 8 * m_scaleFactor);
  // Ends the painter so that the image is complete before it is read.
  maskPainter.end();
  const QImage fitted = image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Only the alpha channel shapes the mask: transparent corners are cut off the window, and the
  // black of the brush is never seen. It is rebuilt on each paint and so follows the current size.
  setMask(QBitmap::fromImage(fitted.createAlphaMask()));
  QDialog::paintEvent(event);
}
