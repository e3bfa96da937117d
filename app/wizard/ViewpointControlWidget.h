#pragma once

#include <QWidget>

#include <functional>
#include <map>

#include "core/ToothID.h"

class ActionManager;
class FunctionBlockManager;
class QAction;
class QPushButton;
class QToolButton;
class ViewpointControlFB;

// The strip of nine buttons over the 3-D view: the seven standard views
// through the view-point block, and the upper-only and lower-only toggles
// (actions 24 and 25). The toggles' state lives in their actions, the jaws
// shown in the block manager, the camera in the view-point block.
class ViewpointControlWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ViewpointControlWidget(QWidget* parent = nullptr, FunctionBlockManager* blocks = nullptr,
                                  ActionManager* actions = nullptr);

  QToolButton* OnlyUpperButton() const { return m_btnOnlyUpper; }
  QToolButton* OnlyLowerButton() const { return m_btnOnlyLower; }
  // The seven view buttons, left to right.
  QList<QPushButton*> ViewButtons() const;

 public slots:
  void SetAllButtonEnable(bool enable);
  void SetUpperButtonEnable(bool enable);
  void SetLowerButtonEnable(bool enable);
  void DisplayFrontViewpoint();

 signals:
  void UpdateScreen();
  void UpdateArchVisible(ArchType type);

 private slots:
  void DisplayBackViewpoint();
  void DisplayLeftViewpoint();
  void DisplayRightViewpoint();
  void Display45Viewpoint();
  void DisplayUpperViewpoint();
  void DisplayLowerViewpoint();
  void ToggleAction(QAction* action, bool checked);

 private:
  void BuildForm();
  QPushButton* AddViewButton(const char* name, const char* normal, const char* hover, const char* press);
  QToolButton* AddJawButton(const char* name, int actionId);
  void OnlyUpper(bool checked);
  void OnlyLower(bool checked);
  void Uncheck(int actionId);
  bool CanTurn() const;
  bool ArchExists(ArchType arch) const;

  FunctionBlockManager* m_blocks;
  ActionManager* m_actions;
  ViewpointControlFB* m_viewpoint = nullptr;
  std::map<int, std::function<void(bool)>> m_handlers;
  QToolButton* m_btnOnlyUpper = nullptr;
  QPushButton* m_btnUpper = nullptr;
  QPushButton* m_btnFront = nullptr;
  QPushButton* m_btnRight = nullptr;
  QPushButton* m_btn45 = nullptr;
  QPushButton* m_btnLeft = nullptr;
  QPushButton* m_btnBack = nullptr;
  QPushButton* m_btnLower = nullptr;
  QToolButton* m_btnOnlyLower = nullptr;
};
