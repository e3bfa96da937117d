/*
 * Supplies the movement table's cells from records the tooth-moving block fills in for one jaw.
 * LoadArch replaces the records inside a model reset, and data then turns a row and column into a
 * caption, a tooth number or a record's text. ToothOfColumn and SetHighlightTooth hold the same
 * column layout in opposite directions, so a change to one needs the other changed too.
 */
#include "design/MovementAmountModel.h"

#include "IniSetting.h"
#include "core/FunctionBlockManager.h"
#include "movement/MoveToothFB.h"

namespace {

bool English() {
  const int language = IniSetting::GetLanguage();
  return language != -1 && language != 0;
}

QString KindText(int row) {
  const bool english = English();
  switch (row) {
    case 1:
      return english ? "translation" : QString::fromUtf8("平移  ");
    case 2:
    case 3:
      return english ? "translation" : QString::fromUtf8("平移");
    case 4:
      return english ? "rotation" : QString::fromUtf8("旋转");
    case 5:
      return english ? "torque" : QString::fromUtf8("转矩");
    case 6:
      return english ? "tip" : QString::fromUtf8("轴倾");
    default:
      return "-";
  }
}

QString DirectionText(int row) {
  static const char* english[] = {"-",
                                  "mesial(M)/distal(D) mm ",
                                  "buccal(B)/lingual(L) mm ",
                                  "extrude(E)/intrude(I) mm ",
                                  "mesial(M)/distal(D)   ",
                                  "buccal(B)/lingual(L)   ",
                                  "mesial(M)/distal(D)   "};
  static const char* chinese[] = {"-",
                                  "近中(M)/远中(D)mm ",
                                  "颊向(B)/舌向(L)mm ",
                                  "升高(E)/压低(I)mm ",
                                  "近中(M)/远中(D)   ",
                                  "颊向(B)/舌向(L)   ",
                                  "近中(M)/远中(D)   "};
  // Both text tables have seven entries, for rows 0 to 6.
  if (row < 0 || row > 6) return QString();
  return QString::fromUtf8(English() ? english[row] : chinese[row]);
}

}  // namespace

MovementAmountModel::MovementAmountModel(QObject* parent) : QAbstractTableModel(parent) {
  m_font.setPixelSize(13);
  m_moveToothFB = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
}

int MovementAmountModel::rowCount(const QModelIndex&) const { return 7; }

int MovementAmountModel::columnCount(const QModelIndex&) const { return 18; }

// Upper jaw: columns 2 to 9 give 18 down to 11, columns 10 to 17 give 21 to 28. Lower jaw: 48 down
// to 41, then 31 to 38. The caption columns give -1.
int MovementAmountModel::ToothOfColumn(int column) const {
  // The patient's right side on the left in both jaws.
  if (column >= 2 && column <= 9) return (m_isUpper ? 10 : 40) + 10 - column;
  if (column >= 10 && column <= 17) return (m_isUpper ? 20 : 30) + column - 9;
  return -1;
}

QVariant MovementAmountModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      if (column == 0) return KindText(row);
      if (column == 1) return DirectionText(row);
      // The ten trailing spaces widen the tooth columns when the view sizes them to their
      // contents.
      if (row == 0) return QString::number(ToothOfColumn(column)) + QString(10, ' ');
      return GetMoveText(ToothOfColumn(column), row);
    case Qt::FontRole:
      return m_font;
    case Qt::BackgroundRole:
      // Column 0 stands for no highlight, and the lower bound keeps the caption columns plain.
      return column == m_highlightColumn && column >= 2 ? m_highlightColor : m_backgroundColor;
    case Qt::ForegroundRole:
      return m_textColor;
    default:
      return QVariant();
  }
}

void MovementAmountModel::LoadArch(bool isUpper) {
  beginResetModel();
  m_isUpper = isUpper;
  m_infos.clear();
  // Tried again here in case the block was not found at construction; without it the records stay
  // empty and the tooth cells show "--".
  if (!m_moveToothFB)
    m_moveToothFB = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
  if (m_moveToothFB) m_moveToothFB->SendTeethMoveInfo(isUpper ? kUpperArch : kLowerArch, m_infos);
  endResetModel();
}

QString MovementAmountModel::GetMoveText(int fdi, int row) const {
  for (const SingleToothMoveInfo& info : m_infos) {
    if (info.toothNumber != fdi) continue;
    // The order must match the captions of rows 1 to 6.
    const std::string* texts[] = {&info.mesioDistal, &info.labialLingual, &info.extrusionIntrusion,
                                  &info.rotation,    &info.torque,        &info.tip};
    return row >= 1 && row <= 6 ? QString::fromStdString(*texts[row - 1]) : QString();
  }
  return "--";
}

// Tooth 16 goes to column 4 and tooth 26 to column 15. The loaded jaw is not checked, and 46 also
// goes to column 4, so the caller has to pass -1 for a tooth of the other jaw; that leaves the
// column at 0.
void MovementAmountModel::SetHighlightTooth(int fdi) {
  const int quadrant = fdi / 10;
  const int place = fdi % 10;
  int column = 0;
  if (place >= 1 && place <= 8) {
    if (quadrant == 1 || quadrant == 4) column = 10 - place;
    if (quadrant == 2 || quadrant == 3) column = 9 + place;
  }
  m_highlightColumn = column;
  // Covers the whole table, so the formerly marked column is repainted too.
  emit dataChanged(index(0, 0), index(6, 17), {Qt::BackgroundRole});
}
