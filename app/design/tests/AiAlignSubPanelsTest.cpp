// The overbite/overjet panel and the contact value table of AI alignment:
// what they show from the alignment-parameter block and what they hand back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <string>
#include <vector>

#include "IniSetting.h"
#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "design/AiDentalArchAdjustWidget.h"
#include "design/AiDentalArchSettingWidget.h"
#include "design/CoveringPositionWidget.h"
#include "design/IPROrGapValueSetting.h"
#include "tests/support/TestOutput.h"
#include "widgets/StyledControls.h"

namespace {

// Builds the AI-alignment sub-panels as real widgets, feeds them through setters or through
// messages sent by the shared FB_ALIGN_PARAMETER block, and reads the results from child widgets
// found by object name. Message payloads are arrays of two doubles; a null payload or a foreign
// message must leave the shown text alone. Button clicks are judged by the signal they emit and by
// whether the panel is still visible. A panel must exist before the block notifies, and tests that
// change the global language save it first and put it back at the end.
AbstractFunctionBlock* ParameterBlock() {
  return FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ALIGN_PARAMETER);
}

// The lookup result is dereferenced unchecked, so `name` must be the object name of a QLineEdit
// inside the panel.
QString Text(QWidget& panel, const char* name) { return panel.findChild<QLineEdit*>(name)->text(); }

TEST(CoveringPositionPanelTest, ShowsOverjetFirstAndFollowsOnlyItsMessage) {
  CoveringPositionWidget panel;
  // The first argument lands in txtCoverage and the second in txtOverbite, both with two decimals
  // and the sign kept: 2.5 reads "2.50".
  panel.SetOverbiteOverjet(2.5, -1.0);
  EXPECT_EQ(Text(panel, "txtCoverage"), "2.50");
  EXPECT_EQ(Text(panel, "txtOverbite"), "-1.00");
  // A missing incisor pair leaves the block's values at 0.
  panel.SetOverbiteOverjet(0.0, 0.0);
  // Zero is printed as a number, not left blank, and it replaces the earlier 2.50.
  EXPECT_EQ(Text(panel, "txtCoverage"), "0.00");
  EXPECT_EQ(Text(panel, "txtOverbite"), "0.00");

  AbstractFunctionBlock* block = ParameterBlock();
  ASSERT_TRUE(block);
  // Same order as the setter: overjet first, overbite second. The test never connects the panel to
  // the block, so the panel must have subscribed by itself.
  double moved[2] = {1.25, 0.5};
  block->NotifyObserver(SC_OVERBITE_OVERJET, moved);
  EXPECT_EQ(Text(panel, "txtCoverage"), "1.25");
  EXPECT_EQ(Text(panel, "txtOverbite"), "0.50");
  // 9.0 appears nowhere else here, so a panel that ignored the message id would show "9.00". The
  // null payload must be skipped rather than read.
  double other[2] = {9.0, 9.0};
  block->NotifyObserver(SC_OVERBITE_OVERJET, nullptr);
  block->NotifyObserver(SC_MIDLINE_MOVE_DISTANCE, other);
  EXPECT_EQ(Text(panel, "txtCoverage"), "1.25");
  EXPECT_EQ(Text(panel, "txtOverbite"), "0.50");

  for (const char* name : {"txtCoverage", "txtOverbite"}) {
    QLineEdit* field = panel.findChild<QLineEdit*>(name);
    EXPECT_TRUE(field->isReadOnly()) << name;
    // Real key events are sent because setText would bypass the read-only flag. A 7 that got
    // through would alter the text compared after the loop.
    QTest::keyClicks(field, "7");
  }
  EXPECT_EQ(Text(panel, "txtCoverage"), "1.25");
  // A child of a hidden window reports isVisible() as false anyway, so the panel has to be shown
  // before the check on btnCancel means something.
  panel.show();
  EXPECT_FALSE(panel.findChild<QPushButton*>("btnCancel")->isVisible());
  std::vector<AI_ALIGN_SUB_WIDGET> complete;
  QObject::connect(&panel, &CoveringPositionWidget::triggerOnCompleteSetting,
                   [&](AI_ALIGN_SUB_WIDGET w) { complete.push_back(w); });
  panel.findChild<QPushButton*>("btnComplete")->click();
  EXPECT_EQ(complete, std::vector<AI_ALIGN_SUB_WIDGET>{SET_POSITION_WIDGET});
  // Completing only emits the signal here, unlike the arch parameter panel, whose buttons hide it
  // before they signal.
  EXPECT_TRUE(panel.isVisible()) << "the host hides it";
}

