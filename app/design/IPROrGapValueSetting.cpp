/*
 * Builds a table of number fields, one per contact between neighbouring teeth, and converts
 * between the texts on screen and a map from contact key to value. The constructor fills m_fields,
 * indexed by key, and the other methods walk that array and skip its empty slots.
 * SetIPROrGapValues and GetIPROrGapValues both flip the sign, so the two must change together.
 * Complete first runs CheckFields and emits its signal only when every text can be read; the
 * values are then fetched with GetIPROrGapValues.
 */
#include "design/IPROrGapValueSetting.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The context name and the source text together form the lookup key, so changing either loses the
// translation and the source text itself is shown.
QString Tr(const char* text) { return QCoreApplication::translate("IPROrGapValueSettingClass", text); }

struct Contact {
  int key;
  const char* field;
};

// Left to right as they stand on screen.
const Contact kUpper[] = {{1, "txt_18_17"},  {2, "txt_17_16"},  {3, "txt_16_15"},  {4, "txt_15_14"},
                          {5, "txt_14_13"},  {6, "txt_13_12"},  {7, "txt_12_11"},  {8, "txt_11_21"},
                          {9, "txt_21_22"},  {10, "txt_22_23"}, {11, "txt_23_24"}, {12, "txt_24_25"},
                          {13, "txt_25_26"}, {14, "txt_26_27"}, {15, "txt_27_28"}};
// Lower keys fall from left to right, so the numbering runs round the mouth: 1 to 15 above from
// 18-17 to 27-28, then 17 to 31 below from 37-38 back to 48-47. Key 16 has no field, and
// SetArchEnabled relies on upper keys ending at 15.
const Contact kLower[] = {{31, "txt_48_47"}, {30, "txt_47_46"}, {29, "txt_46_45"}, {28, "txt_45_44"},
                          {27, "txt_44_43"}, {26, "txt_43_42"}, {25, "txt_42_41"}, {24, "txt_41_31"},
                          {23, "txt_31_32"}, {22, "txt_32_33"}, {21, "txt_33_34"}, {20, "txt_34_35"},
                          {19, "txt_35_36"}, {18, "txt_36_37"}, {17, "txt_37_38"}};

const char* const kUpperTeeth[] = {"18", "17", "16", "15", "14", "13", "12", "11",
                                   "21", "22", "23", "24", "25", "26", "27", "28"};
const char* const kLowerTeeth[] = {"48", "47", "46", "45", "44", "43", "42", "41",
                                   "31", "32", "33", "34", "35", "36", "37", "38"};

// Tooth labels are 48 px with a 1-px line between them; fields with 2-px gaps
// keep the same pitch.
constexpr int kLabelWidth = 48;
// 47 px plus the 2-px gap gives the label pitch of 49. The label row is 16 * 48 + 15 = 783 px wide
// and the field row 15 * 47 + 14 * 2 = 733, so centring starts the fields 25 px further in; the
// first field's middle is at 25 + 23.5 = 48.5, on the line between the first two labels.
constexpr int kFieldWidth = kLabelWidth + 1 - 2;

// A point as the decimal separator whatever the locale; false for anything else.
bool ParseValue(const QString& text, double& value) {
  bool ok = false;
  value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value);
}

// The frame has no parent yet; the layout it is added to takes it over. The array reference makes
// the compiler refuse a list that does not hold 16 teeth.
QFrame* ToothLabels(const char* name, const char* const (&teeth)[16]) {
  auto* frame = new QFrame;
  frame->setObjectName(name);
  auto* row = new QHBoxLayout(frame);
  row->setSpacing(0);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  for (int i = 0; i < 16; ++i) {
    if (i > 0) {
      auto* line = new QFrame;
      line->setFixedSize(1, 12);
      line->setStyleSheet("background-color:rgba(255, 255, 255, 0.17);");
      row->addWidget(line);
    }
    auto* label = new QLabel(teeth[i]);
    label->setObjectName(QString("lab_%1").arg(teeth[i]));
    label->setFixedSize(kLabelWidth, 24);
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(label);
  }
  row->addStretch();
  return frame;
}

}  // namespace

