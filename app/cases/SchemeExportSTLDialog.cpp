/*
 * Collects the options of an STL export in a form and hands them to PrintModelFB when the user
 * confirms. The constructor builds the rows first, because InitFields and Connect work on the
 * widgets that the Build methods make. Step fields are corrected when an edit ends, the tag
 * buttons open FB_PRINT_TAG, and cancelling, rejecting or running the export brings FB_MOVE_TOOTH
 * back. The widgets themselves hold the chosen values, the folder included, so confirming reads
 * them straight from the Form.
 */
#include "cases/SchemeExportSTLDialog.h"

#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QStyleOption>

#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "plan/PrintModelFB.h"
#include "plan/PrintTagFB.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/RoundedMask.h"

namespace {

// One chooser shared by all dialogs of this class, made on first use. While it is empty,
// ChooseFolder falls back to the system's dialog.
scheme_export::FolderChooser& Chooser() {
  static scheme_export::FolderChooser chooser;
  return chooser;
}

// The thickness always sent: the field only shows it.
const double kShellThickness = 2.0;

// Tied to the object names given in the Build methods: renaming a widget there drops its style
// here. The 86 pixels of left padding on patientNumberLineEdit keep the typed number clear of the
// 80 pixel caption that lies on top of the field.
const char* kDialogStyle =
    "QDialog#SchemeExportSTLDialog{background-color:white;}"
    "QFrame#frame_3{background-color:#EAEFF3;border-top-left-radius:4px;border-top-right-radius:4px;}"
    "QLabel#label_6{font-size:14px;color:#364650;}"
    "QLabel#label,QLabel#label_2,QLabel#label_4,QLabel#label_5,QLabel#savePathLabel_3{font-size:13px;"
    "color:#516570;}"
    "QLabel#label_3,QLabel#stepMarkLabel{font-size:13px;color:rgba(54, 70, 80, 0.67);}"
    "QLabel#savePathLabel{border:1px solid #C4C4C4;border-radius:4px;font-size:13px;color:#364650;}"
    "QLineEdit{border:1px solid #C4C4C4;border-radius:4px;font-size:14px;padding-left:8px;}"
    "QLineEdit#patientNumberLineEdit{padding-left:86px;}"
    "QLineEdit#hollowNumberLineEdit{background-color:#F5F5F5;}"
    "QLabel#hollowNumberUnit{font-size:14px;color:#516570;}"
    "QFrame#line,QFrame#line_2{background-color:#C4C4C4;border:none;}"
    "QComboBox#hollowSolidComboBox{border:1px solid #C4C4C4;border-radius:4px;font-size:14px;padding-left:8px;}"
    "QComboBox#hollowSolidComboBox::drop-down{border:none;width:24px;}"
    "QComboBox#hollowSolidComboBox::down-arrow{image:url(:/images/comboBoxDownArrow_normal.svg);}"
    "QComboBox#hollowSolidComboBox::down-arrow:hover{image:url(:/images/comboBoxDownArrow_hover.svg);}"
    "QComboBox#hollowSolidComboBox::down-arrow:pressed{image:url(:/images/comboBoxDownArrow_press.svg);}"
    "QCheckBox{font-size:13px;color:#364650;}"
    "QPushButton#selectSavePathBtn{border:none;background:transparent;color:#4186AA;font-size:13px;"
    "text-align:left;}"
    "QPushButton#numberIdentificationBtn,QPushButton#stepMarkBtn{background-color:#DFEBF1;border:none;"
    "border-radius:4px;font-size:14px;color:#364650;}"
    "QPushButton#numberIdentificationBtn:hover,QPushButton#stepMarkBtn:hover{background-color:#C2DFED;}"
    "QPushButton#numberIdentificationBtn:pressed,QPushButton#stepMarkBtn:pressed{background-color:#A7C9DA;}"
    "QFrame#bottomBtnFrame{background-color:white;border-top:1px solid #D8D8D8;}";

// Makes a named child at a fixed place; the parent owns it, so nothing here deletes it. The
// compile-time test is needed because QFrame and QComboBox have no setText and the call would not
// compile for them; for such types a text argument is ignored.
template <typename W>
W* Make(QWidget* parent, const char* name, const QRect& geometry, const char* text = nullptr) {
  auto* widget = new W(parent);
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  if constexpr (std::is_base_of_v<QLabel, W> || std::is_base_of_v<QAbstractButton, W> ||
                std::is_base_of_v<QLineEdit, W>) {
    if (text) widget->setText(QString::fromUtf8(text));
  }
  return widget;
}

// The fixed size keeps the grid from stretching a row, so hiding a whole row shortens the dialog
// by exactly that row's height.
QFrame* Row(QWidget* parent, const char* name, int height) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  frame->setFixedSize(320, height);
  return frame;
}

