#pragma once

#include <QWidget>

#include "core/Subject.h"

class AttachmentFB;
class AutoAttachmentWidget;
class ManualAttachmentWidget;
class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The attachment side panel: "manual attach" and "auto attach" tabs above
// one page; it shows the attachment block's failure notes (message 21).
class AttachmentWidget : public QWidget, public Observer {
  Q_OBJECT

 public:
  explicit AttachmentWidget(QWidget* parent = nullptr);
  // The block is a library static that outlives the panel.
  ~AttachmentWidget() override;

  // A check state: 2 shows the attachments, 0 hides them, 1 does nothing.
  void OnAttachmentVisibleChanged(int state);
  void Update(const SubjectContent& content, void* payload) override;

  QWidget* CurrentPage() const { return m_currentPage; }
  AutoAttachmentWidget* AutoPage() const { return m_autoPage; }
  ManualAttachmentWidget* ManualPage() const { return m_manualPage; }
  QPushButton* AutoTab() const { return m_autoTab; }
  QPushButton* ManualTab() const { return m_manualTab; }

 public slots:
  void ClickButton(QAbstractButton* button);

 private:
  void BuildTabs();

  QVBoxLayout* m_mainLayout;
  AutoAttachmentWidget* m_autoPage;
  ManualAttachmentWidget* m_manualPage;
  QWidget* m_currentPage;
  QHBoxLayout* m_tabRow;
  QPushButton* m_autoTab;
  QPushButton* m_manualTab;
  QButtonGroup* m_tabs;
  AttachmentFB* m_block = nullptr;
};
