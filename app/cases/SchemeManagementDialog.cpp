/*
 * Lists the local treatment plans in a fixed set of prebuilt rows and lets the user open, rename,
 * delete and export them. The rows are built once, hidden, and UpdateSchemeList refills them from
 * the plan library; a slot finds its row by comparing the sender with the rows' widgets. Plans are
 * addressed by name, so the text of a row's label is also its key, and a refill selects the row
 * whose name equals m_currentSchemeName. Work outside the dialog, such as the playback strip, the
 * export and the submission windows, is asked for through signals.
 */
#include "cases/SchemeManagementDialog.h"

#include <QBitmap>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

#include "WorkbenchMessageBox.h"
#include "cases/SchemeExportDialogSupport.h"
#include "core/FunctionBlockManager.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/EventRelayWidgets.h"
#include "widgets/RoundedMask.h"

namespace {

// How long a submission button stays disabled after a click, so that a double click does not ask
// for its window twice.
const int kHoldOffMs = 2000;
const char* kFont14 = "font: 14px \"Microsoft YaHei UI\";";

// The rule has no selector, so it applies to the widget it is set on and to that widget's
// children; it suits the row buttons, which have none.
QString ImageStyle(const char* image) { return QString("image: url(:/images/%1);").arg(image); }

// The name serves as object name and as style selector, so both rules reach only this button. In
// the format string %1 occurs twice and one arg() call fills both places.
QPushButton* ImageButton(QWidget* parent, const char* name, int width, const char* image) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFixedSize(width, 36);
  button->setStyleSheet(QString("QPushButton#%1{image: url(:/images/%2);border:none;}"
                                "QPushButton#%1:hover{background-color: rgb(255, 255, 255);}")
                            .arg(name, image));
  return button;
}

// Plan names cross to the library in the local 8-bit code page.
std::string ToLocal(const QString& text) { return text.toLocal8Bit().toStdString(); }
// Reads up to the first zero byte, since the text is passed as a C string.
QString FromLocal(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

}  // namespace

SchemeManagementDialog::SchemeManagementDialog(QWidget* parent) : scheme_export::TitleDragDialog(parent) {
  setObjectName("SchemeManagementDialog");
  setWindowTitle(tr("Dialog"));
  resize(314, 395);
  KeepRoundedCorners(this, 12);
  setStyleSheet("QDialog#SchemeManagementDialog{\n\tbackground-color: rgb(255, 255, 255);\n\tborder:1px #EAEFF3\n}\n");
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // Null when the block is absent or of another type, so each use of m_plan tests it first.
  m_plan = dynamic_cast<TreatmentPlanFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TREATMENT_PLAN));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(BuildTitle());
  column->addWidget(BuildList());
  column->addWidget(BuildTools());
  // Runs after BuildList, which fills m_rows; connected any earlier, the rows would not exist yet.
  for (const PlanRow& row : m_rows) ConnectRow(row);
}

QWidget* SchemeManagementDialog::BuildTitle() {
  auto* title = new QFrame(this);
  title->setObjectName("TitleFrame");
  title->setFrameShape(QFrame::StyledPanel);
  title->setFixedSize(312, 40);
  auto* label = new QLabel(tr("方案管理"), title);
  label->setObjectName("label");
  label->setGeometry(16, 10, 141, 20);
  label->setMinimumSize(56, 20);
  label->setStyleSheet("font: 14px \"Microsoft YaHei UI\";");
  auto* pulldown = new QPushButton(title);
  pulldown->setObjectName("PulldownButton");
  pulldown->setFlat(true);
  pulldown->setGeometry(272, 8, 24, 24);
  pulldown->setFixedSize(24, 24);
  pulldown->setStyleSheet(
      "QPushButton#PulldownButton{image: url(:/images/PullDownScheme.png);border:none;}"
      "QPushButton#PulldownButton:hover{background-color: #F6F6F6;}");
  connect(pulldown, &QPushButton::clicked, this, &SchemeManagementDialog::ClickPulldownButton);
  return title;
}