// Empty text, or a number too large for int, reads as 0. Callers that must tell an empty field
// from a real 0 test the text itself.
int Value(const QLineEdit* edit) { return edit->text().toInt(); }

}  // namespace

// Only pointers to the widgets, which belong to their Qt parents. They stay null until the Build
// methods set them, so nothing may use the form before all five have run.
struct SchemeExportSTLDialog::Form {
  QGridLayout* grid = nullptr;
  QPushButton* miniBtn = nullptr;
  QPushButton* closeBtn = nullptr;
  QPushButton* selectSavePathBtn = nullptr;
  QLabel* savePathLabel = nullptr;
  QPushButton* numberIdentificationBtn = nullptr;
  QLineEdit* patientNumberLineEdit = nullptr;
  QCheckBox* customExportCheckBox = nullptr;
  QFrame* customExportFrame = nullptr;
  QLineEdit* upperStart = nullptr;
  QLineEdit* upperEnd = nullptr;
  QLineEdit* lowerStart = nullptr;
  QLineEdit* lowerEnd = nullptr;
  QCheckBox* stepMarkCheckBox = nullptr;
  QFrame* stepMarkFrame = nullptr;
  QPushButton* stepMarkBtn = nullptr;
  QComboBox* hollowSolidComboBox = nullptr;
  QFrame* hollowNumberFrame = nullptr;
  QLineEdit* hollowNumberLineEdit = nullptr;
  QCheckBox* stiffenerCheckBox = nullptr;
  QFrame* honeyTriangleFrame = nullptr;
  QCheckBox* honeycombCheckBox = nullptr;
  QFrame* triangleFrame = nullptr;
  QCheckBox* triangleCheckBox = nullptr;
  QCheckBox* keepBiteCheckBox = nullptr;
  QCheckBox* notHaveundercutPd = nullptr;
  QPushButton* cancelBtn = nullptr;
  QPushButton* sureBtn = nullptr;
};

SchemeExportSTLDialog::SchemeExportSTLDialog(QWidget* parent)
    : scheme_export::TitleDragDialog(parent), m_form(new Form) {
  setObjectName("SchemeExportSTLDialog");
  // The sum of the ten row heights with every row shown: 40 + 345 + 105 + 39 + 109 + 61 + 39 + 49
  // + 60 + 70 = 917. InitFields hides three of the rows and then adjusts the size.
  resize(320, 917);
  KeepRoundedCorners(this, 12);
  setStyleSheet(QString(kDialogStyle) + scheme_export::kDialogButtonsStyle);
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // A step field hands its focus to the dialog on Return.
  setFocusPolicy(Qt::ClickFocus);
  m_form->grid = new QGridLayout(this);
  m_form->grid->setSpacing(0);
  m_form->grid->setContentsMargins(0, 0, 0, 0);
  BuildTitleRow();
  BuildMainRow();
  BuildStepRows();
  BuildModelRows();
  BuildButtonRow();
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  // The casts give null when the manager's block is missing or of another type. The tag and
  // confirm handlers test for this and return without doing anything.
  m_printTag = dynamic_cast<PrintTagFB*>(manager->GetFunctionBlock(FB_PRINT_TAG));
  m_printModel = dynamic_cast<PrintModelFB*>(manager->GetFunctionBlock(FB_PRINT_MODEL));
  // Runs before Connect, so that setting the start values reaches none of the slots.
  InitFields();
  Connect();
}

