// The AI alignment panel on the process's dental-arch block over the two
// aligned ideal-arch jaws: arch form and gap policy reaching the block, the
// switches and the segment locks, and the panel's pictures in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "IniSetting.h"
#include "ai/AlignTeethObject.h"
#include "arch/DentalArchFB.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "design/AIDentalArchWidget.h"
#include "design/AiDentalArchSettingWidget.h"
#include "design/AiAlignCheckBox.h"
#include "design/LabelWithIcon.h"
#include "design/NewAiAlignWidget.h"
#include "design/tests/NumbersFixture.h"
#include "tests/support/IdealArchCase.h"
#include "tests/support/TestOutput.h"
#include "widgets/StyledControls.h"

namespace {

// The real alignment, noting each threaded run and the gap policy it was given.
class GapRecorder : public AlignTeethObject {
 public:
  using AlignTeethObject::AlignTeethObject;
  bool AlignTeethInThreads(int jaw, bool gap) override {
    runs.push_back(gap);
    return AlignTeethObject::AlignTeethInThreads(jaw, gap);
  }
  std::vector<bool> runs;
};

class AiAlignPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(1);
    numbers_test::NumbersView& view = numbers_test::NumbersView::Get();
    manager->SetRenderWindowManager(&view.render);
    manager->SetMolvraData(&data);
    view.render.GetInteractorStyle()->SetFunctionBlockManager(manager);
    root = molvra::test::MakeTempDir("ai-align-panel");
    for (int jaw : {0, 1}) {
      molvra::test::IdealArchOptions options;
      options.jaw = jaw;
      options.perturbed = true;
      if (jaw == 1) options.height = -1.0;
      arches.push_back(molvra::test::BuildIdealArch(options));
    }
    molvra::test::BuildIdealArchCase(data, root, "case_ai_panel", {&arches[0], &arches[1]});
    data.SetAlignTeethObject(std::make_unique<GapRecorder>(&data));
    align = static_cast<GapRecorder*>(data.GetAlignTeethObject());
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = data.GetMouthObject()->GetToothObject(id)) {
        view.render.GetRenderer()->AddActor(tooth->GetToothActor());
        tooth->GetToothActor()->VisibilityOn();
      }
    block = dynamic_cast<DentalArchFB*>(manager->GetFunctionBlock(FB_DENTAL_ARCH));
    ASSERT_TRUE(block);
    manager->InitFunctionBlcok(FB_DENTAL_ARCH);
    manager->OpenFunctionBlcok(FB_DENTAL_ARCH);
  }
  void TearDown() override {
    manager->CloseCaseData();
    numbers_test::NumbersView::Get().render.GetInteractorStyle()->SetFunctionBlockManager(nullptr);
    manager->SetMolvraData(nullptr);
    manager->SetRenderWindowManager(nullptr);
    IniSetting::SetLanguage(m_language);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  bool Locked(int fdi) { return data.GetMouthObject()->GetToothObject(FDIToToothID(fdi))->GetLockState(); }
  // Runs the gap popup and answers it with `answer` once it is up.
  void AnswerGapMenu(NewAiAlignWidget& panel, std::function<void(QWidget*)> answer) {
    QTimer::singleShot(50, [answer] {
      QWidget* popup = QApplication::activePopupWidget();
      ASSERT_TRUE(popup);
      answer(popup);
    });
    panel.ShowGapMenu();
  }

  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  std::vector<molvra::test::IdealArch> arches;
  DentalArchFB* block = nullptr;
  GapRecorder* align = nullptr;
  std::string root;
  int m_language = 0;
};

TEST_F(AiAlignPanelTest, ArchFormChoicesReachTheBlock) {
  NewAiAlignWidget panel;
  const int before = block->GetDentalArchType();
  EXPECT_TRUE(align->runs.empty()) << "nothing is sent at construction";
  struct Row {
    int index;
    int type;     // arch type the block holds afterwards
    size_t runs;  // alignments run so far
  };
  const Row rows[] = {
      {1, 1, 1},  // oval
      {1, 1, 1},  // the current entry again: nothing
      {0, 1, 1},  // the caption: nothing
      {3, 0, 2},  // sharp-oval
      {2, 2, 3},  // round-oval
  };
  ASSERT_NE(before, 1);
  for (const Row& row : rows) {
    panel.ArchFormCombo()->setCurrentIndex(row.index);
    EXPECT_EQ(block->GetDentalArchType(), row.type) << row.index;
    EXPECT_EQ(align->runs.size(), row.runs) << row.index;
  }
}