// Builds the "add" tile and the whole set of rows at once. Later refreshes only show, hide and
// relabel these rows, so the widget pointers in m_rows stay valid as long as the dialog lives.
QWidget* SchemeManagementDialog::BuildList() {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("scrollArea");
  scroll->setWidgetResizable(true);
  // The list scrolls with the wheel only.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet("QScrollArea#scrollArea{border:none;background:white;}");
  auto* contents = new QWidget;
  contents->setObjectName("scrollAreaWidgetContents");
  contents->setStyleSheet("QWidget#scrollAreaWidgetContents{background:white;}");
  auto* grid = new QGridLayout(contents);
  grid->setObjectName("gridLayout_3");
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(16);
  grid->setContentsMargins(20, 20, 20, 20);

  auto* add = new QFrame(contents);
  add->setObjectName("SchemeAddFrame");
  add->setFrameShape(QFrame::StyledPanel);
  add->setFrameShadow(QFrame::Raised);
  add->setFixedSize(272, 64);
  add->setStyleSheet(
      "QFrame#SchemeAddFrame{\n\tborder-radius: 8px;\n\timage: url(:/images/SchemeAddBackground.png);\n}");
  auto* addButton = new QPushButton(add);
  addButton->setObjectName("AddNewScheme");
  addButton->setFlat(true);
  addButton->setGeometry(128, 24, 16, 16);
  addButton->setStyleSheet("image: url(:/images/SchemeAdd.png);");
  connect(addButton, &QPushButton::clicked, this, &SchemeManagementDialog::ClickAddNewSchemeBtn);
  grid->addWidget(add, 0, 0);

  // Grid row 0 holds the "add" tile, so the plan rows start at 1.
  int gridRow = 1;
  for (int n = 1; n <= kRows; ++n) {
    // Row number n lands at index n - 1. SetRowStyle relies on this when it rebuilds the object
    // name from the index.
    m_rows.append(BuildRow(contents, n));
    grid->addWidget(m_rows.back().frame, gridRow++, 0);
    // The stretch takes a grid row of its own: plan row 6 sits in grid row 6, the stretch in 7,
    // and a plan row 7 would sit in 8. It absorbs spare height, so a short list stays at the top.
    if (n == 6) grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), gridRow++, 0);
  }
  // Hands the contents over to the scroll area, which owns them from here on.
  scroll->setWidget(contents);
  return scroll;
}

