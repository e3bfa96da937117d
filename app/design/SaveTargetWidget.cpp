/*
 * Shows the saved targets and turns list clicks and the two buttons into calls on the saved-states
 * block. The delegate's signals and the buttons both end in this widget's slots. Adding and
 * deleting change the shown list first and then call the block; if the block refuses, the list is
 * reloaded from it so that both agree again. Without the block the widget still works on its own
 * list, but nothing is stored or restored.
 */
#include "design/SaveTargetWidget.h"

#include <QGridLayout>
#include <QListView>
#include <QMessageBox>
#include <map>
#include <string>
#include <vector>

#include "IniSetting.h"
#include "SharedHelpers.h"
#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/SaveTargetDelegate.h"
#include "design/SaveTargetModel.h"
#include "plan/SaveFinalStateFB.h"
#include "widgets/StyledControls.h"

SaveTargetWidget::SaveTargetWidget(QWidget* parent, FunctionBlockManager* blocks)
    : QWidget(parent),
      m_layout(new QGridLayout(this)),
      m_listView(new QListView(this)),
      m_deleteButton(new GrayTextButton(WorkbenchText("delete", "方案移除"), this)),
      m_renameButton(new GrayTextButton(WorkbenchText("rename", "方案重命名"), this)),
      m_model(new SaveTargetModel(this)),
      m_delegate(new SaveTargetDelegate(this)) {
  FunctionBlockManager* manager = blocks ? blocks : FunctionBlockManager::GetInstance();
  m_finalState = dynamic_cast<SaveFinalStateFB*>(manager->GetFunctionBlock(FB_SAVE_FINAL_STATE));

  setAttribute(Qt::WA_StyledBackground);
  setObjectName("SaveTargetWidget");
  setStyleSheet("QWidget#SaveTargetWidget{background-color: #2A3843;}");
  m_layout->setContentsMargins(16, 12, 16, 20);
  m_layout->setHorizontalSpacing(12);
  m_layout->setVerticalSpacing(12);
  m_listView->setObjectName("listView");
  m_listView->setStyleSheet(
      "QListView{border:0px; background-color:rgb(35, 47, 56);} \t\tQListView::item:selected{ background-color:rgb(65, "
      "134, 170); }");
  m_listView->setModel(m_model);
  m_listView->setItemDelegate(m_delegate);
  m_layout->addWidget(m_listView, 0, 0, 1, 2);
  m_layout->addWidget(m_deleteButton, 1, 0);
  m_layout->addWidget(m_renameButton, 1, 1);

  connect(m_delegate, &SaveTargetDelegate::AddTargetScheme, this, &SaveTargetWidget::AddTargetScheme);
  connect(m_delegate, &SaveTargetDelegate::RenameScheme, this, &SaveTargetWidget::RenameScheme);
  connect(m_delegate, &SaveTargetDelegate::CheckTargetScheme, this, &SaveTargetWidget::CheckTargetScheme);
  connect(m_deleteButton, &QPushButton::clicked, this, &SaveTargetWidget::RemoveSelectedItem);
  connect(m_renameButton, &QPushButton::clicked, this, &SaveTargetWidget::RenameSelectedItem);
}

void SaveTargetWidget::UpdateTargetList() {
  std::vector<std::string> names;
  // With no block the names stay empty, so the shown list is cleared.
  if (m_finalState) m_finalState->UpdateFinalStateList(names);
  QStringList list;
  for (const std::string& name : names) list << QString::fromStdString(name);
  m_model->setStringList(list);
}

QString SaveTargetWidget::TargetNamePrefix(int language) {
  return language == 0 ? QString("目标位方案") : QString("target plan");
}

void SaveTargetWidget::AddTargetScheme() {
  const QString prefix = TargetNamePrefix(IniSetting::GetLanguage());
  QStringList list = m_model->stringList();
  std::map<int, bool> used;
  // Collects the numbers already taken: "target plan3" marks 3. A name that leaves no plain number
  // after the prefix is removed, such as "abc", converts to 0 and marks 0. The loop works on a
  // copy of each name because remove() changes the string.
  for (QString name : list) used[name.remove(prefix).toInt()] = true;
  const QString name = prefix + QString::number(CountUnusedIndex(used));
  list << name;
  m_model->setStringList(list);
  if (!m_finalState) return;
  // The new name is already on screen at this point, so a failed save reloads the list to take it
  // off again before the warning appears.
  if (!m_finalState->RecordCurrentState(name.toStdString())) {
    qWarning("the target %s could not be saved", qUtf8Printable(name));
    UpdateTargetList();
    QMessageBox::warning(this, WorkbenchText("warning", "提示"),
                         WorkbenchText("The target could not be saved.", "目标位保存失败。"), QMessageBox::Ok);
  }
}

void SaveTargetWidget::CheckTargetScheme() {
  // The view makes the pressed row current before the delegate sees the release, so the current
  // index is the clicked target.
  const QModelIndex current = m_listView->currentIndex();
  if (!current.isValid() || !m_finalState) return;
  m_finalState->RecoveryStateData(current.data(Qt::DisplayRole).toString().toStdString());
}

void SaveTargetWidget::RemoveSelectedItem() {
  const QModelIndex current = m_listView->currentIndex();
  QStringList list = m_model->stringList();
  // The create row is valid in the view but has no entry in the string list: with three names its
  // row is 3, which equals the list size, and it cannot be deleted.
  if (!current.isValid() || current.row() >= list.size()) return;
  const QString name = list.takeAt(current.row());
  // Replacing the list resets the model and clears the current row, so a further delete needs a
  // new selection.
  m_model->setStringList(list);
  if (!m_finalState) return;
  if (!m_finalState->DeleteStateData(name.toStdString())) {
    qWarning("the target %s could not be deleted", qUtf8Printable(name));
    // The row was removed before the block was asked; reloading brings back a target that the
    // block still holds.
    UpdateTargetList();
    QMessageBox::warning(this, WorkbenchText("warning", "提示"),
                         WorkbenchText("The target could not be deleted.", "目标位删除失败。"), QMessageBox::Ok);
  }
}

void SaveTargetWidget::RenameSelectedItem() {
  const QModelIndex current = m_listView->currentIndex();
  // Only opens the delegate's editor. The rename itself happens when the editor commits, through
  // setModelData and then RenameScheme.
  if (current.isValid()) m_listView->edit(current);
}

void SaveTargetWidget::RenameScheme(QString srcSchemeName, QString destSchemeName) {
  if (m_finalState) m_finalState->RenameStateData(srcSchemeName.toStdString(), destSchemeName.toStdString());
}