TEST_F(AiAlignPanelTest, GapPopupSetsThePersonalArchAndItsPolicy) {
  struct Row {
    const char* button;  // nullptr: dismissed with Escape
    bool aligned;
    bool reserve;
  };
  const Row rows[] = {{"btnReserveGap", true, true}, {"btnCloseGap", true, false}, {nullptr, false, false}};
  for (const Row& row : rows) {
    NewAiAlignWidget panel;
    panel.show();
    panel.ArchFormCombo()->setCurrentIndex(1);  // oval first, so the combo has to come back
    align->runs.clear();
    const int typeBefore = block->GetDentalArchType();
    AnswerGapMenu(panel, [&row](QWidget* popup) {
      if (row.button) {
        QPushButton* button = popup->findChild<QPushButton*>(row.button);
        ASSERT_TRUE(button);
        button->click();
      } else {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(popup, &escape);
      }
    });
    const std::string what = row.button ? row.button : "escape";
    if (row.aligned) {
      EXPECT_EQ(block->GetDentalArchType(), 3) << what;
      ASSERT_EQ(align->runs.size(), 1u) << what << ": aligned once, the combo reset starts nothing";
      EXPECT_EQ(align->runs[0], row.reserve) << what;
      EXPECT_EQ(panel.ArchFormCombo()->currentIndex(), 0) << what;
    } else {
      EXPECT_EQ(block->GetDentalArchType(), typeBefore) << what;
      EXPECT_TRUE(align->runs.empty()) << what;
      EXPECT_EQ(panel.ArchFormCombo()->currentIndex(), 1) << what;
    }
  }
}

TEST_F(AiAlignPanelTest, ArchLineSwitchDrivesItsEye) {
  NewAiAlignWidget panel;
  EXPECT_EQ(panel.ArchLineEye()->GetState(), Qt::Checked);
  EXPECT_EQ(panel.SectionViewEye()->GetState(), Qt::Checked);
  panel.ArchLineSwitch()->setChecked(false);
  EXPECT_EQ(panel.ArchLineEye()->GetState(), Qt::Unchecked);
  EXPECT_EQ(panel.SectionViewEye()->GetState(), Qt::Checked);
  panel.ArchLineSwitch()->setChecked(true);
  EXPECT_EQ(panel.ArchLineEye()->GetState(), Qt::Checked);
}

TEST_F(AiAlignPanelTest, LockPicturesFollowTheMask) {
  // Buttons clicked (upper 0-2, lower 3-5) and the two pictures they leave.
  struct Row {
    std::vector<int> clicked;
    const char* upper;
    const char* lower;
  };
  const Row rows[] = {
      {{}, "111", "111"},     {{0}, "011", "111"},    {{1}, "101", "111"},       {{0, 1}, "001", "111"},
      {{2}, "110", "111"},    {{0, 2}, "010", "111"}, {{1, 2}, "100", "111"},    {{0, 1, 2}, "000", "111"},
      {{3}, "111", "011"},    {{4}, "111", "101"},    {{3, 4}, "111", "001"},    {{5}, "111", "110"},
      {{3, 5}, "111", "010"}, {{4, 5}, "111", "100"}, {{3, 4, 5}, "111", "000"}, {{1, 3, 4, 5}, "101", "000"},
  };
  for (const Row& row : rows) {
    AIDentalArchWidget lockers;
    for (int i : row.clicked) lockers.Buttons()[i]->click();
    EXPECT_EQ(lockers.UpperPictureName(), QString(":/images/imageAIAlignUpperDentalArch%1.svg").arg(row.upper));
    EXPECT_EQ(lockers.LowerPictureName(), QString(":/images/imageAIAlignLowerDentalArch%1.svg").arg(row.lower));
    EXPECT_FALSE(QPixmap(lockers.UpperPictureName()).isNull());
    EXPECT_FALSE(QPixmap(lockers.LowerPictureName()).isNull());
  }
}

