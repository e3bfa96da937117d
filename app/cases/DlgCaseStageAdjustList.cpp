/*
 * Loads the related cases of a patient from the server and shows them in a frameless dialog whose
 * double-clicked row is reported by case id. LoadRelatedCases parses the reply into
 * CaseRefetchModel, the view asks the model for each cell, and the delegate paints the cells
 * itself, building the step text from the whole record. The constructor depends on its order: the
 * form creates the table, the table gets its model, and then the columns are set up. Dragging the
 * top band moves the window, as the system frame is gone.
 */
#include "cases/DlgCaseStageAdjustList.h"

#include <QDebug>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <QTableView>
#include <QVBoxLayout>

#include "IniSetting.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "WorkbenchMessageBox.h"
#include "widgets/ScaleFactor.h"

namespace {

// Languages -1 and 0 mean Chinese and every other value English, so 2 counts as English here as
// well as 1.
bool English() {
  const int language = IniSetting::GetLanguage();
  return language != -1 && language != 0;
}

// One display text shared by several statuses, in both languages.
struct RefetchStatusText {
  QList<int> statuses;
  const char* english;
  const char* chinese;
};

// StatusText takes the first row that contains the status; 37, for example, matches {30, 37, 42}
// and reads "producing". Each status stands in one row at present, so the order of the rows has no
// effect. If a status were entered twice, the upper row would win.
const RefetchStatusText kRefetchTexts[] = {
    {{0}, "data Missing", "待完善"},
    {{4}, "STL pending", "STL资料待上传"},
    {{6}, "tracking pending", "快递单号待填写"},
    {{8}, "temporary", "临时病例"},
    {{10}, "pending\n acceptance", "待接收病例"},
    {{11}, "rejected", "技工主管驳回"},
    {{12}, "unassigned", "待分配病例"},
    {{15}, "model processing", "模型处理中"},
    {{18}, "designing", "方案设计中"},
    {{20, 21}, "DIY verication", "方案专家审核"},
    {{24, 25}, "expert verification", "方案专家审核"},
    {{27, 28}, "Dr. verification", "方案医生审核"},
    {{30, 37, 42}, "producing", "生产中"},
    {{32, 33}, "pending \n verification", "DIY方案生产审核"},
    {{35}, "prod planning", "计划生产中"},
    {{40}, "shipping", "发货中"},
    {{44}, "aligners received", "牙套发送完结"},
    {{46}, "restarted", "已重启"},
    {{50}, "completed", "已完成"},
};

// Shared by the title labels, the size hint and the table columns, so a change here moves them
// together. The loops and the model index it with 0 to 4.
const int kColumnWidths[5] = {180, 200, 180, 180, 200};

}  // namespace

// A flat table has no children: Qt asks with a valid parent for the rows below a cell, and the
// answer has to be 0.
int CaseRefetchModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }
int CaseRefetchModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QString CaseRefetchModel::StatusText(int caseStatus) {
  const bool english = English();
  for (const RefetchStatusText& row : kRefetchTexts)
    if (row.statuses.contains(caseStatus)) return english ? QString(row.english) : QString::fromUtf8(row.chinese);
  // An unlisted status gives "unknown" in English but an empty cell in Chinese.
  return english ? QString("unknown") : QString();
}

QVariant CaseRefetchModel::data(const QModelIndex& index, int role) const {
  // This check protects both the row access below and kColumnWidths, which is indexed by the
  // column.
  if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || index.column() < 0 || index.column() >= 5)
    return QVariant();
  const PatientListData& record = m_rows[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case 0:
          return record.caseId;
        case 1:
          return record.patientName;
        case 2:
          // The conversion to local time can change the day shown: 20:00 UTC appears as the next
          // day at UTC+8. An invalid time gives an empty cell.
          return record.createTime.isValid() ? record.createTime.toLocalTime().toString("yyyy-MM-dd") : QString();
        case 3:
          // The step column hands out the whole record instead of a text; the delegate's paint
          // unpacks it and calls StepsText. A delegate that expects a string here would show
          // nothing useful.
          return QVariant::fromValue(record);
        default:
          // The column check above leaves only column 4 for this branch.
          return StatusText(record.caseStatus);
      }
    case Qt::ToolTipRole:
      // The tooltip is rich text, so the name is escaped; otherwise a "<" in it would be read as
      // markup.
      if (index.column() == 1)
        return QString("<font style='font-size:14px'>%1</font>").arg(record.patientName.toHtmlEscaped());
      return QVariant();
    case Qt::FontRole: {
      QFont font;
      font.setPixelSize(14);
      return font;
    }
    case Qt::TextAlignmentRole:
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::SizeHintRole:
      return QSize(kColumnWidths[index.column()], 48);
    default:
      return QVariant();
  }
}

