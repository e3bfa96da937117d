// The AI alignment panels in the design panel host: where the host docks
// them, the IPR button against the collision action, and the midline mode the
// host and the midline panel hand to the alignment-parameter block.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>

#include <vector>

#include "ai/AlignParameterFB.h"
#include "design/AiDentalArchAdjustWidget.h"
#include "design/AiDentalArchSettingWidget.h"
#include "design/DesignPanelHost.h"
#include "design/IPROrGapValueSetting.h"
#include "design/NewAiAlignWidget.h"
#include "tests/PanelHostTestContext.h"
#include "widgets/StyledControls.h"

namespace {

// The real block, noting the midline modes it is given.
class ModeRecordingAlignParameterFB : public AlignParameterFB {
 public:
  // Notes the mode first and then hands it on, so the block still acts on it.
  void SetMidLineAdjustType(MidLineAdjustType type) override {
    modes.push_back(type);
    AlignParameterFB::SetMidLineAdjustType(type);
  }
  // In call order, held as int so that the tests can compare with plain numbers.
  std::vector<int> modes;
};

// Builds a panel host over a block manager that holds the recording block, so the tests go through
// the host's own connections.
class AiAlignHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The block is registered and its manager put into the context before the first panel is
    // created; the connections come last, when the panels exist.
    blocks_.RegisterGenerator(parameters_ = new ModeRecordingAlignParameterFB);
    test_.context.blocks = &blocks_;
    host_.CreateAxisPanels();
    host_.CreateBiteAndCapPanels();
    host_.CreateToolPanels();
    host_.CreateFloatingPanels();
    host_.InitPanels();
    host_.InitAiAlignConnections();
  }
  // The actions belong to a process-wide singleton, so one left checked would carry over into the
  // next test.
  void TearDown() override { ActionManager::GetInstance()->UncheckAll(); }
  // Gives the first sub-panel of the wanted type, or null if the host has none, which is why the
  // tests assert on the result.
  template <typename Panel>
  Panel* SubPanel() const {
    for (QWidget* panel : host_.AiAlignSubPanels())
      if (auto* wanted = qobject_cast<Panel*>(panel)) return wanted;
    return nullptr;
  }
  // Asks the host's place for the panel's position in a window of this size. A panel without a
  // place fails the test and yields (0, 0).
  QPoint DockedAt(QWidget* panel, const QSize& window) const {
    for (const PanelHostPlace& place : host_.PanelPlaces())
      if (place.panel == panel) return place.In(window);
    ADD_FAILURE() << "not docked: " << panel->objectName().toStdString();
    return {};
  }

  // Declared first: the panels leave its block's observers when they go.
  FunctionBlockManager blocks_;
  ModeRecordingAlignParameterFB* parameters_ = nullptr;
  PanelHostTestContext test_;
  DesignPanelHost host_{test_.context};
};

TEST_F(AiAlignHostTest, PanelsDockAtTheRightEdgeAndAboveTheBottom) {
  NewAiAlignWidget* panel = host_.AiAlign();
  IPROrGapValueSetting* table = SubPanel<IPROrGapValueSetting>();
  ASSERT_TRUE(table);
  EXPECT_EQ(panel->width(), 148);
  // Odd sizes too: the halves are integer divisions.
  for (const QSize window : {QSize(1000, 700), QSize(1281, 901), QSize(1920, 1079)}) {
    // At 1281 x 901 the expected left edge is 1281 - 148 = 1133; the height left over is halved
    // and rounded down.
    EXPECT_EQ(DockedAt(panel, window), QPoint(window.width() - 148, (window.height() - panel->height()) / 2))
        << window.width();
    // Centred across the window, with 30 px left free below the table.
    EXPECT_EQ(DockedAt(table, window),
              QPoint((window.width() - table->width()) / 2, window.height() - table->height() - 30))
        << window.width();
  }
}

TEST_F(AiAlignHostTest, IprButtonSwitchesTheCollisionActionOffFirst) {
  ActionManager* actions = ActionManager::GetInstance();
  QAction* collision = actions->GetAction(2);
  ASSERT_TRUE(collision);
  NewAiAlignWidget* panel = host_.AiAlign();
  auto* button = panel->findChild<QPushButton*>("btnIPRSetting");
  ASSERT_TRUE(button);
  struct Seen {
    bool collisionOn;
    bool panelVisible;
  };
  std::vector<Seen> seen;
  // Samples the state while the signal is being delivered. This checks the order and not just the
  // outcome: by then the collision action is off and the panel hidden.
  QObject::connect(panel, &NewAiAlignWidget::tirggerOnIPRSettingWidgetOpen, [&](AI_ALIGN_SUB_WIDGET w) {
    EXPECT_EQ(w, IPR_SETTING_WIDGET);
    seen.push_back({collision->isChecked(), !panel->isHidden()});
  });

  actions->SetActionChecked(2, true);
  panel->show();
  button->click();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].collisionOn);
  EXPECT_FALSE(seen[0].panelVisible);

  // With the action off, no action is touched.
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  // Ids without an action are skipped; the spies count toggles from here on, after the first round
  // has switched the action off.
  for (int id = 0; id < 100; ++id)
    if (QAction* action = actions->GetAction(id))
      spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::toggled));
  // The first click hid the panel, so the second round has to show it again.
  panel->show();
  button->click();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[1].panelVisible);
  for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0);
}

// The recorded list grows by one entry for each call, so comparing the whole list also catches a
// call too many.
TEST_F(AiAlignHostTest, MidlineModeSetOnOpeningAndOnlyOnChange) {
  auto* setting = SubPanel<AiDentalArchSettingWidget>();
  auto* midline = SubPanel<AiDentalArchAdjustWidget>();
  ASSERT_TRUE(setting && midline);
  auto open = [&] {
    setting->show();
    setting->findChild<QPushButton*>("btnAdjust")->click();
    EXPECT_FALSE(midline->isHidden());
    EXPECT_TRUE(setting->isHidden());
  };
  open();
  EXPECT_EQ(parameters_->modes, std::vector<int>{0}) << "set on opening, though the combo never changed";
  // Going from 0 to 2 is a change and is sent; the same call at the end of the test is none, and a
  // combo box emits nothing for it.
  midline->ModeCombo()->setCurrentIndex(2);
  EXPECT_EQ(parameters_->modes, (std::vector<int>{0, 2}));
  // Completing leads back to the setting panel and sends no mode itself: after it and the
  // reopening, the list has grown by a single 2.
  midline->findChild<QPushButton*>("btnComplete")->click();
  EXPECT_TRUE(midline->isHidden());
  EXPECT_FALSE(setting->isHidden());
  open();
  EXPECT_EQ(parameters_->modes, (std::vector<int>{0, 2, 2})) << "reopening sets the chosen mode again";
  midline->ModeCombo()->setCurrentIndex(2);
  EXPECT_EQ(parameters_->modes, (std::vector<int>{0, 2, 2})) << "the current item again calls nothing";
}

}  // namespace
