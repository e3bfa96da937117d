// The earlier arch-form layout on the process's dental-arch block: the
// standard forms and the gap policies reaching the block through its popups,
// the lower area switching between the locks and the expand/shrink pair.
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolButton>

#include <vtkMapper.h>

#include "design/AIAlignWidget.h"
#include "design/AIDentalArchMenu.h"
#include "design/AIDentalArchWidget.h"
#include "design/StandardDentalArchMenu.h"
#include "design/StandardDentalArchWidget.h"
#include "design/tests/AiAlignFixture.h"
#include "widgets/PaintedButtons.h"

namespace {

// Drives the earlier arch-form panel through its popups and checks what reaches the dental-arch
// block. A choice travels from the panel's click method to a popup button, then to the block's
// arch type and gap setting, and on to an alignment run recorded in align->runs. It also switches
// the panel's caption, checked button and lower area. The base fixture's `block`, `align` and
// `data` are shared by the tests' steps, so the recorded runs are cleared before each choice.
class ArchFormLayoutTest : public ai_align_test::AiAlignBlockTest {
 protected:
  // Opens a popup of the panel with `run` and clicks its button `name`.
  void Choose(const std::function<void()>& run, const char* name) {
    AnswerPopup(run, [name](QWidget* popup) {
      auto* button = popup->findChild<GrindGumButton*>(name);
      // A failed ASSERT leaves only this lambda, not the calling test, but it does prevent the
      // click on a null button.
      ASSERT_TRUE(button) << name;
      button->click();
    });
  }
};

TEST_F(ArchFormLayoutTest, EachClassBuilds) {
  AIAlignWidget panel;
  EXPECT_EQ(panel.objectName(), "AIAlignWidget");
  // A new panel starts with the locks in its lower area.
  EXPECT_EQ(panel.LowerWidget(), panel.Lockers());
  EXPECT_EQ(panel.AIButton()->text(), "AI align.");
  EXPECT_EQ(panel.StandardButton()->text(), "standard");
  StandardDentalArchMenu upper(true), lower(false);
  AIDentalArchMenu gaps(true);
  // Three standard forms against two gap policies.
  EXPECT_EQ(upper.findChildren<GrindGumButton*>().size(), 3);
  EXPECT_EQ(gaps.findChildren<GrindGumButton*>().size(), 2);
  EXPECT_EQ(gaps.findChild<GrindGumButton*>("btnReserveGap")->text(), "reser1ve gap");
  EXPECT_EQ(gaps.findChild<GrindGumButton*>("btnCloseGap")->text(), "clo1se gap");
  StandardDentalArchWidget pair;
  EXPECT_EQ(pair.ExpandButton()->iconSize(), QSize(32, 32));
  // Every picture the layout names is in the resources.
  for (const char* jaw : {"Upper", "Lower"}) {
    // A QPixmap is null when its file is missing or cannot be decoded. The path is put together
    // from jaw and name, as in :/images/imageUpperOvalDentalArch.svg.
    for (const char* name : {"OvalDentalArch.svg", "SquareDentalArch.svg", "PointedDentalArch.svg",
                             "DentalArchExpand.svg", "DentalArchShrink.svg", "AIClearanceArch.png", "AICloseArch.png"})
      EXPECT_FALSE(QPixmap(QString(":/images/image%1%2").arg(jaw, name)).isNull()) << jaw << name;
  }
  EXPECT_FALSE(QPixmap(":/images/imageUpperAIAlign.svg").isNull());
  EXPECT_FALSE(QPixmap(":/images/imageUpperStandardDentalArch.svg").isNull());
  // The title setter: 0, 1, 2 and any other value.
  const std::pair<int, const char*> titles[] = {
      {0, "upper arch"}, {1, "lower arch"}, {2, "both arch"}, {7, "both arch"}};
  // 7 stands for values outside the known ones, which get the same title as 2.
  for (const auto& [jaw, text] : titles) {
    panel.SetTitle(jaw);
    EXPECT_EQ(panel.findChild<QLabel*>("Title")->text(), text) << jaw;
  }
}

TEST_F(ArchFormLayoutTest, StandardFormsReachTheBlock) {
  struct Row {
    const char* button;
    int type;  // arch type the block holds afterwards
    const char* caption;
  };
  // The type numbers do not follow the order of the buttons: the pointed form is 0, and its
  // caption reads "tapered".
  const Row rows[] = {{"btnOval", 1, "oval"}, {"btnSquare", 2, "square"}, {"btnPointed", 0, "tapered"}};
  AIAlignWidget panel;
  panel.show();
  for (const Row& row : rows) {
    // Leaves only the runs caused by this choice, so the comparison below also counts them.
    align->runs.clear();
    Choose([&panel] { panel.ClickStandardDentalArchButton(false); }, row.button);
    EXPECT_EQ(block->GetDentalArchType(), row.type) << row.button;
    // A vector with the single element false means exactly one run, made without reserving gaps.
    EXPECT_EQ(align->runs, std::vector<bool>{false}) << row.button << ": one standard alignment";
    EXPECT_EQ(panel.StandardButton()->text(), row.caption);
    EXPECT_TRUE(panel.StandardButton()->isChecked());
    EXPECT_FALSE(panel.AIButton()->isChecked());
    // Choosing a standard form replaces the locks with the expand/shrink pair.
    EXPECT_EQ(panel.LowerWidget(), panel.ExpandShrink());
  }
}

TEST_F(ArchFormLayoutTest, GapPoliciesGiveThePersonalArch) {
  struct Row {
    const char* button;
    bool reserve;
    const char* caption;
  };
  const Row rows[] = {{"btnReserveGap", true, "reserve gap"}, {"btnCloseGap", false, "close gap"}};
  AIAlignWidget panel;
  panel.show();
  // From the standard form, so the lower area has to come back to the locks.
  panel.SelectStandardArchTpye(OVAL_STANDARD_ARCH);
  // Without this starting state, finding the locks later would not show that the panel switched
  // back.
  ASSERT_EQ(panel.LowerWidget(), panel.ExpandShrink());
  for (const Row& row : rows) {
    align->runs.clear();
    Choose([&panel] { panel.ClickAIAlignButton(false); }, row.button);
    // 3 is the personal arch, outside the 0 to 2 of the standard forms, and both gap policies lead
    // to it.
    EXPECT_EQ(block->GetDentalArchType(), 3) << row.button;
    EXPECT_EQ(block->GetAlignReservedGap(), row.reserve) << row.button;
    // Here the number of runs is left open and the last one counts. The check must abort, because
    // back() on an empty vector is undefined.
    ASSERT_FALSE(align->runs.empty()) << row.button;
    EXPECT_EQ(align->runs.back(), row.reserve) << row.button;
    EXPECT_EQ(panel.AIButton()->text(), row.caption);
    EXPECT_TRUE(panel.AIButton()->isChecked());
    EXPECT_FALSE(panel.StandardButton()->isChecked());
    EXPECT_EQ(panel.LowerWidget(), panel.Lockers());
  }
}

TEST_F(ArchFormLayoutTest, LocksAndExpandShrinkReachTheBlock) {
  AIAlignWidget panel;
  // The second lock button covers the upper front teeth, 11 to 13 and 21 to 23. It toggles: the
  // same button clicked again releases them.
  panel.Lockers()->Buttons()[1]->click();
  for (int fdi : {11, 12, 13, 21, 22, 23})
    EXPECT_TRUE(data.GetMouthObject()->GetToothObject(FDIToToothID(fdi))->GetLockState()) << fdi;
  panel.Lockers()->Buttons()[1]->click();
  EXPECT_FALSE(data.GetMouthObject()->GetToothObject(FDIToToothID(11))->GetLockState());

  // The pair scales the block's current arch, here the personal one.
  auto width = [this] {
    vtkActor* arch = block->GetArchActor(kUpperArch);
    // Brings the pipeline up to date, so that the bounds belong to the arch after the latest
    // click.
    arch->GetMapper()->Update();
    double bounds[6];
    arch->GetBounds(bounds);
    // VTK orders bounds as xmin, xmax, ymin and so on, so this is the extent along x.
    return bounds[1] - bounds[0];
  };
  const double before = width();
  // Makes sure there is a real arch to scale before its widths are compared.
  ASSERT_GT(before, 10.0);
  panel.ExpandShrink()->ExpandButton()->click();
  const double wider = width();
  EXPECT_GT(wider, before + 0.5) << "expand widens the arch";
  panel.ExpandShrink()->ShrinkButton()->click();
  // Measured against the widened arch; shrinking need not restore the exact starting width.
  EXPECT_LT(width(), wider - 0.5);
}

}  // namespace
