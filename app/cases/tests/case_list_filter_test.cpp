// The status and designer filter panels and the submit-date cell.
#include <QCheckBox>
#include <QSignalSpy>

#include "cases/CaseStateFilterWidget.h"
#include "cases/PatientListViewHeader.h"
#include "cases/tests/CaseListFixture.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// Checks (or unchecks) the named boxes in turn; the lists emitted, in order.
template <typename Panel>
QList<QList<int>> Toggle(Panel& panel, const QList<QPair<const char*, bool>>& steps) {
  // The spy is attached before the first step, so a signal from any step is recorded. setChecked()
  // on a box already in the wanted state changes nothing, so each step should really flip its box.
  QSignalSpy spy(&panel, &Panel::triggerOnFilter);
  // The name has to be the objectName of a box in the panel, because the result of findChild() is
  // used without a null check.
  for (const auto& step : steps) panel.template findChild<QCheckBox*>(step.first)->setChecked(step.second);
  QList<QList<int>> lists;
  for (const auto& args : spy) lists << args[0].value<QList<int>>();
  return lists;
}

// The names come in findChildren() order, not alphabetical, so expected lists must follow the
// order of the boxes in the panel. Hidden boxes count as well, because only isChecked() is asked.
QStringList Checked(QWidget& panel) {
  QStringList names;
  for (QCheckBox* box : panel.findChildren<QCheckBox*>())
    if (box->isChecked()) names << box->objectName();
  return names;
}

}  // namespace

TEST_F(CaseListTest, FilterPanelsEmitTheirNumbers) {
  using Lists = QList<QList<int>>;
  {
    CaseStateFilterWidget panel;
    panel.SetMode(false);
    // Each step emits the whole current list, not the change: Draft gives 0, 4, 6, 8, UnReceive
    // adds 10, 12, and clearing Draft leaves 10, 12.
    EXPECT_EQ(Toggle(panel, {{"checkBoxDraft", true}, {"checkBoxUnReceive", true}, {"checkBoxDraft", false}}),
              (Lists{{0, 4, 6, 8}, {0, 4, 6, 8, 10, 12}, {10, 12}}));
  }
  {
    CaseStateFilterWidget panel;
    panel.SetMode(false);
    // Duplicates are kept: with both boxes checked 51 appears twice, so the list must not be
    // compared as a set.
    EXPECT_EQ(Toggle(panel, {{"checkBoxProducing_again_case", true}, {"checkBoxComplete", true}}),
              (Lists{{51}, {51, 50, 51}}));
  }
  for (int role : {2, 1, 3}) {
    // The role is set before the panel is built, and each role gets a new panel.
    SetRole(role);
    CaseStateFilterWidget panel;
    panel.SetMode(true);
    // The same box stands for different numbers by role: 24 for role 2, 27 for role 1, and 27, 24,
    // 32 for role 3.
    const Lists expected = role == 2 ? Lists{{24}} : role == 1 ? Lists{{27}} : Lists{{27, 24, 32}};
    EXPECT_EQ(Toggle(panel, {{"checkBoxAdjust", true}}), expected) << role;
    // The panel still has checkBoxAdjust checked from the step before, so only the last number,
    // 46, belongs to this box.
    EXPECT_EQ(Toggle(panel, {{"checkBoxreset_case", true}}).last().last(), 46);
    // Hidden in design mode: adds nothing.
    EXPECT_EQ(Toggle(panel, {{"checkBoxDraft", true}}).last(), expected.last() + QList<int>{46});
  }
  CaseStateFilterWidgetFordesignSlect designer;
  EXPECT_EQ(Toggle(designer, {{"checkDesignCenter", true}, {"checkBoxDIY", true}, {"checkDesignCenter", false}}),
            (Lists{{52}, {52, 53}, {53}}));
}