// Makes one row with its number in the object names, which the style selectors need. Its date and
// name are placeholders: the row stays hidden until UpdateSchemeList gives it a plan.
SchemeManagementDialog::PlanRow SchemeManagementDialog::BuildRow(QWidget* parent, int number) {
  const QString n = QString::number(number);
  PlanRow row;
  row.frame = new MineFrame(parent);
  row.frame->setObjectName("SchemeFrame" + n);
  row.frame->setFrameShape(QFrame::StyledPanel);
  row.frame->setFixedSize(272, 64);
  row.date = new QLabel("22/01/20 18:21", row.frame);
  row.date->setObjectName("schemeDate" + n);
  row.date->setGeometry(19, 40, 100, 15);
  row.date->setTextFormat(Qt::PlainText);
  row.date->setStyleSheet("font: 11px \"Microsoft YaHei UI\";");
  row.remove = new QPushButton(row.frame);
  row.remove->setObjectName("SchemeDelete" + n);
  row.remove->setFlat(true);
  row.remove->setGeometry(210, 32, 24, 24);
  row.exportButton = new QPushButton(row.frame);
  row.exportButton->setObjectName("schemeExport" + n);
  row.exportButton->setFlat(true);
  row.exportButton->setGeometry(240, 32, 24, 24);
  row.inner = new QFrame(row.frame);
  row.inner->setObjectName("frame" + n);
  row.inner->setGeometry(10, 0, 131, 41);
  row.inner->setStyleSheet(QString(kFont14) + "height:41px");
  auto* line = new QHBoxLayout(row.inner);
  line->setSpacing(0);
  line->setContentsMargins(0, 0, 0, 0);
  // Page 0 is the label and page 1 the line edit, in the order of the addWidget calls below. The
  // renaming code switches by these indexes, so the order must not change.
  row.stack = new QStackedWidget(row.inner);
  row.stack->setObjectName("stackedWidget" + n);
  row.stack->setMinimumWidth(77);
  row.stack->setFixedHeight(21);
  row.stack->setStyleSheet(QString(kFont14) + "height:28px;");
  row.name = new MineLabel(QString::fromUtf8("方案") + n);
  row.name->setObjectName("schemeName" + n);
  row.name->setMinimumHeight(21);
  // Plan names are the user's own text: never rich text.
  row.name->setTextFormat(Qt::PlainText);
  row.name->setStyleSheet(QString(kFont14) + "height:28px");
  row.lineEdit = new QLineEdit;
  row.lineEdit->setObjectName("schemeName1LineEdit" + n);
  row.lineEdit->setMinimumSize(79, 19);
  row.lineEdit->setStyleSheet(QString(kFont14) + "height:28px");
  // Lets eventFilter see the keys and the loss of focus that end a rename. Events that arrive
  // before the row is in m_rows match no row and go to the base class.
  row.lineEdit->installEventFilter(this);
  row.stack->addWidget(row.name);
  row.stack->addWidget(row.lineEdit);
  row.stack->setCurrentIndex(0);
  row.edit = new QPushButton(row.inner);
  row.edit->setObjectName("schemeNameEdit" + n);
  row.edit->setFlat(true);
  row.edit->setAutoDefault(true);
  row.edit->setFixedSize(20, 20);
  line->addWidget(row.stack);
  line->addWidget(row.edit);
  row.frame->hide();
  return row;
}

QWidget* SchemeManagementDialog::BuildTools() {
  auto* tools = new QFrame(this);
  tools->setObjectName("ToolFrame");
  tools->setFrameShape(QFrame::StyledPanel);
  tools->setFrameShadow(QFrame::Raised);
  tools->setFixedSize(312, 60);
  tools->setStyleSheet("QFrame#ToolFrame{background-color: #F6F6F6;}");
  auto* grid = new QGridLayout(tools);
  grid->setObjectName("gridLayout_2");
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(0);
  grid->setContentsMargins(12, 12, 12, 12);
  QPushButton* exportButton = ImageButton(tools, "SchemeExport", 72, "SchemeExportTxt.png");
  // Kept in members, unlike the export button, because their click slots disable them for a while.
  m_submissionRecord = ImageButton(tools, "SchemeSubmissionRecord", 100, "SchemeCommunicationTxt.png");
  m_submissionAudit = ImageButton(tools, "SchemeSubmissionAudit", 100, "SchemeAuditTxt.png");
  grid->addWidget(exportButton, 0, 0);
  grid->addWidget(m_submissionRecord, 0, 1);
  grid->addWidget(m_submissionAudit, 0, 2);
  connect(exportButton, &QPushButton::clicked, this, &SchemeManagementDialog::ClickSchemeExportBtn);
  connect(m_submissionAudit, &QPushButton::clicked, this, &SchemeManagementDialog::ClickSchemeSubmissionAuditBtn);
  connect(m_submissionRecord, &QPushButton::clicked, this, &SchemeManagementDialog::ClickSchemeSubmissionRecordBtn);
  return tools;
}

// The rows share one slot per kind of button, and the connection carries no row number; the slots
// recover it with RowOf.
void SchemeManagementDialog::ConnectRow(const PlanRow& row) {
  connect(row.remove, &QPushButton::clicked, this, &SchemeManagementDialog::ClickSchemeDeleteBtn);
  connect(row.name, &MineLabel::clicked, this, &SchemeManagementDialog::ClickSchemeNameLabel);
  connect(row.edit, &QPushButton::clicked, this, &SchemeManagementDialog::ClickSchemeNameEditBtns);
  connect(row.frame, &MineFrame::clicked, this, &SchemeManagementDialog::ClickSchemeFrame);
  connect(row.exportButton, &QPushButton::clicked, this, &SchemeManagementDialog::ClickSchemeExportBtns);
}

