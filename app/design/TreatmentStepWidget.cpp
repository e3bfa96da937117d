/*
 * Runs the panel that edits one node of the treatment plan: tooth movement, pace, and saving or
 * cancelling. The owner names the node through the Send methods, while the tooth and plan blocks
 * report through Update, which fills the rows and the pace inputs. Edits go straight to the plan
 * block, so saving only confirms them and cancelling has to take them back. Both ways end by
 * emitting ShowStepAdjustWidget(false), with a confirmation box in between when the plan block
 * asks for one.
 */
#include "design/TreatmentStepWidget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

#include "LangaugeManager.h"
#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "design/DesignPanelParts.h"
#include "design/AdjustStepBasedOnStepWidget.h"
#include "design/AdjustStepBasedOnValueWidget.h"
#include "design/TreatmentStepAdjustWidget.h"
#include "core/SingleToothMoveInfo.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/MessageBoxFramelessWidget.h"
#include "widgets/StyledControls.h"

using design_panel::TransparentFrame;

// The step pace input starts without a parent because the value pace input is the one shown first;
// ChangePaceMode later swaps the two.
TreatmentStepWidget::TreatmentStepWidget(QWidget* parent)
    : QWidget(parent),
      m_translation(new TreatmentStepAdjustTranslationWidget(this)),
      m_rotation(new TreatmentStepAdjustRotationWidget(this)),
      m_paceMode(new MolvraComboBox(this)),
      m_stepPace(new AdjustStepBasedOnStepWidget(nullptr)),
      m_valuePace(new AdjustStepBasedOnValueWidget(this)),
      m_currentPace(m_valuePace),
      m_save(new BlueTextButton(this)),
      m_cancel(new GrayTextButton(this)),
      m_moveToTarget(new QPushButton(this)) {
  // The form comes first because SetTexts writes to labels that BuildForm creates.
  BuildForm();
  SetTexts();
  // Connected only after SetTexts: adding the first item to an empty combo box changes its index
  // from -1 to 0, which would otherwise run ChangePaceMode before the plan block is looked up
  // below.
  connect(m_paceMode, QOverload<int>::of(&MolvraComboBox::currentIndexChanged), this,
          &TreatmentStepWidget::ChangePaceMode);
  connect(m_save, &BlueTextButton::clicked, this, &TreatmentStepWidget::ClickBtnSave);
  connect(m_cancel, &GrayTextButton::clicked, this, &TreatmentStepWidget::ClickBtnCancel);
  connect(m_moveToTarget, &QPushButton::clicked, this, &TreatmentStepWidget::onMoveToTargetButtonClick);
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  m_moveToothFB = manager->GetFunctionBlock(FB_MOVE_TOOTH);
  // The panel observes both blocks through the same Update, so the destructor has to remove it
  // from both, or they would keep a pointer to a deleted widget.
  if (m_moveToothFB) m_moveToothFB->AddObserver(this);
  m_treatmentPlanFB = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
  if (m_treatmentPlanFB) m_treatmentPlanFB->AddObserver(this);
}

// The pace input not shown has no parent.
TreatmentStepWidget::~TreatmentStepWidget() {
  if (m_moveToothFB) m_moveToothFB->RemoveObserver(this);
  if (m_treatmentPlanFB) m_treatmentPlanFB->RemoveObserver(this);
  // The shown input is deleted by its Qt parent, so exactly one of these two deletes runs, for the
  // input that ChangePaceMode or the constructor left without a parent.
  if (m_currentPace != m_stepPace) delete m_stepPace;
  if (m_currentPace != m_valuePace) delete m_valuePace;
}

