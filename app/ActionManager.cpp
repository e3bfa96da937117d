/*
 * Decides which checkable actions may be on together. A static table gives each action's texts and
 * its conflicts with other ids; the constructor turns it into QActions and two lookup maps. A
 * toggled signal runs through OnToggled into Process, which unchecks displaced actions, refuses a
 * blocked one, keeps checked_ in checking order and emits ToggleAction. Unchecking inside Process
 * fires toggled again, so Process is re-entered and checked_ can change during the outer call.
 */
#include "ActionManager.h"

#include <QAction>

#include <vector>

#include "IniSetting.h"

namespace {

struct ActionRow {
  int id;
  const char* english;
  const char* chinese;
  // The relation is one-way unless both rows name each other: checking 31 unchecks 28, while
  // checking 28 leaves 31 on.
  std::vector<int> switchedOffBy;  // checking one of these switches the row off
  std::vector<int> blocks;         // these cannot be checked while the row is
};

const std::vector<ActionRow>& ActionTable() {
  static const std::vector<ActionRow> table = {
      {0, "bite", "咬𬌗", {16}, {}},
      {1, "section", "截面", {11, 16, 17, 14, 7, 30}, {}},
      {2, "collision", "碰撞", {16, 13, 6}, {}},
      {3, "single tooth", "单牙", {16}, {}},
      {4, "grid", "网格", {16}, {}},
      {5, "comparation", "叠加", {16}, {}},
      {6, "IPR", "去釉", {16, 2}, {}},
      {7, "attachment", "附  件", {14, 11, 29, 1, 32}, {28, 16}},
      {8, "gum", "牙龈", {}, {}},
      {9, "simulation", "投影", {16}, {}},
      {10, "render", "渲染", {16}, {}},
      {11, "AI align", "AI 排牙", {14, 7, 30, 23, 1, 16, 32}, {28}},
      {12, "extraction", "拔  牙", {16}, {}},
      {13, "IPR", "去  釉", {16, 2}, {}},
      {14, "bite jump", "咬𬌗跳跃", {7, 30, 11, 29, 16, 17, 1}, {28}},
      {15, "measurement", "测  量", {16, 17}, {}},
      {16,
       "FACC",
       "FACC",
       {0, 1, 2, 3, 4, 5, 13, 7, 9, 10, 11, 12, 14, 15, 17, 18, 19, 20, 21, 22, 23, 30, 26, 27, 28, 29},
       {}},
      {17, "coordinate", "牙坐标", {16, 14, 15, 1}, {}},
      {18, "move table", "移动表", {16}, {}},
      {19, "bolton", "bolton", {16}, {}},
      {20, "tooth width", "牙  宽", {16}, {}},
      {21, "save target", "目标位保存", {16}, {}},
      {22, "synchronize", "同  步", {16}, {}},
      {23, "staging", "分步设计", {11, 16}, {}},
      {24, "", "", {}, {}},
      {25, "", "", {}, {}},
      {26, "", "", {16}, {}},
      {27, "", "", {16}, {}},
      {28, "", "", {7, 14, 11, 29, 16, 31, 32}, {}},
      {29, "", "", {14, 7, 30, 16, 32}, {28}},
      {30, "attachment", "附件", {14, 11, 29, 16, 1}, {}},
      {31, "tooth", "牙齿", {}, {}},
      {32, "eruption cap", "萌出帽", {11, 7, 29}, {28}},
      {33, "file dir", "文件目录", {}, {}},
  };
  return table;
}

}  // namespace

ActionManager* ActionManager::GetInstance() {
  static ActionManager manager;
  return &manager;
}

ActionManager::ActionManager() {
  const int language = IniSetting::GetLanguage();
  // Both 0 and -1 pick the Chinese texts; the choice is made once, when the manager is built.
  const bool english = language != -1 && language != 0;
  for (const ActionRow& row : ActionTable()) {
    auto* action = new QAction(QString::fromUtf8(english ? row.english : row.chinese), this);
    action->setCheckable(true);
    action->setChecked(false);
    actions_[row.id] = action;
    connect(action, &QAction::toggled, this, &ActionManager::OnToggled);
  }
  // Needs a second pass because rows name later ids: row 0 refers to 16, and actions_[16] would
  // insert a null pointer if that action did not exist yet.
  for (const ActionRow& row : ActionTable()) {
    QAction* action = actions_[row.id];
    for (int id : row.switchedOffBy) switchOff_[action].append(actions_[id]);
    for (int id : row.blocks) blocks_[action].append(actions_[id]);
  }
}

QAction* ActionManager::GetAction(const int& id) { return actions_.value(id, nullptr); }

void ActionManager::OnToggled(bool checked) {
  if (auto* action = qobject_cast<QAction*>(sender())) Process(action, checked);
}

void ActionManager::Process(QAction* action, bool checked) {
  if (!checked) {
    checked_.removeAll(action);
    emit ToggleAction(action, false);
    return;
  }
  // Switch-offs first, over the list as it was: the nested processing of
  // each switched-off action changes the live list.
  const QVector<QAction*> before = checked_;
  for (QAction* other : before)
    if (switchOff_.value(other).contains(action)) other->setChecked(false);
  for (QAction* other : checked_) {
    if (blocks_.value(other).contains(action)) {
      // Row 7 blocks 28, so with 7 checked a click on 28 is undone here, and the nested call
      // announces 28 as false. The return must follow at once, because that call may alter the
      // list being walked.
      action->setChecked(false);
      return;
    }
  }
  if (!checked_.contains(action)) checked_.append(action);
  emit ToggleAction(action, action->isChecked());
}

void ActionManager::SetActionChecked(const int& id, bool checked) {
  QAction* action = GetAction(id);
  if (!action) return;
  action->setChecked(checked);
  // An accepted change of state is therefore announced twice: by toggled inside setChecked, then
  // by this call.
  Process(action, checked);
}

void ActionManager::UncheckAll() {
  // Each uncheck removes an entry from checked_, so the loop walks a copy.
  const QVector<QAction*> copy = checked_;
  for (QAction* action : copy) action->setChecked(false);
}