// Frees the struct alone; the widgets it points to are deleted by QWidget as children of the
// dialog.
SchemeExportSTLDialog::~SchemeExportSTLDialog() { delete m_form; }

void SchemeExportSTLDialog::SetFolderChooser(scheme_export::FolderChooser chooser) { Chooser() = std::move(chooser); }

void SchemeExportSTLDialog::BuildTitleRow() {
  // As high as the 40 pixel band of TitleDragDialog, so the visible title is what drags. The frame
  // and its label leave mouse presses to the dialog, while the two buttons keep theirs.
  QFrame* title = Row(this, "frame_3", 40);
  Make<QLabel>(title, "label_6", {16, 10, 100, 20}, "导出为STL数据");
  m_form->miniBtn = Make<QPushButton>(title, "miniBtn", {228, 5, 30, 30});
  m_form->closeBtn = Make<QPushButton>(title, "closeBtn", {274, 5, 30, 30});
  m_form->miniBtn->setFlat(true);
  m_form->closeBtn->setFlat(true);
  m_form->grid->addWidget(title, 0, 0);
}

void SchemeExportSTLDialog::BuildMainRow() {
  QFrame* main = Row(this, "frame", 345);
  Make<QLabel>(main, "label", {20, 20, 78, 18}, "数据导出路径");
  m_form->selectSavePathBtn = Make<QPushButton>(main, "selectSavePathBtn", {110, 20, 141, 21}, "选择");
  m_form->savePathLabel = Make<QLabel>(main, "savePathLabel", {20, 50, 271, 40});
  m_form->savePathLabel->setMargin(10);
  m_form->savePathLabel->setTextFormat(Qt::PlainText);
  Make<QLabel>(main, "label_2", {20, 110, 52, 18}, "编号位置");
  Make<QLabel>(main, "label_3", {20, 140, 290, 54},
               "上下模型共用一个编号，默认”病例编号“+”U/\nL“+”步数“，点击图标后再点击上下颌设定编号\n位置。");
  m_form->numberIdentificationBtn = Make<QPushButton>(main, "numberIdentificationBtn", {20, 206, 280, 48}, "编号标识");
  m_form->patientNumberLineEdit = Make<QLineEdit>(main, "patientNumberLineEdit", {20, 266, 280, 40}, "6789045771");
  // Made after the line edit at the same corner, so it is stacked above the field and looks like a
  // fixed prefix. The caption is not part of the text that the tag receives.
  auto* caption = Make<QLabel>(main, "savePathLabel_3", {20, 266, 80, 40}, "患者编号：");
  caption->setMargin(10);
  m_form->customExportCheckBox =
      Make<QCheckBox>(main, "customExportCheckBox", {20, 327, 244, 20}, "自定义导出步骤（不选默认全部导出）");
  m_form->grid->addWidget(main, 1, 0);
}

