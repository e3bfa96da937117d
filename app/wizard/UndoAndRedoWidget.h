#pragma once

#include <QWidget>

class FunctionBlockManager;
class IntializeButton;
class QHBoxLayout;
class QPushButton;
class SaveFinalStateFB;

// The undo, redo and initialize buttons at the top right of the 3-D view.
// Undo and redo act on whichever of the move and repair blocks are open,
// the move block first; the initialize button is in the bar only while it
// is shown.
class UndoAndRedoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit UndoAndRedoWidget(QWidget* parent = nullptr, FunctionBlockManager* blocks = nullptr);

  void SetInitializeButtonVisible(bool visible);
  bool IsInitializeButtonVisible() const;

  QHBoxLayout* Layout() const { return m_layout; }
  QPushButton* UndoButton() const { return m_btnUndo; }
  QPushButton* RedoButton() const { return m_btnRedo; }
  QPushButton* SettingButton() const { return m_btnSetting; }
  IntializeButton* InitializeButton() const { return m_btnInitialize; }

 private slots:
  void ClickBtnUndo();
  void ClickBtnRedo();
  void ClickBtnSetting();
  void ClickBtnInitialize();

 private:
  QPushButton* AddButton(const char* name);

  FunctionBlockManager* m_blocks;
  QHBoxLayout* m_layout;
  QPushButton* m_btnUndo;
  QPushButton* m_btnRedo;
  QPushButton* m_btnSetting;
  IntializeButton* m_btnInitialize;
  SaveFinalStateFB* m_finalState = nullptr;
};
