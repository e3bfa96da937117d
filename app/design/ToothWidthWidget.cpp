/*
 * Shows a two-jaw table of tooth numbers with the width of each tooth beside its number. The
 * constructor lays out the titles and the fixed numbers, while the width labels come into being on
 * the first UpdateToothWidth. Later calls find those labels by object name and only replace their
 * text. The widget does not refresh itself, so UpdateToothWidth has to be called when the widths
 * may have changed.
 */
#include "design/ToothWidthWidget.h"

#include <QGridLayout>
#include <QLabel>

#include "IniSetting.h"
#include "SharedHelpers.h"
#include "arch/CalculationFB.h"
#include "core/FunctionBlockManager.h"

namespace {

// The tooth of a grid cell: rows 1-16 of column 0 (upper) or 3 (lower).
int ToothOfCell(int row, bool upper) {
  // The first eight rows count down to the midline and the other eight count up from it. For the
  // upper jaw row 1 gives 18, row 8 gives 11, row 9 gives 21 and row 16 gives 28; the lower jaw
  // runs 38 to 31, then 41 to 48.
  if (row <= 8) return (upper ? 10 : 30) + 9 - row;
  return (upper ? 20 : 40) + row - 8;
}

}  // namespace

ToothWidthWidget::ToothWidthWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("ToothWidthWidget");
  setStyleSheet("QWidget#ToothWidthWidget{background-color:#FFFFFF;}");
  const int language = IniSetting::GetLanguage();
  const bool english = language != -1 && language != 0;
  m_upperTitle = new QLabel(english ? "maxillary" : QString::fromUtf8("上颌"), this);
  m_upperTitle->setObjectName("TxtUpperToothWidth");
  m_upperTitle->setStyleSheet("QLabel#TxtUpperToothWidth{font-size:13px; font-weight:500; color: #262830;}");
  m_lowerTitle = new QLabel(english ? "mandibular" : QString::fromUtf8("下颌"), this);
  m_lowerTitle->setObjectName("TxtLowerToothWidth");
  m_lowerTitle->setStyleSheet("QLabel#TxtLowerToothWidth{font-size:13px; font-weight:500; color: #262830;}");
  m_layout = new QGridLayout(this);
  m_layout->setContentsMargins(20, 14, 20, 14);
  m_layout->setVerticalSpacing(12);
  // Column 2 stays empty as a gap between the upper jaw in columns 0 and 1 and the lower jaw in
  // columns 3 and 4.
  m_layout->setColumnMinimumWidth(2, 50);
  m_layout->addWidget(m_upperTitle, 0, 0, 1, 2);
  m_layout->addWidget(m_lowerTitle, 0, 3, 1, 2);
  for (int row = 1; row <= 16; ++row) {
    for (bool upper : {true, false}) {
      auto* number = new QLabel(QString::number(ToothOfCell(row, upper)), this);
      number->setStyleSheet("QLabel{font-size:13px; color:rgba(52, 63, 72, 0.67);}");
      m_layout->addWidget(number, row, upper ? 0 : 3);
    }
  }
  m_calculationFB = dynamic_cast<CalculationFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_CALCULATION));
}

void ToothWidthWidget::UpdateToothWidth() {
  TeethWidth widths;
  if (m_calculationFB) m_calculationFB->GetTeethWidth(kBothArch, widths);
  const QList<int>& positions = GetToothIndexList();
  for (int i = 0; i < positions.size(); ++i) {
    const int fdi = ToothIndexToFDI(positions[i]);
    const auto found = widths.widths.find(fdi);
    // A tooth without an entry gets an empty text, which also clears a width left from an earlier
    // call.
    const QString text = found == widths.widths.end() ? QString() : QString::fromStdString(found->second);
    const QString name = QString("txtToothWidth_%1").arg(fdi);
    auto* label = findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
    if (!label) {
      label = new QLabel(this);
      label->setObjectName(name);
      label->setStyleSheet("QLabel{font-size:13px; color: #262830;}");
      const bool upper = i < 16;
      // The row comes from the place in the index list, not from the FDI number: entry 0 goes to
      // row 1, entry 16 to row 1 of the lower jaw and entry 31 to row 16. The list therefore has
      // to run in the order ToothOfCell uses, or widths stand beside the wrong numbers.
      m_layout->addWidget(label, upper ? i + 1 : i - 15, upper ? 1 : 4);
    }
    label->setText(text);
  }
}