// Grid rows 2 and 4 hold options that are shown only while their check box is set. The boxes sit
// in other rows, so they stay in reach when the options are hidden.
void SchemeExportSTLDialog::BuildStepRows() {
  QFrame* steps = Row(this, "customExportFrame", 105);
  m_form->customExportFrame = steps;
  Make<QLabel>(steps, "label_4", {20, 24, 26, 18}, "上颌");
  Make<QLabel>(steps, "label_5", {20, 76, 26, 18}, "下颌");
  m_form->upperStart = Make<QLineEdit>(steps, "upperStartStepLineEdit", {58, 13, 106, 40}, "0");
  m_form->upperEnd = Make<QLineEdit>(steps, "upperEndStepLineEdit", {194, 13, 106, 40}, "9");
  m_form->lowerStart = Make<QLineEdit>(steps, "lowerStartStepLineEdit", {58, 65, 106, 40}, "0");
  m_form->lowerEnd = Make<QLineEdit>(steps, "lowerEndStepLineEdit", {194, 65, 106, 40}, "9");
  Make<QFrame>(steps, "line", {176, 33, 6, 1});
  Make<QFrame>(steps, "line_2", {176, 85, 6, 1});
  m_form->grid->addWidget(steps, 2, 0);

  QFrame* markRow = Row(this, "frame_2", 39);
  m_form->stepMarkCheckBox = Make<QCheckBox>(markRow, "stepMarkCheckBox", {20, 21, 104, 20}, "牙模步数标识");
  m_form->grid->addWidget(markRow, 3, 0);
  QFrame* mark = Row(this, "stepMarkFrame", 109);
  m_form->stepMarkFrame = mark;
  Make<QLabel>(mark, "stepMarkLabel", {20, 13, 290, 36}, "点击图标后再点击牙齿，可以在牙齿上显示牙套\n的步数标识位");
  m_form->stepMarkBtn = Make<QPushButton>(mark, "stepMarkBtn", {20, 61, 280, 48}, "步数标识");
  m_form->grid->addWidget(mark, 4, 0);
}

void SchemeExportSTLDialog::BuildModelRows() {
  QFrame* kind = Row(this, "frame_5", 61);
  m_form->hollowSolidComboBox = Make<QComboBox>(kind, "hollowSolidComboBox", {20, 21, 134, 40});
  // The order matters: index 0 is solid and index 1 hollow, and the index slots and onClickSureBtn
  // compare against these numbers.
  m_form->hollowSolidComboBox->addItems({QString::fromUtf8("实心模型"), QString::fromUtf8("空心模型")});
  m_form->hollowNumberFrame = Make<QFrame>(kind, "hollowNumberFrame", {166, 21, 134, 40});
  // The 2.0 shown is a literal of its own and is not read back; a change of kShellThickness has to
  // be made here as well.
  m_form->hollowNumberLineEdit =
      Make<QLineEdit>(m_form->hollowNumberFrame, "hollowNumberLineEdit", {0, 0, 134, 40}, "2.0");
  Make<QLabel>(m_form->hollowNumberFrame, "hollowNumberUnit", {84, 0, 40, 40}, "mm");
  m_form->grid->addWidget(kind, 5, 0);

  QFrame* stiffener = Row(this, "frame_6", 39);
  m_form->stiffenerCheckBox = Make<QCheckBox>(stiffener, "stiffenerCheckBox", {20, 21, 111, 20}, "设置加强筋");
  m_form->grid->addWidget(stiffener, 6, 0);
  QFrame* stiffenerKind = Row(this, "honeyTriangleFrame", 49);
  m_form->honeyTriangleFrame = stiffenerKind;
  auto* honey = Make<QFrame>(stiffenerKind, "honeyFrame", {20, 13, 85, 36});
  m_form->honeycombCheckBox = Make<QCheckBox>(honey, "honeycombCheckBox", {10, 10, 60, 16}, "蜂窝");
  m_form->triangleFrame = Make<QFrame>(stiffenerKind, "triangleFrame", {117, 13, 85, 36});
  m_form->triangleCheckBox = Make<QCheckBox>(m_form->triangleFrame, "triangleCheckBox", {10, 10, 60, 16}, "三角");
  m_form->grid->addWidget(stiffenerKind, 7, 0);

  QFrame* bite = Row(this, "frame_8", 60);
  m_form->keepBiteCheckBox = Make<QCheckBox>(bite, "keepBiteCheckBox", {20, 21, 111, 20}, "保持咬合关系");
  m_form->notHaveundercutPd = Make<QCheckBox>(bite, "notHaveundercutPd", {160, 20, 111, 20}, "无倒凹");
  m_form->grid->addWidget(bite, 8, 0);
}

