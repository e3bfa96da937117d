// The two-column spin-box rows on their own: no block uses them yet, so a
// bare subclass records what reaches its slots.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "design/AdjustWidgetWithSpinBoxAndLineEdit.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"

namespace {

class RecordingRows : public AdjustWidgetWithSpinBoxAndLineEdit {
 public:
  QStringList calls;

 protected:
  void FirstSpinBoxTextChanged(QString text) override { calls << "1 " + text; }
  void SecondSpinBoxTextChanged(QString text) override { calls << "2 " + text; }
  void ThirdSpinBoxTextChanged(QString text) override { calls << "3 " + text; }
  void FourthSpinBoxTextChanged(QString text) override { calls << "4 " + text; }
  void FifthSpinBoxTextChanged(QString text) override { calls << "5 " + text; }
  void SixthSpinBoxTextChanged(QString text) override { calls << "6 " + text; }
};

TEST(ValueRowsTest, TwoColumnRowsFillSilentlyAndPassOnEachBoxToItsSlot) {
  RecordingRows rows;
  rows.SetValues("1", "2", "3", "4", "5", "6", "7", "8", "9");
  const QList<MolvraSpinBox*> boxes = rows.findChildren<MolvraSpinBox*>();
  ASSERT_EQ(boxes.size(), 6);
  QStringList shown;
  for (MolvraSpinBox* box : boxes) shown << box->Text();
  // Left boxes first, then the right ones, as they were created.
  EXPECT_EQ(shown, (QStringList{"1", "2", "3", "4", "5", "6"}));
  QStringList labels;
  for (MolvraLabel* label : rows.findChildren<MolvraLabel*>())
    if (label->text().size() == 1) labels << label->text();
  EXPECT_EQ(labels, (QStringList{"7", "8", "9"}));
  EXPECT_TRUE(rows.calls.isEmpty());

  for (MolvraSpinBox* box : boxes) box->findChild<QPushButton*>("BtnUp")->click();
  // The right boxes step by 0.1, the left ones by 1.
  EXPECT_EQ(rows.calls, (QStringList{"1 2.00", "2 3.00", "3 4.00", "4 4.10", "5 5.10", "6 6.10"}));
  rows.calls.clear();
  QLineEdit* input = boxes[4]->findChild<QLineEdit*>("Input");
  input->setText("-2.5");
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_EQ(rows.calls, QStringList{"5 -2.5"});
}

}  // namespace