// Title, translation and rotation rows, the move-to-target link, the pace
// section and the buttons, top to bottom.
void TreatmentStepWidget::BuildForm() {
  setObjectName("TreatmentStepWidgetClass");
  resize(318, 122);
  // A QWidget subclass does not paint its style sheet background by itself; this attribute makes
  // it do so.
  setAttribute(Qt::WA_StyledBackground);
  // By class, not by name: the main window renames the panel.
  setStyleSheet(
      "TreatmentStepWidget{background-color:#343F48;border-top-left-radius:10px;"
      "border-bottom-right-radius:10px;}");
  m_mainLayout = new QVBoxLayout(this);
  m_mainLayout->setObjectName("mainLayout");
  m_mainLayout->setSpacing(0);
  m_mainLayout->setContentsMargins(0, 0, 0, 0);

  QFrame* titleFrame = TransparentFrame("frame", this);
  auto* titleLayout = new QHBoxLayout(titleFrame);
  titleLayout->setObjectName("horizontalLayout");
  titleLayout->setSpacing(0);
  titleLayout->setContentsMargins(20, 20, 20, 20);
  m_title = new QLabel(titleFrame);
  m_title->setObjectName("txtTitle");
  m_title->setStyleSheet("QLabel#txtTitle{color:#FFFFFF;font-size:15px;font-weight:500;}");
  titleLayout->addWidget(m_title);

  auto* targetRow = new QHBoxLayout;
  targetRow->setContentsMargins(20, 5, 20, 20);
  m_moveToTarget->setObjectName("mMoveToTarget");
  m_moveToTarget->setCursor(Qt::PointingHandCursor);
  m_moveToTarget->setStyleSheet(
      "QPushButton#mMoveToTarget{color:#48A8DB;font-size:13px;font-weight:400;text-decoration:underline;"
      "background:transparent;border:none;padding:0px;}");
  targetRow->addWidget(m_moveToTarget);
  targetRow->addSpacerItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));

  QFrame* paceFrame = TransparentFrame("frame_4", this);
  m_paceLayout = new QVBoxLayout(paceFrame);
  m_paceLayout->setObjectName("adjustStepRangeLayout");
  m_paceLayout->setSpacing(12);
  m_paceLayout->setContentsMargins(20, 20, 20, 20);
  m_paceCaption = new QLabel(paceFrame);
  m_paceCaption->setObjectName("label_9");
  m_paceCaption->setStyleSheet("QLabel#label_9{color:#FFFFFF;font-size:13px;font-weight:500;}");
  m_paceMode->setView(new QListView(m_paceMode));
  m_paceLayout->addWidget(m_paceCaption);
  m_paceLayout->addWidget(m_paceMode);
  // Only the value input enters the layout, matching the initial m_currentPace; adding it also
  // makes the pace frame its parent.
  m_paceLayout->addWidget(m_valuePace);

  QFrame* buttonFrame = TransparentFrame("frameButton", this);
  buttonFrame->setStyleSheet(
      "QFrame#frameButton{border:none;background-color:#343f48;border-bottom-right-radius:10px;}");
  auto* buttons = new QHBoxLayout(buttonFrame);
  buttons->setSpacing(12);
  buttons->setContentsMargins(20, 20, 20, 20);
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_save);

  m_mainLayout->addWidget(titleFrame);
  m_mainLayout->addWidget(m_translation);
  m_mainLayout->addWidget(m_rotation);
  m_mainLayout->addLayout(targetRow);
  m_mainLayout->addWidget(paceFrame);
  m_mainLayout->addWidget(buttonFrame);
  // The layout holds the panel at its size hint, so the panel follows when the pace input is
  // swapped for one of another height.
  m_mainLayout->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
}

void TreatmentStepWidget::SetTexts() {
  setWindowTitle("TreatmentStepWidget");
  m_title->setText(WorkbenchText("selected", "选中"));
  m_paceCaption->setText(WorkbenchText("step adjustment", "步距调整"));
  // Language 0 is Chinese here; every other value gets the English items.
  const bool english = LangaugeManager::GetInstance().GetLanguage() != 0;
  // The item order is a contract with ChangePaceMode: index 0 is the pace by value, index 1 the
  // pace by step.
  m_paceMode->addItem(english ? QString("based on translation and rotation volume")
                              : QString::fromUtf8("以\"平移、旋转\"量决定"));
  m_paceMode->addItem(english ? QString("based on step") : QString::fromUtf8("以\"总步数\"决定"));
  m_cancel->setText(WorkbenchText("cancel", "取消"));
  m_save->setText(WorkbenchText("save", "保存"));
  m_moveToTarget->setText(WorkbenchText("move to target position", "牙齿移动到目标位"));
}

QString TreatmentStepWidget::Title() const { return m_title->text(); }

// The placeholders are filled in turn, the tooth first: tooth 11 at step 5 reads "tooth 11, step
// 5".
void TreatmentStepWidget::RefreshTitle() {
  m_title->setText(WorkbenchText("tooth %1, step %2", "牙齿%1, %2 步").arg(m_tooth).arg(m_step));
}