IPROrGapValueSetting::IPROrGapValueSetting(QWidget* parent) : QWidget(parent) {
  setObjectName("IPROrGapValueSettingClass");
  resize(798, 214);
  setMinimumWidth(792);
  setFixedHeight(214);
  setStyleSheet(
      "QWidget#IPROrGapValueSettingClass{border:1px solid #303547;border-radius:10px;background-color:#2A3843;}"
      "QLabel{color:#FFFFFF;font-size:13px;}"
      "QLabel#labTitle{font-size:15px;font-weight:500;}"
      "QLabel#labIntro{color:rgba(255, 255, 255, 0.67);}"
      "QLineEdit{min-height:30px;border:1px solid #FFFFFF;border-radius:4px;background-color:rgba(0, 0, 0, 0.07);"
      "color:#FFFFFF;font-size:13px;}"
      "QLineEdit:disabled{color:rgba(255, 255, 255, 0.37);border-color:rgba(255, 255, 255, 0.37);}"
      "QLineEdit[invalid=\"true\"]{border:2px solid #E05A5A;}"
      "QPushButton#btnComplete{background-color:#4186AA;border:none;border-radius:4px;color:#FFFFFF;"
      "font-size:13px;min-height:30px;min-width:72px;}");
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(6);
  layout->setContentsMargins(0, 12, 0, 12);

  auto* titleFrame = new QFrame;
  titleFrame->setObjectName("titleFrame");
  auto* title = new QHBoxLayout(titleFrame);
  title->setContentsMargins(25, 0, 25, 0);
  auto* labTitle = new QLabel(Tr("碰撞/间隙"));
  labTitle->setObjectName("labTitle");
  auto* labIntro = new QLabel(Tr("请输入邻面碰撞(+)/间隙(-)值"));
  labIntro->setObjectName("labIntro");
  auto* cancel = new QPushButton(Tr("取消"));
  cancel->setObjectName("btnCancel");
  auto* complete = new QPushButton(Tr("完成"));
  complete->setObjectName("btnComplete");
  title->addWidget(labTitle);
  title->addSpacing(12);
  title->addWidget(labIntro);
  title->addStretch();
  title->addWidget(cancel);
  title->addWidget(complete);
  layout->addWidget(titleFrame);

  auto fieldRow = [this](const char* name, const Contact(&contacts)[15]) {
    auto* frame = new QFrame;
    frame->setObjectName(name);
    auto* row = new QHBoxLayout(frame);
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    // Both rows are centred and a field takes a label's pitch (48 + 1 px), so
    // each field sits over the line between its two teeth.
    row->addStretch();
    for (const Contact& contact : contacts) {
      auto* edit = new QLineEdit;
      edit->setObjectName(contact.field);
      edit->setFixedWidth(kFieldWidth);
      edit->setAlignment(Qt::AlignCenter);
      // A new keystroke clears the mark of a refused value.
      connect(edit, &QLineEdit::textEdited, edit, [edit] {
        // A style sheet rule that selects on a property is not evaluated again when the property
        // changes, so the field must be unpolished and polished for the red border to go.
        edit->setProperty("invalid", false);
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
      });
      m_fields[contact.key] = edit;
      row->addWidget(edit);
    }
    row->addStretch();
    return frame;
  };
  layout->addWidget(fieldRow("frame_4", kUpper));
  layout->addWidget(ToothLabels("lineFrameUpper", kUpperTeeth));
  auto* middle = new QFrame;
  middle->setObjectName("middleLine");
  middle->setFixedHeight(1);
  middle->setStyleSheet("border-top:1px dashed rgba(255, 255, 255, 0.37);");
  layout->addWidget(middle);
  layout->addWidget(ToothLabels("lineFrameLower", kLowerTeeth));
  layout->addWidget(fieldRow("frame_5", kLower));

  setAttribute(Qt::WA_StyledBackground);
  adjustSize();
  cancel->hide();
  connect(cancel, &QPushButton::clicked, this, [this] {
    // Cancel hides the panel before it emits, while Complete only emits and leaves the panel as it
    // is.
    hide();
    emit triggerOnCancelSetting(IPR_VALUE_WIDGET);
  });
  connect(complete, &QPushButton::clicked, this, [this] {
    // A value that cannot be read is kept on screen rather than dropped.
    if (CheckFields()) emit triggerOnCompleteSetting(IPR_VALUE_WIDGET);
  });
}

QLineEdit* IPROrGapValueSetting::Field(int key) const { return key >= 0 && key < kSlots ? m_fields[key] : nullptr; }

void IPROrGapValueSetting::SetIPROrGapValues(const std::map<int, double>& values) {
  // Texts are collected first so that a key missing from the map blanks its field instead of
  // leaving an old number there. Amounts that would round to 0.0 stay blank too: 0.04 gives no
  // text, while -0.3 is shown as 0.3. setText does not emit textEdited, so the invalid mark is
  // cleared by hand below.
  QString texts[kSlots];
  for (const auto& [key, value] : values)
    if (key >= 0 && key < kSlots && std::abs(value) > 0.04999) texts[key] = QString::number(-value, 'f', 1);
  for (int key = 0; key < kSlots; ++key)
    if (QLineEdit* edit = m_fields[key]) {
      edit->setText(texts[key]);
      edit->setProperty("invalid", false);
      edit->style()->unpolish(edit);
      edit->style()->polish(edit);
    }
}

void IPROrGapValueSetting::GetIPROrGapValues(std::map<int, double>& values) {
  // The map is not cleared: a field that is blank, unreadable or zero leaves the caller's entry
  // for that key untouched, so pass an empty map to get just what is on screen. A typed 0.3 is
  // stored as -0.3.
  for (int key = 0; key < kSlots; ++key) {
    double value = 0.0;
    if (!m_fields[key] || !ParseValue(m_fields[key]->text(), value)) continue;
    if (std::abs(value) > 0.0001) values[key] = -value;
  }
}

void IPROrGapValueSetting::SetArchEnabled(ArchType type) {
  const bool upper = type == kUpperArch || type == kBothArch;
  const bool lower = type == kLowerArch || type == kBothArch;
  // Disabling stops editing only; the texts stay and are still read and checked.
  for (int key = 0; key < kSlots; ++key)
    if (m_fields[key]) m_fields[key]->setEnabled(key <= 15 ? upper : lower);
}

bool IPROrGapValueSetting::CheckFields() {
  bool all = true;
  // The loop does not stop at the first bad field, so one press of Complete marks them all. Blank
  // text counts as valid and means no value.
  for (QLineEdit* edit : m_fields) {
    if (!edit) continue;
    double value = 0.0;
    const bool bad = !edit->text().trimmed().isEmpty() && !ParseValue(edit->text(), value);
    edit->setProperty("invalid", bad);
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
    all = all && !bad;
  }
  return all;
}