class ContactTableTest : public ::testing::Test {
 protected:
  // Clicks btnComplete and returns the table's values, or an empty map if the panel refused. An
  // empty map is therefore ambiguous, and callers look at `completed` to tell a refusal from a
  // table without values.
  std::map<int, double> Complete() {
    std::vector<AI_ALIGN_SUB_WIDGET> sent;
    QMetaObject::Connection c = QObject::connect(&panel, &IPROrGapValueSetting::triggerOnCompleteSetting,
                                                 [&](AI_ALIGN_SUB_WIDGET w) { sent.push_back(w); });
    panel.findChild<QPushButton*>("btnComplete")->click();
    // The lambda holds a reference to the local `sent`, and the panel outlives this call, so the
    // connection must go before the function returns.
    QObject::disconnect(c);
    // True only for exactly one signal carrying IPR_VALUE_WIDGET; no signal, two signals or
    // another value all count as not completed.
    completed = sent == std::vector<AI_ALIGN_SUB_WIDGET>{IPR_VALUE_WIDGET};
    std::map<int, double> out;
    if (completed) panel.GetIPROrGapValues(out);
    return out;
  }
  IPROrGapValueSetting panel;
  // Result of the latest Complete() call, overwritten by each one.
  bool completed = false;
};

TEST_F(ContactTableTest, ShownWithTheOppositeSignAndReadBack) {
  // One round trip: the map put in, the field that should show it, its text, and the map read
  // back. For key 8, -0.24 is negated and cut to one decimal, "0.2", and reading negates again to
  // -0.2, so the second decimal is lost. 0.04 would round to zero, so its field stays empty and no
  // entry comes back.
  struct Row {
    std::map<int, double> in;
    const char* field;  // nullptr: no field shows anything
    const char* shown;
    std::map<int, double> out;
  };
  const Row rows[] = {
      {{{8, -0.24}}, "txt_11_21", "0.2", {{8, -0.2}}},     {{{25, 0.5}}, "txt_42_41", "-0.5", {{25, 0.5}}},
      {{{17, -1.26}}, "txt_37_38", "1.3", {{17, -1.3}}},   {{{31, 0.04}}, nullptr, "", {}},
      {{{0, 1.0}, {16, 1.0}, {35, 1.0}}, nullptr, "", {}},
  };
  // The same panel serves all rows, so setting a new map must also empty the fields filled by the
  // previous row.
  for (const Row& row : rows) {
    panel.SetIPROrGapValues(row.in);
    // The range runs past the last contact on purpose: Field() must answer nullptr for keys that
    // have no field.
    for (int key = 0; key < 40; ++key)
      if (QLineEdit* field = panel.Field(key)) {
        // With a null row.field no field is the target, so all of them must be empty.
        const bool target = row.field && field->objectName() == row.field;
        EXPECT_EQ(field->text(), target ? QString(row.shown) : QString()) << key;
      }
    EXPECT_EQ(Complete(), row.out) << (row.field ? row.field : "none");
    EXPECT_TRUE(completed);
  }
  EXPECT_EQ(panel.Field(0), nullptr);
  EXPECT_EQ(panel.Field(16), nullptr);
  EXPECT_EQ(panel.Field(32), nullptr);
}

