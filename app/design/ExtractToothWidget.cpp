/*
 * Lays out the tooth buttons in two jaw rows and turns clicks into calls on the tooth movement
 * block. UpdateToothStates loads the tiles from a record, and ClickBtnExtract toggles a single
 * tooth between extracted (5) and its former tile. Both call ForgetOtherCase before touching a
 * tile, so remembered codes are dropped once the open case has another id.
 */
#include "design/ExtractToothWidget.h"

#include <QGridLayout>
#include <QSpacerItem>

#include "BlockCall.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "design/ExtractToothButton.h"
#include "movement/MoveToothFB.h"

namespace {
std::string OpenCaseId() {
  MolvraData* data = FunctionBlockManager::GetInstance()->GetMolvraData();
  return data ? data->GetCaseId() : std::string();
}
}  // namespace

ExtractToothWidget::ExtractToothWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("ExtractToothWidget");
  auto* grid = new QGridLayout;
  grid->setContentsMargins(20, 20, 20, 20);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(20);
  AddRow(grid, 0, 0, {18, 17, 16, 15, 14, 13, 12, 11});
  // The spacer sits in row 0 but widens column 8 for both rows; with the 8 px spacing on each side
  // the midline gap is 12 + 16 = 28 px.
  grid->addItem(new QSpacerItem(12, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 8);
  AddRow(grid, 0, 9, {21, 22, 23, 24, 25, 26, 27, 28});
  AddRow(grid, 1, 0, {48, 47, 46, 45, 44, 43, 42, 41});
  AddRow(grid, 1, 9, {31, 32, 33, 34, 35, 36, 37, 38});
  setLayout(grid);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("QWidget#ExtractToothWidget{background-color:rgb(52, 63, 72);}");
}

void ExtractToothWidget::AddRow(QGridLayout* grid, int row, int column, std::initializer_list<int> teeth) {
  for (int fdi : teeth) {
    auto* button = new ExtractToothButton(QString::number(fdi), this);
    grid->addWidget(button, row, column++);
    connect(button, &ExtractToothButton::clicked, this, &ExtractToothWidget::ClickBtnExtract);
    m_buttons.append(button);
  }
}

ExtractToothButton* ExtractToothWidget::Button(int fdi) const {
  for (ExtractToothButton* button : m_buttons)
    if (button->GetToothNumber() == fdi) return button;
  return nullptr;
}

void ExtractToothWidget::ForgetOtherCase() {
  const std::string caseId = OpenCaseId();
  if (caseId == m_rememberedCase) return;
  m_rememberedStates.clear();
  m_rememberedCase = caseId;
}

void ExtractToothWidget::ClickBtnExtract() {
  auto* button = qobject_cast<ExtractToothButton*>(sender());
  auto* move = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
  if (!button || !move) return;
  ForgetOtherCase();
  const int state = button->GetState();
  const int number = button->GetToothNumber();
  if (state == 6) {
    move->PullOutTooth(number);
    button->SetState(5);
  } else if (state == 5) {
    move->ResetPullTooth(number);
    button->SetState(m_rememberedStates.value(number, 6));
  } else {
    // An implant, crown or bridge must survive the round trip: tooth 16 with code 1 is stored as
    // 16 -> 1, shows 5, and the next click brings 1 back. An ordinary tooth needs no entry because
    // 6 is the default.
    m_rememberedStates.insert(number, state);
    move->PullOutTooth(number);
    button->SetState(5);
  }
}

void ExtractToothWidget::UpdateToothStates(TeethInfoForPullout& states) {
  ForgetOtherCase();
  // A refresh within one case keeps the remembered codes; record numbers without a button are
  // skipped.
  for (ExtractToothButton* button : m_buttons) button->SetState(6);
  for (const auto& entry : states)
    if (ExtractToothButton* button = Button(entry.first)) button->SetState(entry.second);
}