TEST_F(AiAlignPanelTest, LockButtonsLockTheSegmentAndResetSendsNothing) {
  NewAiAlignWidget panel;
  AIDentalArchWidget* lockers = panel.Lockers();
  QSignalSpy spy(lockers, &AIDentalArchWidget::dentalArchLockedStauts);
  lockers->Buttons()[1]->click();
  for (int fdi : {11, 12, 13, 21, 22, 23}) EXPECT_TRUE(Locked(fdi)) << fdi;
  for (int fdi : {14, 24, 31, 41}) EXPECT_FALSE(Locked(fdi)) << fdi;
  lockers->Buttons()[1]->click();
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy[0], (QList<QVariant>{1, true}));
  EXPECT_EQ(spy[1], (QList<QVariant>{1, false}));
  EXPECT_EQ(lockers->UpperPictureName(), ":/images/imageAIAlignUpperDentalArch111.svg");
  EXPECT_FALSE(Locked(11));

  lockers->Buttons()[4]->click();
  EXPECT_TRUE(Locked(31));
  spy.clear();
  panel.ResetDentalArchLockers();
  EXPECT_EQ(spy.count(), 0);
  EXPECT_FALSE(lockers->Buttons()[4]->isChecked());
  EXPECT_EQ(lockers->LowerPictureName(), ":/images/imageAIAlignLowerDentalArch111.svg");
  EXPECT_TRUE(Locked(31)) << "the reset leaves the teeth to the window";
}

TEST_F(AiAlignPanelTest, PanelPicturesInBothLanguages) {
  for (int language : {0, 1}) {
    IniSetting::SetLanguage(language);
    NewAiAlignWidget panel;
    panel.Lockers()->Buttons()[1]->click();
    panel.Lockers()->Buttons()[5]->click();
    panel.show();
    QApplication::processEvents();
    EXPECT_EQ(panel.width(), 148);
    // The three big captions stay Chinese in English too.
    EXPECT_EQ(panel.findChild<QPushButton*>("btnAiAlign")->text(), QString::fromUtf8("AI 初排"));
    EXPECT_EQ(panel.findChild<QPushButton*>("btnDentalArchSetting")->text(), QString::fromUtf8("牙弓参数"));
    EXPECT_EQ(panel.findChild<QPushButton*>("btnIPRSetting")->text(), QString::fromUtf8("间隙/去釉"));
    EXPECT_EQ(panel.ArchFormCombo()->itemText(1), language ? QString("oval") : QString::fromUtf8("卵圆形"));
    const std::string name = molvra::test::OutputDir() + "/ai_align_panel_" + std::to_string(language) + ".png";
    EXPECT_TRUE(panel.grab().save(QString::fromStdString(name)));
  }
}

TEST_F(AiAlignPanelTest, AligningFromTheParameterPanelMovesTheTeethAndStays) {
  manager->InitFunctionBlcok(FB_ALIGN_PARAMETER);
  manager->OpenFunctionBlcok(FB_ALIGN_PARAMETER);
  AiDentalArchSettingWidget panel;
  panel.UpdateParameterInfo();
  const QString overjet = panel.findChild<QLabel*>("txtCoverage")->text();
  EXPECT_NE(overjet, "1.1") << "opening shows the block's values";
  int sent = 0;
  for (auto signal : {&AiDentalArchSettingWidget::triggerOnDentalArchSettingQuit,
                      &AiDentalArchSettingWidget::triggerOnMiddleLineAdjustWidgetOpened,
                      &AiDentalArchSettingWidget::triggerOnSetPositionWidgetOpened,
                      &AiDentalArchSettingWidget::triggerOnIPRValueWidgetOpened})
    QObject::connect(&panel, signal, [&sent](AI_ALIGN_SUB_WIDGET) { ++sent; });
  ToothObject* incisor = data.GetMouthObject()->GetToothObject(8);
  vtkNew<vtkMatrix4x4> before;
  before->DeepCopy(incisor->GetCoordinateSystem()->GetTransform()->GetMatrix());
  panel.show();
  panel.findChild<QPushButton*>("btnAligning")->click();
  EXPECT_EQ(align->runs, std::vector<bool>{false});
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(sent, 0);
  double moved = 0;
  for (int k = 0; k < 16; ++k)
    moved = std::max(moved,
                     std::abs(before->GetElement(k / 4, k % 4) -
                              incisor->GetCoordinateSystem()->GetTransform()->GetMatrix()->GetElement(k / 4, k % 4)));
  EXPECT_GT(moved, 1e-6) << "the perturbed incisor is aligned";
  manager->CloseFunctionBlock(FB_ALIGN_PARAMETER);
}

}  // namespace