void CaseRefetchModel::SetCaseList(const QList<PatientListData>& list) {
  // The reset pair tells attached views to drop their indexes and read everything again; replacing
  // the rows outside it would leave them with stale rows.
  beginResetModel();
  m_rows = list;
  endResetModel();
}

PatientListData CaseRefetchModel::GetCase(int row) const {
  // A row out of range yields a default record, so callers get an empty case instead of an error.
  if (row < 0 || row >= m_rows.size()) return PatientListData();
  return m_rows[row];
}

DlgCaseStageAdjustDelegate::DlgCaseStageAdjustDelegate(QObject* parent)
    : QItemDelegate(parent), m_pen(QColor(0, 0, 0, 217)) {}

// A jaw counts as planned when its total is above 0. With upper 5 of 20 and a lower total of 0 the
// text is "U:5/20" without a lower part; if both totals are 0 the "no plan" text is used.
QString DlgCaseStageAdjustDelegate::StepsText(const PatientListData& record) {
  QStringList parts;
  if (record.upperTotalStep > 0) parts << QString("U:%1/%2").arg(record.upperSentStep).arg(record.upperTotalStep);
  if (record.lowerTotalStep > 0) parts << QString("L:%1/%2").arg(record.lowerSentStep).arg(record.lowerTotalStep);
  if (!parts.isEmpty()) return parts.join("  ");
  return English() ? QString("no plan") : QString::fromUtf8("无方案设计");
}

// Paints the cell without calling the base paint. The white fill comes first because
// drawBackground then lays the selection colour over it; in the opposite order the selection would
// vanish under the white.
void DlgCaseStageAdjustDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  QStyleOptionViewItem item = setOptions(index, option);
  item.displayAlignment = Qt::AlignCenter;
  // The view uses one painter for many cells, so the pen and render hint set here must be undone
  // at the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillRect(option.rect, Qt::white);
  drawBackground(painter, item, index);
  if (index.column() == 3) {
    painter->setPen(m_pen);
    painter->drawText(option.rect.adjusted(14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      StepsText(index.data().value<PatientListData>()));
  } else {
    painter->setPen(index.column() == 0 ? QColor(47, 97, 203) : QColor(83, 83, 83));
    painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
  }
  painter->setPen(QColor(233, 233, 233));
  painter->drawLine(option.rect.left(), option.rect.bottom() - 1, option.rect.right(), option.rect.bottom() - 1);
  painter->restore();
}

// The steps below depend on each other: BuildForm creates m_tableView and fixes the size that the
// drag band reads.
DlgCaseStageAdjustList::DlgCaseStageAdjustList(QWidget* parent)
    : QDialog(parent), m_model(std::make_shared<CaseRefetchModel>()), m_scaleFactor(GetScaleFactor()) {
  BuildForm();
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  // Lets the area outside the container's rounded corners show through instead of filling it with
  // a square background.
  setAttribute(Qt::WA_TranslucentBackground);
  // The band matches the 48 pixel header, so only a press there can start a drag.
  m_dragBand = QRect(0, 0, width(), 48);
  // The view does not take ownership of the model; m_model keeps it alive. It is set before
  // PrepareTable because column widths can only be applied once the header has sections.
  m_tableView->setModel(m_model.get());
  PrepareTable();
}