// Stores the node that later calls work on: the jaw goes into confirming and cancelling, the index
// into ReloadPaces, the step into the title.
void TreatmentStepWidget::SendSelectedNode(bool isUpper, int index, int step) {
  m_isUpper = isUpper;
  m_nodeIndex = index;
  m_step = step;
  RefreshTitle();
}

// The title does not show the jaw, so it needs no refresh here, unlike in SendStep.
void TreatmentStepWidget::SendIsUpper(bool isUpper) { m_isUpper = isUpper; }

void TreatmentStepWidget::SendStep(int step) {
  m_step = step;
  RefreshTitle();
}

// The inputs are kept: the one taken out only loses its parent.
void TreatmentStepWidget::ChangePaceMode(int index) {
  // The outgoing input leaves the layout and loses its parent but keeps its values. From then on
  // the panel itself has to delete it, which the destructor does.
  m_paceLayout->removeWidget(m_currentPace);
  m_currentPace->setParent(nullptr);
  const TreatmentPaceType type = index != 0 ? TREATMENT_PACE_BY_REFERENCE_STEP : TREATMENT_PACE_BY_VALUE;
  m_currentPace = index != 0 ? static_cast<QWidget*>(m_stepPace) : static_cast<QWidget*>(m_valuePace);
  m_paceLayout->addWidget(m_currentPace);
  // Qt hides a widget when its parent changes, so the input needs an explicit show after it is put
  // back.
  m_currentPace->show();
  // The plan block is told the mode at once, because Confirm hands over the same two volumes
  // whichever input is shown.
  if (m_treatmentPlanFB) m_treatmentPlanFB->SetPaceType(type);
}

void TreatmentStepWidget::ClickBtnSave() {
  // The button is blocked for two seconds so that a double click does not save twice. With the
  // button as the timer's context, the callback is dropped if the button is destroyed first.
  m_save->setEnabled(false);
  QTimer::singleShot(2000, Qt::PreciseTimer, m_save, [save = m_save] { save->setEnabled(true); });
  if (!m_treatmentPlanFB) return;
  // When the plan block wants a question asked first, nothing is confirmed here and the panel
  // stays open; AskConfirmation then confirms or cancels and closes it.
  if (m_treatmentPlanFB->IsShowMessageBox()) {
    m_treatmentPlanFB->SendMessageBoxInfo();
    return;
  }
  Confirm();
  emit ShowStepAdjustWidget(false);
}

// A refused confirmation leaves the node as it was: the user is told so
// before the panel goes, rather than believing it was saved.
void TreatmentStepWidget::Confirm() {
  // Uses the plan block without a check, so callers must have tested the pointer, as ClickBtnSave
  // and AskConfirmation do. The volumes come from the value input even while it is out of the
  // layout, which works because it is kept alive.
  const int result = m_treatmentPlanFB->OnConfirmButtonDown(Jaw(), false, m_valuePace->GetTranslationVolume(),
                                                            m_valuePace->GetRotationVolume());
  if (result == -1)
    Note(WorkbenchText("note", "提示"), WorkbenchText("The total step count is below the previous node's; the node "
                                                      "was not changed.",
                                                      "总步数小于上一节点，节点未修改。"));
  emit RecaculateNode(m_isUpper, result);
}

// First drops the node's changes, then tells the plan block that the jaw's editing was cancelled;
// AskConfirmation does the same on refusal. The panel closes even without a plan block.
void TreatmentStepWidget::ClickBtnCancel() {
  if (m_treatmentPlanFB) {
    m_treatmentPlanFB->CancelNodeModify();
    m_treatmentPlanFB->OnCancelButtonDown(Jaw());
  }
  emit ShowStepAdjustWidget(false);
}

// Only asks the plan block to move the tooth. The panel sets its rows in OnToothSelected, when a
// tooth record arrives through Update.
void TreatmentStepWidget::onMoveToTargetButtonClick() {
  if (m_treatmentPlanFB) m_treatmentPlanFB->OnMoveToTargetLocation();
}

