/*
 * Provides two filter panels that turn ticked boxes into a list of status numbers and emit it
 * after each change. Ticking a box appends its numbers to the kept list, while unticking clears
 * the list and rebuilds it from the boxes still ticked. In the case status panel the numbers
 * depend on the side set by SetMode and on the session's role. SetCheckedStatuses goes the other
 * way, from numbers to boxes, and runs through the same change handlers.
 */
#include "cases/CaseStateFilterWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "IniSetting.h"
#include "SessionStore.h"
#include "widgets/StyledControls.h"

namespace {

bool English() {
  const int language = IniSetting::GetLanguage();
  return language != -1 && language != 0;
}

struct BoxText {
  const char* name;
  const char* english;
  const char* chinese;
};

// The order is fixed: box numbers elsewhere are positions in this table plus one, so checkBoxDraft
// is box 1 and checkBoxComplete box 12. Moving a row would give a box the numbers of another.
const BoxText kBoxes[12] = {
    {"checkBoxDraft", "pending upload", "待上传"},
    {"checkBoxUnReceive", "pending receipt", "待接收"},
    {"checkBoxUndesign", "waiting for design", "待设计"},
    {"checkBoxReJect_case", "re-design", "二次设计"},
    {"checkBoxProducing_again_case", "follow-up produce", "后续生产"},
    {"checkBoxIndesign", "in design", "方案设计中"},
    {"checkBoxAdjust", "pending verification", "待审核中"},
    {"checkBoxTreatment", "in treatment", "治疗中"},
    {"Producing_plan", "produce scheduled", "计划生产中"},
    {"checkBoxProducing", "in produce", "生产中"},
    {"checkBoxreset_case", "reseted case", "已重启"},
    {"checkBoxComplete", "completed", "已完成"},
};

// The panel form both filters share; returns the box container.
QWidget* BuildForm(QWidget* panel, const QString& title, QLabel** titleLabel) {
  // Both panels take this object name, which the style sheet selects by; renaming one means
  // changing the selector too.
  panel->setObjectName("CaseStateFilterWidgetClass");
  panel->setWindowTitle("CaseStateFilterWidget");
  panel->resize(202, 300);
  panel->setMaximumSize(202, 300);
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(
      "QWidget#CaseStateFilterWidgetClass{\n\tbackground-color: rgb(255, 255, 255);\n\tmin-width:202px;\n"
      "\tmax-width:202px;\n\tmin-height:148px;\n\tmax-height:300px;\n\tborder-radius:8px;\n}");
  auto* layout = new QVBoxLayout(panel);
  layout->setObjectName("verticalLayout");
  layout->setSpacing(0);
  layout->setContentsMargins(12, 12, 12, 12);
  auto* label = new QLabel(title, panel);
  label->setObjectName("txtTitle");
  label->setMaximumHeight(13);
  label->setStyleSheet("QLabel#txtTitle{\n\tfont-size:13px;\n\tcolor:#000000;\n}");
  layout->addWidget(label);
  layout->addSpacing(20);
  auto* main = new QWidget(panel);
  main->setObjectName("filterMain");
  layout->addWidget(main);
  auto* boxes = new QVBoxLayout(main);
  boxes->setContentsMargins(5, 0, 0, 15);
  boxes->setSpacing(16);
  *titleLabel = label;
  // The caller adds its boxes to this container's layout, so they line up below the title.
  return main;
}

}  // namespace

CaseStateFilterWidget::CaseStateFilterWidget(QWidget* parent) : QWidget(parent) {
  const bool english = English();
  m_filterMain = BuildForm(this, english ? "case status" : QString::fromUtf8("病例状态"), &m_title);
  for (const BoxText& text : kBoxes) {
    auto* box = new MolvraFilterCheckBox(m_filterMain);
    box->setObjectName(text.name);
    box->setText(english ? QString(text.english) : QString::fromUtf8(text.chinese));
    m_filterMain->layout()->addWidget(box);
    // Connected to stateChanged, not clicked, so changes made in code also reach the filter.
    connect(box, &QCheckBox::stateChanged, this, &CaseStateFilterWidget::onFilterChange);
    m_boxes << box;
  }
  resize(sizeHint());
  // Overrides the size hint just applied; the panel is 202 x 280 whatever the captions need.
  setFixedSize(202, 280);
}

// Tells whether a box counts on the current side. Until SetMode has been called every box does;
// afterwards boxes 1 and 2 belong to one side and box 3 to the design side.
bool CaseStateFilterWidget::Visible(int box) const {
  if (!m_modeSet) return true;
  if (box == 1 || box == 2) return !m_designSide;
  if (box == 3) return m_designSide;
  return true;
}

// Status numbers behind a box, counted from 1. An unknown box gives an empty list, so adding it
// changes nothing.
QList<int> CaseStateFilterWidget::NumbersOf(int box) const {
  const SessionStore& session = SessionStore::GetInstance();
  switch (box) {
    case 1:
      return {0, 4, 6, 8};
    case 2:
      return {10, 12};
    case 3:
      return {0, 4, 6, 8, 10, 11};
    case 4:
      return {28};
    case 5:
      return {51};
    case 6:
      // On the design side role 2 is tested before role 1, so it decides when a session holds
      // both. The two roles swap 24 and 27 between boxes 6 and 7: role 2 finds 27 here and 24 in
      // box 7, role 1 the reverse.
      if (!m_designSide) return {15, 18, 24, 25, 28};
      if (session.IsRoleId(2)) return {15, 18, 25, 27, 28};
      if (session.IsRoleId(1)) return {15, 18, 25, 24, 28};
      return {15, 18, 25, 28};
    case 7:
      if (!m_designSide) return {27};
      if (session.IsRoleId(2)) return {24};
      if (session.IsRoleId(1)) return {27};
      // Design side with neither role: box 7 takes both 24 and 27, and box 6 has neither.
      return {27, 24, 32};
    case 8:
      return {40, 42, 44, 46};
    case 9:
      return {35};
    case 10:
      return {20, 21, 30, 32, 33, 35, 37};
    case 11:
      return {46};
    case 12:
      return {50};
    default:
      return {};
  }
}

