#pragma once

#include <QWidget>

class FunctionBlockManager;
class GrayTextButton;
class QGridLayout;
class QListView;
class SaveFinalStateFB;
class SaveTargetDelegate;
class SaveTargetModel;

// The saved targets of the open case, with delete and rename below the list.
// Talks only to the saved-states block; the window's owner opens and closes it.
class SaveTargetWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SaveTargetWidget(QWidget* parent = nullptr, FunctionBlockManager* blocks = nullptr);

  // Reloads the names from the block.
  void UpdateTargetList();
  // The new targets' name prefix: Chinese for language 0 only, English for
  // every other value, unset (-1) included, as the stored names have it.
  static QString TargetNamePrefix(int language);

  QListView* ListView() const { return m_listView; }
  GrayTextButton* DeleteButton() const { return m_deleteButton; }
  GrayTextButton* RenameButton() const { return m_renameButton; }
  SaveTargetModel* Model() const { return m_model; }
  SaveTargetDelegate* Delegate() const { return m_delegate; }

 private slots:
  void AddTargetScheme();
  void RemoveSelectedItem();
  void RenameSelectedItem();
  void RenameScheme(QString srcSchemeName, QString destSchemeName);
  void CheckTargetScheme();

 private:
  QGridLayout* m_layout;
  QListView* m_listView;
  GrayTextButton* m_deleteButton;
  GrayTextButton* m_renameButton;
  SaveTargetModel* m_model;
  SaveTargetDelegate* m_delegate;
  SaveFinalStateFB* m_finalState = nullptr;
};
