// The step design panel's parts on the real plan and movement blocks: the
// node movement rows and what a typed value moves.
#include <QLineEdit>

#include <cmath>

#include "design/TreatmentStepAdjustRotationWidget.h"
#include "design/TreatmentStepAdjustTranslationWidget.h"
#include "design/tests/SidePanelsFixture.h"
#include "movement/SingleToothMoveInfo.h"
#include "plan/TreatmentPlanFB.h"

namespace side_panels_test {
namespace {

class NodeRowsTest : public SidePanelsTest {
 protected:
  static MolvraSpinBox* Box(QWidget& rows, int index) { return rows.findChildren<MolvraSpinBox*>().at(index); }
  static SingleToothMoveInfo Record(int fdi) {
    SingleToothMoveInfo info;
    info.toothNumber = fdi;
    return info;
  }
  // The rows act on the tooth of the last record and the block moves the
  // selected tooth only.
  void Choose(int fdi, TreatmentStepAdjustTranslationWidget& translation, TreatmentStepAdjustRotationWidget& rotation) {
    translation.SetCurrentTooth(Record(fdi));
    rotation.SetCurrentTooth(Record(fdi));
    Select(fdi);
  }
};

// Boxes 0-2 are the left ones (since the previous node), 3-5 the "current"
// ones; the number is the component of Numbers() the row moves.
TEST_F(NodeRowsTest, ATypedTotalAndATypedChangeFromTheRecordMoveTheSameComponent) {
  TreatmentStepAdjustTranslationWidget translation;
  TreatmentStepAdjustRotationWidget rotation;
  struct Row {
    int fdi;  // a tooth of its own per row
    QWidget* rows;
    int box;
    int component;  // mesio-distal, bucco-lingual, extrusion, tip, torque, rotation
    double recorded;
    const char* text;
    double total;
  };
  const Row rows[] = {
      {11, &translation, 3, 0, 0.0, "1.5", 1.5},  {12, &translation, 0, 0, 1.0, "0.5", 1.5},
      {13, &translation, 4, 1, 0.0, "-0.8", 0.8}, {14, &translation, 1, 1, 0.3, "0.5", 0.8},
      {15, &translation, 5, 2, 0.0, "0.4", 0.4},  {16, &translation, 2, 2, 0.1, "0.3", 0.4},
      {21, &rotation, 3, 5, 0.0, "6", 6.0},       {22, &rotation, 0, 5, 2.0, "4", 6.0},
      {23, &rotation, 4, 4, 0.0, "3", 3.0},       {24, &rotation, 1, 4, 1.0, "2", 3.0},
      {25, &rotation, 5, 3, 0.0, "5", 5.0},       {26, &rotation, 2, 3, 4.0, "1", 5.0},
  };
  // Numbers() lists tip before torque, the record torque before tip.
  const int recordIndex[6] = {0, 1, 2, 4, 3, 5};
  for (const Row& r : rows) {
    Choose(r.fdi, translation, rotation);
    mouth->GetCurrentMoveInfoRef(FDIToToothID(r.fdi)).values[recordIndex[r.component]] = r.recorded;
    NumbersTest::Enter(Box(*r.rows, r.box), r.text);
    EXPECT_NEAR(std::abs(Numbers(r.fdi)[r.component]), r.total, 1e-3) << r.fdi << " " << r.text;
  }
}

TEST_F(NodeRowsTest, FillingTheRowsMovesNothingAndAWordMovesNothing) {
  TreatmentStepAdjustTranslationWidget translation;
  translation.SetCurrentTooth(Record(21));
  Select(21);
  const std::vector<double> before = Numbers(21);
  translation.SetValues("1", "2", "3", "4", "5", "6", "7", "8", "9");
  EXPECT_EQ(Numbers(21), before);
  EXPECT_EQ(Box(translation, 3)->Text(), "4");
  Box(translation, 3)->findChild<QLineEdit*>("Input")->setValidator(nullptr);
  NumbersTest::Enter(Box(translation, 3), "abc");
  NumbersTest::Enter(Box(translation, 3), "");
  EXPECT_EQ(Numbers(21), before);
  // Before any tooth: tooth 0, which moves nothing.
  TreatmentStepAdjustTranslationWidget fresh;
  NumbersTest::Enter(Box(fresh, 3), "1.5");
  EXPECT_EQ(Numbers(21), before);
}

TEST_F(NodeRowsTest, TheRowsTextsAndArrowSteps) {
  for (int language : {0, 1}) {
    IniSetting::SetLanguage(language);
    TreatmentStepAdjustTranslationWidget translation;
    TreatmentStepAdjustRotationWidget rotation;
    QStringList texts;
    for (QWidget* rows : {static_cast<QWidget*>(&translation), static_cast<QWidget*>(&rotation)})
      for (QLabel* label : rows->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    const QStringList expected =
        language ? QStringList{"translation", "mesial/distal", "buccal/lingual", "extrusion/intrusion",
                               "current",     "target",        "rotation",       "rotation",
                               "torque",      "tip",           "current",        "target"}
                 : QString::fromUtf8("平移 近中/远中 唇向/舌向 升高/压低 当前 目标 旋转 旋转 转矩 轴倾 当前 目标")
                       .split(' ');
    EXPECT_EQ(texts, expected);
    const int fdi = language ? 31 : 41;
    Choose(fdi, translation, rotation);
    NumbersTest::Up(Box(translation, 0));  // the left boxes step by 0.1 mm and 1 degree
    EXPECT_NEAR(std::abs(Numbers(fdi)[0]), 0.1, 1e-3);
    NumbersTest::Up(Box(rotation, 0));
    EXPECT_NEAR(std::abs(Numbers(fdi)[5]), 1.0, 1e-3);
    NumbersTest::Up(Box(rotation, 3));  // the "current" boxes by 0.1: from 0 to a total of 0.1
    EXPECT_NEAR(std::abs(Numbers(fdi)[5]), 0.1, 1e-3);
  }
}

}  // namespace
}  // namespace side_panels_test