// The payload is untyped and the content code alone decides the cast, so a sender must pair each
// code with the type expected here. Cases that read the payload skip a null one; a plan change
// needs none.
void TreatmentStepWidget::Update(const SubjectContent& content, void* payload) {
  switch (content) {
    case SC_TOOTH_MOVE_INFO_IN_PLAN:
      if (payload) OnToothSelected(*static_cast<SingleToothMoveInfo*>(payload));
      break;
    case SC_REFERENCE_STEP:
      if (payload) m_stepPace->SetTotalStep(static_cast<TreatementRerferenceStepInfo*>(payload)->step);
      break;
    case SC_MESSAGE_BOX:
      if (payload) {
        const auto* box = static_cast<MessageBoxInfo*>(payload);
        AskConfirmation(box->title, box->text);
      }
      break;
    case SC_TREATMENT_PLAN_CHANGED:
      ReloadPaces();
      break;
    // The payload must point to an array of at least two strings, as the message is read from
    // index 1.
    case SC_SHOW_MESSAGE_BOX:
      // The tooth block's note: its message only, under the panel's own title.
      if (payload)
        Note(WorkbenchText("note", "提示"),
             QCoreApplication::translate("TreatmentStepWidget", static_cast<std::string*>(payload)[1].c_str()));
      break;
    default:
      break;
  }
}

// Spreads one tooth record over the panel: the title, both groups of rows and both pace inputs, so
// that they all refer to the same tooth.
void TreatmentStepWidget::OnToothSelected(const SingleToothMoveInfo& info) {
  m_tooth = info.toothNumber;
  RefreshTitle();
  // The move since the previous node and at the end of the plan, as the plan block works them out.
  SingleToothMoveInfo previous, final;
  // The plan block works out the other two columns for this tooth; the record itself only supplies
  // the current total.
  if (m_treatmentPlanFB) {
    m_treatmentPlanFB->SendPreNodeMoveInfo(m_tooth, previous);
    m_treatmentPlanFB->SendFinalMoveInfo(m_tooth, final);
  }
  // The nine values go in as three groups of three: since the previous node, current, target.
  // Within each group the order is that of the rows, so mesial/distal comes first.
  m_translation->SetValues(previous.mesioDistal, previous.labialLingual, previous.extrusionIntrusion, info.mesioDistal,
                           info.labialLingual, info.extrusionIntrusion, final.mesioDistal, final.labialLingual,
                           final.extrusionIntrusion);
  m_translation->SetCurrentTooth(info);
  m_rotation->SetValues(previous.rotation, previous.torque, previous.tip, info.rotation, info.torque, info.tip,
                        final.rotation, final.torque, final.tip);
  m_rotation->SetCurrentTooth(info);
  m_valuePace->SetCurrentTooth(info);
  m_stepPace->SetCurrentTooth(info);
  ReloadPaces();
}

// Reads the pace of the stored node and jaw into the value input, even while the step input is
// shown, since Confirm takes its volumes from there. Volumes typed but not yet saved are
// overwritten.
void TreatmentStepWidget::ReloadPaces() {
  if (!m_treatmentPlanFB) return;
  double posPace = 0.0, degreePace = 0.0;
  m_treatmentPlanFB->GetToothPace(m_nodeIndex + 1, Jaw(), posPace, degreePace);
  m_valuePace->SetTranslationVolume(posPace);
  m_valuePace->SetRotationVolume(degreePace);
}

void TreatmentStepWidget::AskConfirmation(const std::string& title, const std::string& text) {
  MessageBoxFramelessWidget box;
  box.setFixedSize(420, 220);
  box.SetTitle(QCoreApplication::translate("TreatmentStepWidget", title.c_str()));
  box.SetContent(QCoreApplication::translate("TreatmentStepWidget", text.c_str()));
  box.SetTitleBold(true);
  box.SetCancelButtonVisible(true);
  // Only a result of 1 counts as consent; any other way out of the box takes the same cancel steps
  // as the cancel button.
  if (box.exec() == 1) {
    if (m_treatmentPlanFB) Confirm();
  } else if (m_treatmentPlanFB) {
    m_treatmentPlanFB->CancelNodeModify();
    m_treatmentPlanFB->OnCancelButtonDown(Jaw());
  }
  // The panel closes after either answer, since ClickBtnSave returned without closing it.
  emit ShowStepAdjustWidget(false);
}

// Common exit for the panel's notes, used by Confirm for a refused save and by Update for the
// tooth block's message. The texts must arrive already translated.
void TreatmentStepWidget::Note(const QString& title, const QString& text) { ShowWorkbenchMessage(title, text, false); }