void CaseStateFilterWidget::SetMode(bool designSide) {
  m_modeSet = true;
  m_designSide = designSide;
  // Shows the same boxes that Visible counts for the side; the two rules must be changed together.
  // A hidden box keeps its tick, and Visible keeps its numbers out.
  m_boxes[0]->setVisible(!designSide);
  m_boxes[1]->setVisible(!designSide);
  m_boxes[2]->setVisible(designSide);
}

void CaseStateFilterWidget::onFilterChange(int status) {
  // Relies on the signal's sender, so call it only through a box's signal. A direct call finds no
  // box, gives 0 and adds no numbers of its own.
  const int sender = m_boxes.indexOf(qobject_cast<QCheckBox*>(QObject::sender())) + 1;
  if (status == Qt::Checked) {
    // Box 5's own 51 comes from the rule after it, so it is not added twice.
    if (sender != 5 && Visible(sender)) m_statusList << NumbersOf(sender);
    if (m_boxes[4]->isChecked()) m_statusList << 51;
  } else {
    // Numbers can belong to several boxes, so removing one box's numbers could take away
    // another's. Rebuilding avoids that: with boxes 2 and 9 ticked the list is 10, 12, 35, and
    // unticking box 2 leaves 35.
    m_statusList.clear();
    // The rebuilt list follows this order and not the order of ticking.
    const QList<int> order = m_designSide && m_modeSet ? QList<int>{3, 6, 7} : QList<int>{1, 2, 6, 7};
    for (int box : order + QList<int>{8, 10, 9, 5, 12, 11, 4})
      if (m_boxes[box - 1]->isChecked() && Visible(box)) m_statusList << NumbersOf(box);
  }
  // Sent even when the list is empty, which is the state with no box ticked.
  emit triggerOnFilter(m_statusList);
}

void CaseStateFilterWidget::SetCheckedStatuses(QList<int> statuses) {
  // Clears the old choice first. Each box that really changes state runs onFilterChange, so
  // listeners may receive several intermediate lists before the final one.
  for (QCheckBox* box : m_boxes) box->setChecked(false);
  // Box 3 comes back from 11, a number only it adds, so a design-side filter
  // made with it is restored as chosen.
  const int verifyNumber = SessionStore::GetInstance().IsRoleId(2) ? 24 : 27;
  // Pairs of box number and the status that ticks it. The status for box 7 follows the role,
  // because 24 and 27 may come from box 6 instead.
  const QList<QPair<int, int>> recheck = {{1, 4},   {2, 10}, {3, 11}, {7, verifyNumber}, {8, 40},  {6, 18},
                                          {10, 30}, {9, 35}, {5, 51}, {12, 50},          {11, 46}, {4, 28}};
  for (const auto& pair : recheck)
    if (statuses.contains(pair.second)) m_boxes[pair.first - 1]->setChecked(true);
}

// Offers only two boxes, whose numbers 52 and 53 are independent of side and role.
CaseStateFilterWidgetFordesignSlect::CaseStateFilterWidgetFordesignSlect(QWidget* parent) : QWidget(parent) {
  const bool english = English();
  QLabel* title = nullptr;
  QWidget* main = BuildForm(this, english ? "designer" : QString::fromUtf8("设计人"), &title);
  m_designCenter = new MolvraFilterCheckBox(main);
  m_designCenter->setObjectName("checkDesignCenter");
  m_designCenter->setText(english ? QString("design center") : QString::fromUtf8("设计中心"));
  m_diy = new MolvraFilterCheckBox(main);
  m_diy->setObjectName("checkBoxDIY");
  m_diy->setText(english ? QString("DIY") : QString::fromUtf8("自主设计"));
  for (QCheckBox* box : {m_designCenter, m_diy}) {
    main->layout()->addWidget(box);
    connect(box, &QCheckBox::stateChanged, this, &CaseStateFilterWidgetFordesignSlect::onFilterChange);
  }
  resize(sizeHint());
  setFixedSize(202, 280);
}

void CaseStateFilterWidgetFordesignSlect::onFilterChange(int status) {
  QObject* sender = QObject::sender();
  if (status == Qt::Checked) {
    // Appends in the order of ticking: DIY first and then design center gives 53, 52.
    if (sender == m_designCenter) m_list << 52;
    if (sender == m_diy) m_list << 53;
  } else {
    // After an untick the order is fixed again, with 52 before 53.
    m_list.clear();
    if (m_designCenter->isChecked()) m_list << 52;
    if (m_diy->isChecked()) m_list << 53;
  }
  emit triggerOnFilter(m_list);
}

// Emits once for each real change. With both boxes ticked, a call with 53 sends 53, then an empty
// list, then 53 again.
void CaseStateFilterWidgetFordesignSlect::SetCheckedStatuses(QList<int> statuses) {
  m_designCenter->setChecked(false);
  m_diy->setChecked(false);
  if (statuses.contains(52)) m_designCenter->setChecked(true);
  if (statuses.contains(53)) m_diy->setChecked(true);
}