TEST_F(ContactTableTest, TypedValuesAreStoredOrRefusedNeverDropped) {
  // Typed numbers keep their decimals, unlike set ones: "0.25" is read as -0.25, sign reversed.
  // Surrounding blanks are ignored, while "0.0001" and an empty field complete without giving an
  // entry. A decimal comma or a lone sign or point stops completion.
  struct Row {
    const char* typed;
    bool completes;
    std::map<int, double> out;
  };
  const Row rows[] = {
      {"0.25", true, {{5, -0.25}}}, {" -0.7 ", true, {{5, 0.7}}}, {"0.0001", true, {}}, {"", true, {}},
      {"1,5", false, {}},           {"abc", false, {}},           {"-", false, {}},     {".", false, {}},
  };
  for (const Row& row : rows) {
    // Empties the table so that the text of the previous row cannot take part in this one.
    panel.SetIPROrGapValues({});
    QLineEdit* field = panel.Field(5);
    field->setText(row.typed);
    const std::map<int, double> out = Complete();
    EXPECT_EQ(completed, row.completes) << row.typed;
    // The dynamic property "invalid" is the field's error mark and has to agree with the refusal
    // in both directions.
    EXPECT_EQ(field->property("invalid").toBool(), !row.completes) << row.typed;
    EXPECT_EQ(field->text(), QString(row.typed)) << "the text stays for mending";
    // After a refusal the empty map comes from Complete() itself, so comparing it would prove
    // nothing.
    if (row.completes) EXPECT_EQ(out, row.out) << row.typed;
  }
  // Mending the field lifts the mark and lets the panel complete.
  QLineEdit* field = panel.Field(5);
  // The last row left "." refused in this field, so the mark is set at this point. Typing must
  // lift it before the next click on btnComplete.
  field->clear();
  QTest::keyClicks(field, "0.3");
  EXPECT_FALSE(field->property("invalid").toBool());
  EXPECT_EQ(Complete(), (std::map<int, double>{{5, -0.3}}));
}

TEST_F(ContactTableTest, EachFieldSitsBetweenItsTwoTeeth) {
  panel.show();
  // Positions are read below, and the layout has to be applied first; showing the panel and
  // handling pending events does that.
  QApplication::processEvents();
  int checked = 0;
  for (int key = 0; key < 40; ++key) {
    QLineEdit* field = panel.Field(key);
    if (!field) continue;
    // "txt_11_21": the line between the labels of 11 and 21.
    const QStringList teeth = field->objectName().split('_');
    ASSERT_EQ(teeth.size(), 3);
    QLabel* a = panel.findChild<QLabel*>("lab_" + teeth[1]);
    QLabel* b = panel.findChild<QLabel*>("lab_" + teeth[2]);
    ASSERT_TRUE(a && b) << key;
    // Labels and field may have different parents, so all three rectangles are mapped into panel
    // coordinates before they are compared.
    QRect left = QRect(a->mapTo(&panel, QPoint()), a->size()), right = QRect(b->mapTo(&panel, QPoint()), b->size());
    // The order of the teeth in the name need not be their order on screen, and the formula needs
    // the left label first.
    if (left.x() > right.x()) std::swap(left, right);
    // The field's centre must be the middle of the gap between the labels. With a left label at
    // 100, 20 wide, and a right one at 160, the gap runs from 120 to 160; a field 30 wide must
    // start at 125, as 2 * 125 + 30 = 100 + 20 + 160.
    const QRect box(field->mapTo(&panel, QPoint()), field->size());
    // Twice the centres, to stay in whole pixels.
    EXPECT_EQ(2 * box.x() + box.width(), left.x() + left.width() + right.x()) << field->objectName().toStdString();
    ++checked;
  }
  // Keeps the test from passing when Field() returns nothing: sixteen teeth have fifteen contacts,
  // in two jaws.
  EXPECT_EQ(checked, 30);
}

TEST_F(ContactTableTest, RowsEnabledByTheJawsPresentAndStillRead) {
  struct Row {
    ArchType arch;
    bool upper;
    bool lower;
  };
  // Arch 0 enables the upper row, 1 the lower, 2 both, and the unlisted value 5 neither. The first
  // and last key of each row stand for the whole row.
  const Row rows[] = {{0, true, false}, {1, false, true}, {2, true, true}, {5, false, false}};
  for (const Row& row : rows) {
    panel.SetArchEnabled(row.arch);
    EXPECT_EQ(panel.Field(1)->isEnabled(), row.upper) << row.arch;
    EXPECT_EQ(panel.Field(15)->isEnabled(), row.upper) << row.arch;
    EXPECT_EQ(panel.Field(17)->isEnabled(), row.lower) << row.arch;
    EXPECT_EQ(panel.Field(31)->isEnabled(), row.lower) << row.arch;
  }
  // Arch 0 disables the lower row, where key 20 lies, so disabling may stop editing but must not
  // drop stored values.
  panel.SetArchEnabled(0);
  panel.SetIPROrGapValues({{20, -0.6}});
  EXPECT_EQ(Complete(), (std::map<int, double>{{20, -0.6}})) << "a disabled row is still read";
}

}  // namespace