void SchemeExportSTLDialog::BuildButtonRow() {
  QFrame* buttons = Row(this, "bottomBtnFrame", 70);
  m_form->cancelBtn = Make<QPushButton>(buttons, "cancelBtn", {100, 12, 96, 40}, "取消");
  m_form->sureBtn = Make<QPushButton>(buttons, "sureBtn", {204, 12, 96, 40}, "确认");
  // Return in the dialog presses nothing: a step field's Return only corrects it.
  m_form->cancelBtn->setAutoDefault(false);
  m_form->sureBtn->setAutoDefault(false);
  m_form->grid->addWidget(buttons, 9, 0);
}

void SchemeExportSTLDialog::InitFields() {
  m_form->customExportFrame->hide();
  m_form->stepMarkFrame->hide();
  m_form->honeyTriangleFrame->hide();
  m_form->hollowNumberFrame->hide();
  // The desktop is the start folder, so the export has a path even when the user never opens the
  // chooser.
  SetSavePath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  const QRegularExpression digits("[0-9]+$");
  m_stepEdits = {m_form->lowerStart, m_form->lowerEnd, m_form->upperStart, m_form->upperEnd};
  // The filter has to be on the fields themselves, because they get a key before the dialog does.
  // eventFilter uses m_stepEdits to recognise them.
  for (QLineEdit* edit : m_stepEdits) {
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
    edit->installEventFilter(this);
  }
  // Also cuts a text set by SetPatientNumber: ABC1234567890 becomes ABC1234567.
  m_form->patientNumberLineEdit->setMaxLength(10);
  m_form->patientNumberLineEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[a-zA-Z0-9]+$"), m_form->patientNumberLineEdit));
  m_form->hollowNumberLineEdit->setReadOnly(true);
  m_form->honeycombCheckBox->setChecked(true);
  m_form->triangleFrame->hide();
  m_form->triangleCheckBox->setChecked(false);
  m_form->stiffenerCheckBox->hide();
  // Rows 2, 4 and 7 are hidden now, which leaves 917 - 105 - 109 - 49 = 654 pixels of rows. The
  // hidden stiffener box saves no height, since its row keeps its fixed 39.
  adjustSize();
}

void SchemeExportSTLDialog::Connect() {
  Form& f = *m_form;
  connect(f.closeBtn, &QPushButton::clicked, this, &SchemeExportSTLDialog::onClickCloseBtn);
  connect(f.cancelBtn, &QPushButton::clicked, this, &SchemeExportSTLDialog::onClickCloseBtn);
  connect(f.miniBtn, &QPushButton::clicked, this, &SchemeExportSTLDialog::onClickMiniBtn);
  connect(f.sureBtn, &QPushButton::clicked, this, &SchemeExportSTLDialog::onClickSureBtn);
  // clicked comes only from the user or click(), not from setChecked, so code that changes a box
  // has to update the rows itself.
  for (QCheckBox* box : {f.customExportCheckBox, f.stepMarkCheckBox, f.stiffenerCheckBox})
    connect(box, &QCheckBox::clicked, this, &SchemeExportSTLDialog::onCheckBoxClicked);
  connect(f.selectSavePathBtn, &QPushButton::clicked, this, &SchemeExportSTLDialog::onClickSelectSavePathBtn);
  connect(f.numberIdentificationBtn, &QPushButton::clicked, this,
          &SchemeExportSTLDialog::onClickNumberIdentificationBtn);
  connect(f.stepMarkBtn, &QPushButton::clicked, this, &SchemeExportSTLDialog::onClicKStepMarkBtn);
  // editingFinished also comes when a field loses focus, which is how eventFilter sets off the
  // correction.
  connect(f.lowerStart, &QLineEdit::editingFinished, this, &SchemeExportSTLDialog::lowerStartStepEditFinish);
  connect(f.lowerEnd, &QLineEdit::editingFinished, this, &SchemeExportSTLDialog::lowerEndStepLineEditFinish);
  connect(f.upperStart, &QLineEdit::editingFinished, this, &SchemeExportSTLDialog::upperStartStepEditFinish);
  connect(f.upperEnd, &QLineEdit::editingFinished, this, &SchemeExportSTLDialog::upperEndStepEditFinish);
  // This form looks the slot up by name at run time, so a renamed slot still compiles and merely
  // fails to connect. The lambda below listens to the same signal and offers the stiffener box for
  // hollow models only.
  connect(f.hollowSolidComboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(onCurrentIndexChanged(int)));
  connect(f.hollowSolidComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int index) { m_form->stiffenerCheckBox->setVisible(index == 1); });
  connect(f.honeycombCheckBox, &QCheckBox::clicked, this, &SchemeExportSTLDialog::onHoneycombCheckBoxClicked);
  connect(f.triangleCheckBox, &QCheckBox::clicked, this, &SchemeExportSTLDialog::onTriangleCheckBoxClicked);
}