// Finds the row whose widget of the given kind is the sender: with &PlanRow::remove it compares
// only the delete buttons. The result is an index into m_rows, or -1 for an object of no row,
// which callers must test before indexing. The slots pass sender(), which is meaningful only while
// a signal is being handled.
template <typename W>
int SchemeManagementDialog::RowOf(W* PlanRow::*member, QObject* sender) const {
  for (int k = 0; k < m_rows.size(); ++k)
    if (m_rows[k].*member == sender) return k;
  return -1;
}

// ---------------------------------------------------------------- rows

void SchemeManagementDialog::SetRowStyle(int index, bool selected) {
  const PlanRow& row = m_rows[index];
  // Object names count from 1 and indexes from 0: index 0 styles SchemeFrame1. A wrong number
  // would match no widget and the row would lose its picture.
  const int n = index + 1;
  if (selected) {
    // Only the selected picture has a separate English version; the normal one serves both
    // languages.
    const char* image = WorkbenchIsEnglish() ? "SchemeSelected_en.png" : "SchemeSelected.png";
    row.frame->setStyleSheet(QString("QFrame#SchemeFrame%1{image: url(:/images/%2);}").arg(n).arg(image));
  } else {
    row.frame->setStyleSheet(
        QString("QFrame#SchemeFrame%1{border-radius: 8px;image:url(:/images/SchemeNormal.png);}").arg(n));
  }
  row.edit->setStyleSheet(ImageStyle(selected ? "SchemeEditSelected.png" : "SchemeEditNormal.png"));
  row.remove->setStyleSheet(ImageStyle(selected ? "SchemeDeleteSelected.png" : "SchemeDeleteNormal.png"));
  row.exportButton->setStyleSheet(ImageStyle(selected ? "SchemeCommitSelected.png" : "SchemeCommitNormal.png"));
}

// The click slots call this before they mark their own row, so that no two rows look selected.
void SchemeManagementDialog::SetAllRowsNormal() {
  for (int k = 0; k < m_rows.size(); ++k) SetRowStyle(k, false);
}

// Hides and resets all rows first, so rows left over from a longer list disappear: after a change
// from five plans to four, the fifth row stays hidden. Without a plan block the list is simply
// empty.
void SchemeManagementDialog::UpdateSchemeList() {
  for (int k = 0; k < m_rows.size(); ++k) {
    m_rows[k].frame->hide();
    SetRowStyle(k, false);
  }
  if (!m_plan) return;
  std::vector<FileInfoToUI> plans;
  m_plan->UpdateTreatmentList(plans);
  // Plans fill the rows in the order the library gives them, and those beyond kRows are not shown.
  for (int k = 0; k < static_cast<int>(plans.size()) && k < kRows; ++k) {
    const QString name = FromLocal(plans[k].name);
    const QString date = FromLocal(plans[k].time);
    PlanRow& row = m_rows[k];
    // A match on the name restores the selected look and takes the date and the opened state used
    // by the export button. Without a match these two keep their values.
    if (name == m_currentSchemeName) {
      SetRowStyle(k, true);
      m_currentSchemeDate = date;
      m_schemeOpened = true;
    }
    row.name->setText(name);
    row.date->setText(date);
    row.name->setToolTip(scheme_export::FontTooltip(name));
    row.frame->show();
  }
}

// Only remembered here; the selected row follows at the next UpdateSchemeList.
void SchemeManagementDialog::SetCurrentSchemeName(QString name) { m_currentSchemeName = name; }
void SchemeManagementDialog::SetSchemeOpened(bool opened) { m_schemeOpened = opened; }
// Replaces the date that the export button of the tool bar sends along with the current name.
void SchemeManagementDialog::onCurrentSchemeUpdateTimeSend(QString updateTime) { m_currentSchemeDate = updateTime; }