TEST_F(CaseListTest, FilterPanelsRecheckFromStoredNumbers) {
  struct Case {
    int role;
    bool designSide;
    QList<int> stored;
    QStringList checked;
  };
  // The first two rows differ only in role: 27 rechecks checkBoxAdjust for role 3 but nothing for
  // role 2. In the fourth row 32 does not bring that box back, although role 3 emits 32 for it in
  // design mode, so not every emitted number rechecks its box.
  const Case cases[] = {
      {2, false, {27}, {}},
      {3, false, {27}, {"checkBoxAdjust"}},
      {3, false, {40, 42, 44, 46}, {"checkBoxTreatment", "checkBoxreset_case"}},
      {3, false, {20, 21, 30, 32, 33, 35, 37}, {"Producing_plan", "checkBoxProducing"}},
      // Box 3's own numbers bring it back (and the two boxes the mode hides).
      {3, true, {0, 4, 6, 8, 10, 11}, {"checkBoxDraft", "checkBoxUnReceive", "checkBoxUndesign"}},
  };
  for (const Case& c : cases) {
    SetRole(c.role);
    CaseStateFilterWidget panel;
    panel.SetMode(c.designSide);
    panel.SetCheckedStatuses(c.stored);
    QStringList checked = Checked(panel);
    EXPECT_EQ(checked, c.checked) << c.stored.size();
  }
  SetRole(3);
  CaseStateFilterWidget panel;
  panel.SetMode(true);
  panel.findChild<QCheckBox*>("checkBoxUndesign")->setChecked(true);
  // A round trip: what one panel reports, a second panel with the same role and mode must take in
  // and report again unchanged.
  const QList<int> chosen = panel.GetStatusList();
  CaseStateFilterWidget restored;
  restored.SetMode(true);
  restored.SetCheckedStatuses(chosen);
  EXPECT_EQ(restored.GetStatusList(), chosen);

  CaseStateFilterWidgetFordesignSlect designer;
  designer.SetCheckedStatuses({53});
  EXPECT_EQ(Checked(designer), QStringList{"checkBoxDIY"});
}

TEST_F(CaseListTest, SubmitDateCellCyclesTheSortOrder) {
  ViewHeaderSubmitTime cell("submit date");
  cell.resize(140, 48);
  // The three handlers append to one list, so the order between the different signals is checked
  // too, which a spy per signal would not show.
  QStringList order;
  QObject::connect(&cell, &ViewHeaderSubmitTime::AscendSubmitTimeOrder, [&] { order << "asc"; });
  QObject::connect(&cell, &ViewHeaderSubmitTime::DescendSubmitTimeOrder, [&] { order << "desc"; });
  QObject::connect(&cell, &ViewHeaderSubmitTime::NormalSubmitTimeOrder, [&] { order << "normal"; });
  for (int i = 0; i < 3; ++i) {
    SendMouse(&cell, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
    // No button is held any more once the release arrives, hence Qt::NoButton as the button state.
    SendMouse(&cell, QEvent::MouseButtonRelease, QPoint(20, 20), Qt::LeftButton, Qt::NoButton);
  }
  EXPECT_EQ(order, (QStringList{"asc", "desc", "normal"}));
  EXPECT_EQ(cell.SortState(), 0);
}

// A long text stops before the cell's picture instead of running under it:
// the picture's column looks the same with the text as without it.
TEST_F(CaseListTest, HeaderTextLeavesThePictureFree) {
  struct Row {
    const char* text;
    int pictureRoom;
  };
  // Of the 100 pixels of width, the first cell keeps columns 64 to 99 for its picture and the
  // second 73 to 99. The number also picks the cell class in grab below.
  for (const Row& row : {Row{"design center", 36}, Row{"submit date", 27}}) {
    SCOPED_TRACE(row.text);
    // Each call builds a new cell, so the two images compared differ only in the text given to the
    // constructor.
    auto grab = [&](const QString& text) {
      std::unique_ptr<PatientListViewHeader> cell;
      if (row.pictureRoom == 36)
        cell = std::make_unique<ViewHeaderCaseState>(text);
      else
        cell = std::make_unique<ViewHeaderSubmitTime>(text);
      cell->resize(100, 48);
      return cell->grab().toImage();
    };
    const QImage withText = grab(row.text);
    const QImage without = grab("");
    // The text is there at all...
    EXPECT_NE(withText.copy(0, 0, 100 - row.pictureRoom, 48), without.copy(0, 0, 100 - row.pictureRoom, 48));
    // ...and leaves the picture's column alone.
    EXPECT_EQ(withText.copy(100 - row.pictureRoom, 0, row.pictureRoom, 48),
              without.copy(100 - row.pictureRoom, 0, row.pictureRoom, 48));
  }
}