void SchemeExportSTLDialog::SetPatientNumber(QString number) { m_form->patientNumberLineEdit->setText(number); }

// The last steps become the limits that CorrectEnd enforces on later edits; until this is called
// both limits are 0. setText does not emit editingFinished, so the values given here are shown
// uncorrected.
void SchemeExportSTLDialog::SetStepRange(int upperFirst, int upperLast, int lowerFirst, int lowerLast) {
  m_form->upperStart->setText(QString::number(upperFirst));
  m_form->upperEnd->setText(QString::number(upperLast));
  m_form->lowerStart->setText(QString::number(lowerFirst));
  m_form->lowerEnd->setText(QString::number(lowerLast));
  m_upperEndLimit = upperLast;
  m_lowerEndLimit = lowerLast;
}

// The label is the only place where the folder is kept: onClickSureBtn reads its text back as the
// export path. The tooltip shows the path in full when the label is too narrow for it.
void SchemeExportSTLDialog::SetSavePath(const QString& path) {
  m_form->savePathLabel->setText(path);
  m_form->savePathLabel->setToolTip(scheme_export::FontTooltip(path));
}

// ---------------------------------------------------------------- fields

bool SchemeExportSTLDialog::eventFilter(QObject* watched, QEvent* event) {
  // The cast only yields a pointer to compare with the list; nothing is read through it, so a
  // watched object of another type does no harm. Returning true below keeps Escape from reaching
  // reject.
  if (event->type() == QEvent::KeyPress && m_stepEdits.contains(static_cast<QLineEdit*>(watched))) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Leaving the field runs its correction; the key closes nothing.
      setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace {

// Caps the end at the limit first and then lifts it to the start. With limit 12 and start 3, an
// end of 20 becomes 12 and an end of 1 becomes 3. A limit of 0 leaves 0 as the only end.
void CorrectEnd(QLineEdit* start, QLineEdit* end, int limit) {
  if (limit == 0) {
    end->setText("0");
    return;
  }
  if (Value(end) > limit) end->setText(QString::number(limit));
  if (Value(end) < Value(start)) end->setText(start->text());
}

// Lowers a start that lies past the end: 8 with an end of 5 becomes 5. An empty end counts as 0,
// so a start of 4 is emptied too.
void CorrectStart(QLineEdit* start, const QLineEdit* end) {
  if (Value(end) < Value(start)) start->setText(end->text());
}

}  // namespace

// In all four slots the field just edited is the one corrected, and its partner keeps its text.
// Each jaw is handled apart from the other.
void SchemeExportSTLDialog::lowerStartStepEditFinish() { CorrectStart(m_form->lowerStart, m_form->lowerEnd); }
void SchemeExportSTLDialog::lowerEndStepLineEditFinish() {
  CorrectEnd(m_form->lowerStart, m_form->lowerEnd, m_lowerEndLimit);
}
void SchemeExportSTLDialog::upperStartStepEditFinish() { CorrectStart(m_form->upperStart, m_form->upperEnd); }
void SchemeExportSTLDialog::upperEndStepEditFinish() {
  CorrectEnd(m_form->upperStart, m_form->upperEnd, m_upperEndLimit);
}

// Serves three boxes and sets all three option rows from their current states, so it need not know
// which box was clicked. The new size has to be computed after the rows have changed.
void SchemeExportSTLDialog::onCheckBoxClicked() {
  m_form->customExportFrame->setVisible(m_form->customExportCheckBox->isChecked());
  m_form->stepMarkFrame->setVisible(m_form->stepMarkCheckBox->isChecked());
  m_form->honeyTriangleFrame->setVisible(m_form->stiffenerCheckBox->isChecked());
  adjustSize();
}

void SchemeExportSTLDialog::onCurrentIndexChanged(int index) { m_form->hollowNumberFrame->setVisible(index != 0); }

// With onTriangleCheckBoxClicked this makes the two boxes act like radio buttons. A click on a box
// that is already set would clear it, so it is set again; exactly one of them stays on.
void SchemeExportSTLDialog::onHoneycombCheckBoxClicked() {
  m_form->honeycombCheckBox->setChecked(true);
  m_form->triangleCheckBox->setChecked(false);
}

void SchemeExportSTLDialog::onTriangleCheckBoxClicked() {
  m_form->honeycombCheckBox->setChecked(false);
  m_form->triangleCheckBox->setChecked(true);
}

void SchemeExportSTLDialog::onClickSelectSavePathBtn() {
  const QString title = WorkbenchText("Select STL Save Path", "选择STL存储路径");
  const QString folder = scheme_export::ChooseFolder(this, title, Chooser());
  // An empty answer means that the user cancelled, and the former folder stays.
  if (!folder.isEmpty()) SetSavePath(folder);
}

// ---------------------------------------------------------------- tags

void SchemeExportSTLDialog::OpenTagBlock() {
  // Both tag buttons come through here, in either order and repeatedly, so an open block is left
  // as it is.
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  if (!manager->IsOpenFunctionBlcok(FB_PRINT_TAG)) manager->OpenFunctionBlcok(FB_PRINT_TAG);
}

void SchemeExportSTLDialog::onClickNumberIdentificationBtn() {
  if (!m_printTag) return;
  const QString text = m_form->patientNumberLineEdit->text();
  // The block is opened before the text and the tag mode are set on it. The text is read at the
  // click, so a number edited later needs another click to reach the tag.
  OpenTagBlock();
  m_printTag->SetTextOnGingiva(text.toLocal8Bit().toStdString());
  m_printTag->SetPrintGingivaTag(true);
}

void SchemeExportSTLDialog::onClicKStepMarkBtn() {
  if (!m_printTag) return;
  OpenTagBlock();
  m_printTag->SetPrintToothTag(true);
}

// ---------------------------------------------------------------- closing

void SchemeExportSTLDialog::RestoreToothMoving() {
  // Each block is tested first, so a repeated call changes nothing once tooth moving is open and
  // the tag block closed. The tag block is tested only after tooth moving was opened, and so by
  // its state at that moment.
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  if (!manager->IsOpenFunctionBlcok(FB_MOVE_TOOTH)) manager->OpenFunctionBlcok(FB_MOVE_TOOTH);
  if (manager->IsOpenFunctionBlcok(FB_PRINT_TAG)) manager->CloseFunctionBlock(FB_PRINT_TAG);
}

void SchemeExportSTLDialog::onClickCloseBtn() {
  RestoreToothMoving();
  hide();
}

// QDialog also calls this when a visible dialog gets a close event, so closing the window that way
// restores tooth moving too. Unlike the hide() of the close and cancel buttons, it emits
// rejected().
void SchemeExportSTLDialog::reject() {
  RestoreToothMoving();
  QDialog::reject();
}

// Does not end the tagging: RestoreToothMoving is not called, so an open tag block stays open.
void SchemeExportSTLDialog::onClickMiniBtn() { showMinimized(); }

// A jaw goes out when its range was not left out and its plan has steps.
bool SchemeExportSTLDialog::HasStepsToExport() const {
  auto* plan = dynamic_cast<TreatmentPlanFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TREATMENT_PLAN));
  if (!plan) return false;
  const bool custom = m_form->customExportCheckBox->isChecked();
  // One empty field is enough to leave a jaw out, but only in a custom export. For example, with
  // an empty upper end and a lower range of 0 to 9, a plan with 12 upper and 0 lower steps gives
  // false: the upper jaw is left out and the lower has nothing.
  const bool upperKept = !custom || (!m_form->upperStart->text().isEmpty() && !m_form->upperEnd->text().isEmpty());
  const bool lowerKept = !custom || (!m_form->lowerStart->text().isEmpty() && !m_form->lowerEnd->text().isEmpty());
  return (upperKept && plan->GetPlanStepNum(kUpperArch) > 0) || (lowerKept && plan->GetPlanStepNum(kLowerArch) > 0);
}