// Loads the row's plan into the playback strip, switching the plan tool on
// first when it is off.
void SchemeManagementDialog::OpenRow(int index) {
  emit ShowTreatmentPlan(false);
  // The name is read from the label, which holds the text UpdateSchemeList got from the library,
  // and is converted back to the local code page for the call.
  const QString name = m_rows[index].name->text();
  if (m_plan) m_plan->LoadTreatmentPlane(ToLocal(name));
  m_currentSchemeName = name;
}

void SchemeManagementDialog::ClickSchemeFrame() {
  // Clears the old selection first; the clicked row is marked only at the end, after its plan was
  // loaded.
  SetAllRowsNormal();
  const int index = RowOf(&PlanRow::frame, sender());
  if (index < 0) return;
  OpenRow(index);
  // Asked after OpenRow, because the answers describe the plan just loaded. Without a plan block
  // both are false.
  const bool attachments = m_plan && m_plan->IsTreatmentPlanExistAttach();
  const bool ipr = m_plan && m_plan->IsTreatmentPlanExistIprWhenLoad();
  emit existAttachmentAndIPR(attachments, ipr);
  emit UpdateTreantPlayWidget(false);
  SetRowStyle(index, true);
}

// The plan is opened before its export is asked for, so the exported plan is also the one on
// display. Name and date come from the clicked row, not from the remembered current plan.
void SchemeManagementDialog::ClickSchemeExportBtns() {
  SetAllRowsNormal();
  const int index = RowOf(&PlanRow::exportButton, sender());
  if (index < 0) return;
  OpenRow(index);
  emit UpdateTreantPlayWidget(false);
  SetRowStyle(index, true);
  emit ShowSchemeExportTypeDialog(m_rows[index].name->text(), m_rows[index].date->text());
}

void SchemeManagementDialog::ClickSchemeNameLabel() {}

void SchemeManagementDialog::ClickSchemeExportBtn() {
  // The button of the tool bar has no row of its own and exports the remembered current plan, so
  // it needs one that counts as open.
  if (!m_schemeOpened) {
    Warn("Please select a plan before exporting.", "没有方案打开，请打开方案后导出");
    return;
  }
  SetAllRowsNormal();
  emit ShowSchemeExportTypeDialog(m_currentSchemeName, m_currentSchemeDate);
}

void SchemeManagementDialog::ClickSchemeDeleteBtn() {
  const int answer =
      ShowWorkbenchMessage(WorkbenchText("delete plan", "删除方案"),
                           WorkbenchText("Do you want to delete this plan?", "你想要删除该方案吗？"), true);
  // 1 is the value of QDialog::Accepted; any other answer leaves the plan and the list untouched.
  if (answer != 1) return;
  const int index = RowOf(&PlanRow::remove, sender());
  if (index >= 0 && m_plan) {
    // Copied before the list is refilled, since UpdateSchemeList writes other plans' names into
    // the same labels.
    const QString name = m_rows[index].name->text();
    m_plan->DeleteTreatmentPlane(ToLocal(name));
    // The deleted plan cannot be exported any more.
    if (name == m_currentSchemeName) m_schemeOpened = false;
    emit TriggerOnDeleteScheme();
  }
  // Rows have no gaps: with plans A, B and C, deleting B moves C from the third row to the second.
  UpdateSchemeList();
}

// Closes the current plan and resets the playback strip and the attachment and IPR state. The new
// plan itself is not made here, and the list is not read again.
void SchemeManagementDialog::ClickAddNewSchemeBtn() {
  SetAllRowsNormal();
  if (m_plan) m_plan->CloseTreatmentPlane();
  // Nothing is open until the new plan is built.
  m_schemeOpened = false;
  emit ResetTreatmentPlayWidget();
  emit existAttachmentAndIPR(false, false);
}

// ---------------------------------------------------------------- renaming

