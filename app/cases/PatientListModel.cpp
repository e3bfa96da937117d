/*
 * Turns a list of case records into table cells, with the status and designer texts in the current
 * language. SetCaseList replaces all rows at once, and data() then builds each cell from its
 * record when a view asks. The lookups by row and by alias let the page find a case again after a
 * new list has come in.
 */
#include "cases/PatientListModel.h"

#include <QFont>

#include "IniSetting.h"

namespace {

// Codes -1 and 0 both select the Chinese texts, other codes the English ones. The setting is read
// on each call, so a cell follows a language change the next time it is asked for.
bool English() {
  const int language = IniSetting::GetLanguage();
  return language != -1 && language != 0;
}

struct StatusTextRow {
  int status;
  const char* english;
  const char* chinese;
};

// The English texts keep their line breaks where the two-line cells need them.
const StatusTextRow kStatusTexts[] = {
    {0, "data missing", "待完善"},
    {4, "STL pending", "STL资料待上传"},
    {6, "tracking missing", "快递单号待填写"},
    {8, "temporary", "临时病例"},
    {10, "pending\n acceptance", "待接收病例"},
    {11, "rejected", "技工主管驳回"},
    {12, "unassigned", "待分配病例"},
    {15, "model processing", "模型处理中"},
    {18, "designing", "方案设计中"},
    {20, "pending expert's\n verification", "方案专家审核"},
    {21, "DIY verification", "方案专家审核"},
    {24, "pending expert's\n verification", "方案专家审核"},
    {25, "expert verification", "方案专家审核"},
    {27, "pending doctor's\n verification", "方案医生审核"},
    {28, "Dr. verification", "方案医生审核"},
    {30, "producing", "生产中"},
    {32, "pending \nverification", "DIY方案生产审核"},
    {33, "pending \nverification", "DIY方案生产审核"},
    {35, "pending\n production", "计划生产中"},
    {37, "producing", "生产中"},
    {40, "shipping", "发货中"},
    {42, "producing", "生产中"},
    {44, "aligners received", "牙套发送完结"},
    {46, "restarted", "已重启"},
    {50, "completed", "已完成"},
};

}  // namespace

PatientListModel::PatientListModel(QObject* parent) : QAbstractTableModel(parent) {}

int PatientListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int PatientListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }

// Takes the first row with an equal code. Code 13 has no row and gives "unknown" in English and an
// empty text in Chinese.
QString PatientListModel::StatusText(int caseStatus) {
  const bool english = English();
  for (const StatusTextRow& row : kStatusTexts)
    if (row.status == caseStatus) return english ? QString(row.english) : QString::fromUtf8(row.chinese);
  return english ? QString("unknown") : QString();
}

QString PatientListModel::DesignerText(const PatientListData& record) {
  // A refetched case is judged by its initial category: with refetchCount 2, initCaseCategories 1
  // and caseCategories 2, the design centre's name is shown, not the text for 2.
  const int categories = record.refetchCount > 0 ? record.initCaseCategories : record.caseCategories;
  if (categories == 1) return record.designCenterName;
  if (categories == 2) return English() ? QString("DIY") : QString::fromUtf8("自主");
  return QString();
}

QVariant PatientListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || index.column() < 0 || index.column() >= 8)
    return QVariant();
  const PatientListData& record = m_rows[index.row()];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case 0:
        return record.caseAliasId;
      case 1:
        return record.patientName;
      case 2:
        return record.doctorName;
      case 3:
        return DesignerText(record);
      case 4:
        // The date is the local one: 23:30 UTC shows the next day at UTC+8. An invalid time gives
        // an empty cell.
        return record.createTime.isValid() ? record.createTime.toLocalTime().toString("yyyy-MM-dd") : QString();
      case 6:
        return StatusText(record.caseStatus);
      default:
        return QVariant::fromValue(record);
    }
  }
  if (role == Qt::ToolTipRole) {
    // The name comes from the server; escaped so it stays text in the rich tool tip.
    if (index.column() == 1)
      return QString("<font style='font-size:14px'>%1</font>").arg(record.patientName.toHtmlEscaped());
    return QVariant();
  }
  if (role == Qt::FontRole) {
    QFont font;
    font.setPixelSize(14);
    return font;
  }
  return QVariant();
}

QVariant PatientListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
    return QVariant();
  return m_headers[section];
}

bool PatientListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return false;
  // This inserts and does not replace, so a second call for section 0 pushes the earlier text to
  // section 1. A section past the end is clamped: 5 on an empty list lands at 0.
  m_headers.insert(qBound(0, section, m_headers.size()), value);
  return true;
}

void PatientListModel::SetCaseList(const QList<PatientListData>& list) {
  // The reset makes attached views drop their selection, which is why PatientListWidget::RunLoad
  // selects the row only after this call.
  beginResetModel();
  m_rows = list;
  endResetModel();
}

PatientListData PatientListModel::GetCase(int row) const {
  if (row < 0 || row >= m_rows.size()) return PatientListData();
  return m_rows[row];
}

int PatientListModel::FindRowByAlias(const QString& alias) const {
  for (int row = 0; row < m_rows.size(); ++row)
    if (m_rows[row].caseAliasId == alias) return row;
  return m_rows.size();
}