namespace {

// Clicks the named button and returns what `signal` delivered. It is a template because the signal
// is passed as a member pointer.
template <typename Signal>
std::vector<std::pair<AI_ALIGN_SUB_WIDGET, bool>> Sent(AiDentalArchSettingWidget& panel, Signal signal,
                                                       const char* button) {
  std::vector<std::pair<AI_ALIGN_SUB_WIDGET, bool>> sent;  // value, panel visible when it came
  QMetaObject::Connection c = QObject::connect(&panel, signal, [&](AI_ALIGN_SUB_WIDGET w) {
    // Visibility is sampled inside the slot, which runs during click(). Asking after the click
    // could not tell whether the panel hid before or after it signalled.
    sent.push_back({w, panel.isVisible()});
  });
  panel.findChild<QPushButton*>(button)->click();
  QObject::disconnect(c);
  return sent;
}

QString Label(QWidget& panel, const char* name) { return panel.findChild<QLabel*>(name)->text(); }

TEST(ArchParameterPanelTest, ValuesFollowTheBlockMessages) {
  AiDentalArchSettingWidget panel;
  // Start texts of a new panel, with one decimal; values from the block come with two, which tells
  // them apart.
  EXPECT_EQ(Label(panel, "txtUpperMidLineInfo"), "0.2");
  EXPECT_EQ(Label(panel, "txtLowerMidLineInfo"), "0.2");
  EXPECT_EQ(Label(panel, "txtOverbite"), "1.1");
  EXPECT_EQ(Label(panel, "txtCoverage"), "1.1");
  AbstractFunctionBlock* block = ParameterBlock();
  ASSERT_TRUE(block);
  // Upper midline first, then lower. The sign stays in the number and also picks the direction
  // caption: -0.25 gives 右移, 0.5 gives 左移.
  double midlines[2] = {-0.25, 0.5};
  block->NotifyObserver(SC_MIDLINE_MOVE_DISTANCE, midlines);
  EXPECT_EQ(Label(panel, "txtUpperMidLineInfo"), "-0.25");
  EXPECT_EQ(Label(panel, "txtLowerMidLineInfo"), "0.50");
  EXPECT_EQ(Label(panel, "labUpperMidLine"), QString::fromUtf8("上中 右移"));
  EXPECT_EQ(Label(panel, "labLowerMidLine"), QString::fromUtf8("下中 左移"));
  double bite[2] = {2.0, -1.5};  // overjet, overbite
  block->NotifyObserver(SC_OVERBITE_OVERJET, bite);
  EXPECT_EQ(Label(panel, "txtCoverage"), "2.00");
  EXPECT_EQ(Label(panel, "txtOverbite"), "-1.50");
  double other[2] = {7.0, 7.0};
  block->NotifyObserver(SC_OVERBITE_OVERJET, nullptr);
  block->NotifyObserver(SC_MIDLINE_MOVE_DISTANCE, nullptr);
  block->NotifyObserver(SC_PROGRESS, other);
  EXPECT_EQ(Label(panel, "txtCoverage"), "2.00");
  EXPECT_EQ(Label(panel, "txtUpperMidLineInfo"), "-0.25");
}

TEST(ArchParameterPanelTest, ButtonsHideThePanelBeforeTheirSignal) {
  AiDentalArchSettingWidget panel;
  using S = AiDentalArchSettingWidget;
  // The expected value of each button, with false meaning the panel was already hidden when the
  // signal came.
  const std::pair<AI_ALIGN_SUB_WIDGET, bool> hidden[] = {{IPR_VALUE_WIDGET, false},
                                                         {MIDDLE_LINE_ADJUST_WIDGET, false},
                                                         {SET_POSITION_WIDGET, false},
                                                         {DENTAL_ARCH_SETTING_WIDGET, false}};
  panel.show();
  EXPECT_EQ(Sent(panel, &S::triggerOnIPRValueWidgetOpened, "btnSetting"), (std::vector{hidden[0]}));
  // The previous click hid the panel; without showing it again, the next false would hold whatever
  // the button did.
  panel.show();
  EXPECT_EQ(Sent(panel, &S::triggerOnMiddleLineAdjustWidgetOpened, "btnAdjust"), (std::vector{hidden[1]}));
  panel.show();
  EXPECT_EQ(Sent(panel, &S::triggerOnSetPositionWidgetOpened, "btnPointPosition"), (std::vector{hidden[2]}));
  panel.show();
  EXPECT_EQ(Sent(panel, &S::triggerOnDentalArchSettingQuit, "btnQuit"), (std::vector{hidden[3]}));
}

TEST(MidlinePanelTest, ItemsByLanguageAndOffsetsFromTheBlock) {
  struct Row {
    int language;
    const char* second;
  };
  const Row rows[] = {
      {-1, "上下牙中线分别调整"}, {0, "上下牙中线分别调整"}, {1, "adjust upper and lower midlines separately"}};
  const int saved = IniSetting::GetLanguage();
  for (const Row& row : rows) {
    // Must precede the construction of the panel, which is built anew for each row so that its
    // items are filled in this language.
    IniSetting::SetLanguage(row.language);
    AiDentalArchAdjustWidget panel;
    ASSERT_EQ(panel.ModeCombo()->count(), 3);
    EXPECT_EQ(panel.ModeCombo()->itemText(1), QString::fromUtf8(row.second)) << row.language;
    // The tooltip repeats the item text inside a font tag that fixes its size.
    EXPECT_EQ(panel.ModeCombo()->itemData(1, Qt::ToolTipRole).toString(),
              QString::fromUtf8("<font style='font-size:13px'>%1</font>").arg(QString::fromUtf8(row.second)));
    EXPECT_EQ(panel.GetMidLineAdjustType(), 0);
    panel.ModeCombo()->setCurrentIndex(2);
    EXPECT_EQ(panel.GetMidLineAdjustType(), 2);
    panel.show();
    EXPECT_FALSE(panel.findChild<QPushButton*>("btnCancel")->isVisible());
  }
  IniSetting::SetLanguage(saved);
  AiDentalArchAdjustWidget panel;
  double midlines[2] = {0.2, -0.3};
  ParameterBlock()->NotifyObserver(SC_MIDLINE_MOVE_DISTANCE, midlines);
  EXPECT_EQ(Label(panel, "txtUpperMidLine"), "0.20");
  EXPECT_EQ(Label(panel, "txtLowerMidLine"), "-0.30");
  ParameterBlock()->NotifyObserver(SC_OVERBITE_OVERJET, midlines);
  ParameterBlock()->NotifyObserver(SC_MIDLINE_MOVE_DISTANCE, nullptr);
  EXPECT_EQ(Label(panel, "txtUpperMidLine"), "0.20");
}

TEST(AiSubPanelPicturesTest, EachSubPanelInBothLanguages) {
  const int saved = IniSetting::GetLanguage();
  for (int language : {0, 1}) {
    IniSetting::SetLanguage(language);
    AiDentalArchSettingWidget setting;
    AiDentalArchAdjustWidget midline;
    CoveringPositionWidget covering;
    covering.SetOverbiteOverjet(2.5, -1.0);
    IPROrGapValueSetting table;
    table.SetIPROrGapValues({{8, -0.24}, {25, 0.5}});
    // The comma makes the table refuse completion, so the picture shows a field with its error
    // mark.
    table.Field(3)->setText("1,5");
    table.findChild<QPushButton*>("btnComplete")->click();  // marks the field
    const std::pair<QWidget*, const char*> panels[] = {
        {&setting, "arch_parameters"}, {&midline, "midline"}, {&covering, "overbite_overjet"}, {&table, "contacts"}};
    for (const auto& [panel, name] : panels) {
      panel->show();
      QApplication::processEvents();
      const std::string file = molvra::test::OutputDir() + "/ai_" + name + "_" + std::to_string(language) + ".png";
      // Only grabbing and writing the file is tested; the pixels are not compared. A name looks
      // like ai_midline_0.png.
      EXPECT_TRUE(panel->grab().save(QString::fromStdString(file))) << file;
    }
    // Captions from the forms stay Chinese; the mode items follow the language.
    EXPECT_EQ(Label(setting, "labDentalArchSettingTitle"), QString::fromUtf8("牙弓参数"));
    EXPECT_EQ(midline.ModeCombo()->itemText(0), language ? QString("automatic alignment of upper and lower midlines")
                                                         : QString::fromUtf8("上下牙中线自动对齐"));
    EXPECT_TRUE(table.Field(3)->property("invalid").toBool());
  }
  IniSetting::SetLanguage(saved);
}

}  // namespace