void SchemeManagementDialog::ClickSchemeNameEditBtns() {
  const int index = RowOf(&PlanRow::edit, sender());
  if (index < 0) return;
  PlanRow& row = m_rows[index];
  // The edit starts from the current name, and the flag is set before the page is switched:
  // CommitRename acts only when the flag is set and page 1 is showing.
  row.lineEdit->setText(row.name->text());
  row.editing = true;
  row.stack->setCurrentIndex(1);
  row.lineEdit->setFocus();
}

// Return, Enter and Escape end a rename alike, so Escape commits the text instead of dropping it.
// These keys are consumed; passed on, Escape would close the dialog and Return could press a
// default button. A loss of focus commits too, but goes on to the line edit, which needs it for
// its own state.
bool SchemeManagementDialog::eventFilter(QObject* watched, QEvent* event) {
  const int index = RowOf(&PlanRow::lineEdit, watched);
  if (index < 0) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      CommitRename(index);
      return true;
    }
  } else if (event->type() == QEvent::FocusOut) {
    CommitRename(index);
  }
  return QDialog::eventFilter(watched, event);
}

// One edit, one commit: only while the row shows its line edit, and the row
// shows its label again before any box can take the focus.
void SchemeManagementDialog::CommitRename(int index) {
  PlanRow& row = m_rows[index];
  // Switching the page moves the focus before the page changes: the focus
  // loss it brings must find the edit already ended.
  if (!row.editing || row.stack->currentIndex() != 1) return;
  row.editing = false;
  row.stack->setCurrentIndex(0);
  const QString oldName = row.name->text();
  const QString newName = row.lineEdit->text();
  // Trimming serves only this test: a name of blanks is refused, while " A" goes to the library
  // with its blank. The label was not touched, so a refused name leaves the old one showing.
  if (newName.trimmed().isEmpty()) {
    Warn("Plan name cannot be empty.", "方案名称不能为空");
    return;
  }
  // The library decides whether the new name can be used. The label is changed only after it
  // agreed, because later calls take the label's text as the plan's key.
  if (!m_plan || !m_plan->RenameTreatmentName(ToLocal(oldName), ToLocal(newName))) {
    Warn("Plan name already existed, please rename.", "方案名称重复，请重新命名");
    return;
  }
  row.name->setText(newName);
  row.name->setToolTip(scheme_export::FontTooltip(newName));
  // Set before UpdateSchemeList, which selects the row whose plan name equals this value.
  m_currentSchemeName = newName;
  UpdateSchemeList();
}

// ---------------------------------------------------------------- buttons

void SchemeManagementDialog::ClickPulldownButton() { close(); }

void SchemeManagementDialog::ClickSchemeSubmissionAuditBtn() {
  // Disabled before the signal goes out, since what it starts may take a while and let further
  // clicks in.
  m_submissionAudit->setEnabled(false);
  // The dialog is the timer's context object: if it is destroyed within the two seconds, the
  // lambda is not run on a dead pointer.
  QTimer::singleShot(kHoldOffMs, Qt::PreciseTimer, this, [this] { m_submissionAudit->setEnabled(true); });
  emit ShowSchemeSubmissionAuditWidget();
}

void SchemeManagementDialog::ClickSchemeSubmissionRecordBtn() {
  // Has its own hold-off, so the audit button stays usable meanwhile.
  m_submissionRecord->setEnabled(false);
  QTimer::singleShot(kHoldOffMs, Qt::PreciseTimer, this, [this] { m_submissionRecord->setEnabled(true); });
  emit ShowSchemeSubmissionRecordWidget();
}

// Takes both languages and lets WorkbenchText choose. The final false differs from the true of the
// delete question, and the answer is ignored because there is nothing to decide.
void SchemeManagementDialog::Warn(const char* english, const char* chinese) {
  ShowWorkbenchMessage(WorkbenchText("warning", "警告"), WorkbenchText(english, chinese), false);
}

// ---------------------------------------------------------------- window

void SchemeManagementDialog::paintEvent(QPaintEvent* event) {
  // The styled background is painted first, so that whatever the base class paints lies on top of
  // it.
  PaintStyledBackground(this);
  QDialog::paintEvent(event);
}