void SchemeExportSTLDialog::onClickSureBtn() {
  if (!m_printModel) return;
  Form& f = *m_form;
  if (f.customExportCheckBox->isChecked()) {
    // A jaw with an empty start or end is passed as -1, -1. The test must match the one in
    // HasStepsToExport, or the two would disagree on which jaws go out.
    if (f.upperStart->text().isEmpty() || f.upperEnd->text().isEmpty())
      m_printModel->SetUpperPrintStep(-1, -1);
    else
      m_printModel->SetUpperPrintStep(Value(f.upperStart), Value(f.upperEnd));
    if (f.lowerStart->text().isEmpty() || f.lowerEnd->text().isEmpty())
      m_printModel->SetLowerPrintStep(-1, -1);
    else
      m_printModel->SetLowerPrintStep(Value(f.lowerStart), Value(f.lowerEnd));
  }
  // The thickness goes along for solid models as well; the flag tells the two kinds apart.
  m_printModel->SetIsShellGingiva(f.hollowSolidComboBox->currentIndex() == 1, kShellThickness);
  const bool stiffener = f.stiffenerCheckBox->isChecked();
  // The second value is 1 only for a stiffener with the honeycomb box off; honeycomb and no
  // stiffener both give 0, so the flag has to be read with it.
  m_printModel->SetIsAddStiffener(stiffener, stiffener && !f.honeycombCheckBox->isChecked() ? 1 : 0);
  m_printModel->SetIsHaveOcclusal(f.keepBiteCheckBox->isChecked());
  // Inverted, because the box states that there is no undercut while the setter takes whether
  // there is one.
  m_printModel->SetIsHaveUndercut(!f.notHaveundercutPd->isChecked());
  // Nothing to write is said as such, not ended like a success.
  if (!HasStepsToExport()) {
    // The dialog stays open here, so the user can change the ranges and confirm again. The options
    // above are already set on the print block by then.
    ShowWorkbenchMessage(WorkbenchText("warning", "警告"), WorkbenchText("No steps to export.", "没有可导出的步骤"),
                         false);
    return;
  }
  const bool written = m_printModel->ExportPrintModel(f.savePathLabel->text().toLocal8Bit().toStdString());
  // Runs whether or not the export succeeded, so a failure ends the tagging too. Its message comes
  // up once the dialog is hidden.
  RestoreToothMoving();
  hide();
  // The export names what it could not make (stage, jaw, tooth, folder).
  if (!written) {
    const QString what = QString::fromStdString(m_printModel->GetLastFailure());
    ShowWorkbenchMessage(WorkbenchText("warning", "警告"),
                         WorkbenchText("STL export failed: ", "STL导出失败：") + what + ".", false);
  }
}

// ---------------------------------------------------------------- window

void SchemeExportSTLDialog::paintEvent(QPaintEvent* event) {
  PaintStyledBackground(this);
  QDialog::paintEvent(event);
}