void DlgCaseStageAdjustList::BuildForm() {
  setObjectName("DlgCaseStageAdjustList");
  setFixedSize(938, 540);
  setStyleSheet("QWidget#DlgCaseStageAdjustList{\nborder-radius:8px;\n}");
  setWindowTitle(QString::fromUtf8("患者相关病例"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* container = new QWidget(this);
  container->setObjectName("widgetContainer");
  container->setStyleSheet("QWidget#widgetContainer{background:white;border-radius:8px;}");
  outer->addWidget(container);
  auto* inner = new QVBoxLayout(container);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);

  auto* header = new QFrame(container);
  header->setObjectName("headerFrame");
  header->setFixedHeight(48);
  header->setStyleSheet(
      "QFrame#headerFrame{background:#F1F1F1;border-bottom:1px solid #F0F0F0;border-top-left-radius:8px;"
      "border-top-right-radius:8px;}");
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(15, 11, 15, 11);
  auto* title = new QLabel(QString::fromUtf8("患者相关病例"), header);
  title->setObjectName("labelTitle");
  title->setStyleSheet("font-family:'Microsoft YaHei UI';font-size:15px;color:#323232;");
  auto* close = new QPushButton(header);
  close->setObjectName("btnClose");
  close->setFixedSize(26, 26);
  close->setStyleSheet(
      "QPushButton{border:none;image:url(:/images/btnCloseBule_normal.svg);}"
      "QPushButton:hover{image:url(:/images/btnCloseBule_hover.svg);}"
      "QPushButton:pressed{image:url(:/images/btnCloseBule_press.svg);}");
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  headerLayout->addWidget(title);
  headerLayout->addStretch();
  headerLayout->addWidget(close);
  inner->addWidget(header);

  auto* content = new QFrame(container);
  content->setObjectName("frameContent");
  content->setStyleSheet("QFrame#frameContent{background:#F9F9F9;}");
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(8, 8, 8, 12);
  contentLayout->setSpacing(0);
  auto* titles = new QFrame(content);
  titles->setObjectName("caseListTitle");
  titles->setFixedHeight(46);
  titles->setStyleSheet("QFrame#caseListTitle{background:#FAFAFA;border:1px solid #EAEAEA;}");
  const char* names[5] = {"lab_caseId", "lab_patientName", "lab_submitTime", "lab_step", "lab_caseState"};
  const char* texts[5] = {"病历号", "患者姓名", "提交时间", "步数", "病例状态"};
  for (int i = 0; i < 5; ++i) {
    auto* label = new QLabel(QString::fromUtf8(texts[i]), titles);
    label->setObjectName(names[i]);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("font-size:14px;color:#323232;border:none;");
    label->setGeometry(180 * i, 0, kColumnWidths[i], 46);
  }
  contentLayout->addWidget(titles);
  m_tableView = new QTableView(content);
  m_tableView->setObjectName("tableView");
  m_tableView->setStyleSheet(
      "QTableView{background:white;border:1px solid #EAEAEA;border-top:none;font-size:14px;"
      "selection-background-color:rgb(232,232,232);}QTableView::item:focus:!selected{background:transparent;}");
  contentLayout->addWidget(m_tableView);
  inner->addWidget(content);
}

void DlgCaseStageAdjustList::PrepareTable() {
  m_tableView->setShowGrid(false);
  m_tableView->verticalHeader()->hide();
  m_tableView->horizontalHeader()->hide();
  m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
  m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A view does not own its delegates, so the table is given as their parent to free them.
  m_tableView->setItemDelegate(new DlgCaseStageAdjustDelegate(m_tableView));
  // A column delegate takes precedence over the general one, so names bypass
  // DlgCaseStageAdjustDelegate.
  m_tableView->setItemDelegateForColumn(1, new NoElideDelegate_refetch(m_tableView));
  for (int i = 0; i < 5; ++i) m_tableView->setColumnWidth(i, kColumnWidths[i]);
  m_tableView->verticalHeader()->setDefaultSectionSize(48);
  m_tableView->verticalHeader()->setMinimumSectionSize(48);
  m_tableView->horizontalHeader()->setMinimumSectionSize(40);
  connect(m_tableView, &QTableView::doubleClicked, this, &DlgCaseStageAdjustList::onTableRowDoubleClicked);
}

bool DlgCaseStageAdjustList::LoadRelatedCases(const QString& caseAliasId) {
  // The flag stays set through the request and the error message; a call that arrives meanwhile
  // returns false and leaves the rows untouched.
  if (m_busy) return false;
  m_busy = true;
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  const bool ok = front->Request(ServerApi::RelatedCasesPath(caseAliasId), REQUEST_GET);
  if (ok) {
    m_model->SetCaseList(GenerateJson::ParseRefetchCaseList(front->GetReplyData()));
  } else {
    m_model->SetCaseList({});
    ShowWorkbenchMessage(English() ? QString("warning") : QString::fromUtf8("警告"), front->GetErrorMessage(), false);
  }
  m_busy = false;
  return ok;
}

void DlgCaseStageAdjustList::onTableRowDoubleClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  // The id is sent before the dialog closes, so receivers run while the list still exists.
  emit stageAdjustTableViewDoubleClickTriggered(m_model->GetCase(index.row()).caseId);
  close();
}

void DlgCaseStageAdjustList::paintEvent(QPaintEvent* event) {
  // A QWidget subclass with its own paintEvent must draw PE_Widget itself for a style sheet
  // background to appear.
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  QDialog::paintEvent(event);
}

void DlgCaseStageAdjustList::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_dragBand.contains(event->pos())) {
    m_pressPosition = event->pos();
    m_dragging = true;
    qDebug() << "related list press" << pos() << event->pos() << m_pressPosition;
  }
  QDialog::mousePressEvent(event);
}

void DlgCaseStageAdjustList::mouseMoveEvent(QMouseEvent* event) {
  // Positions are relative to the window. With the window at (100,100), a press at (20,10) and the
  // mouse now at (25,12), it moves to (105,102), which puts the pressed point under the mouse
  // again.
  if (m_dragging) move(pos() + event->pos() - m_pressPosition);
  QDialog::mouseMoveEvent(event);
}

void DlgCaseStageAdjustList::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing any button ends the drag.
  m_dragging = false;
  QDialog::mouseReleaseEvent(event);
}
