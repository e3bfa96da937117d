/*
 * Shows one of two pages under a pair of tabs and swaps them when a tab is clicked. It observes
 * the attachment block from construction to destruction, passing visibility changes down to it and
 * turning its message notifications into message boxes. The page on show is a child of the panel
 * while the other has no parent, and both the swap and the destructor depend on that.
 */
#include "design/AttachmentWidget.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "WorkbenchMessageBox.h"
#include "attachment/AttachmentFB.h"
#include "design/AutoAttachmentWidget.h"
#include "design/ManualAttachmentWidget.h"

namespace {
const char kTabStyle[] =
    "QPushButton{font-size:15px;color:rgba(255, 255, 255, 0.51);border:none;background:transparent;padding:0px;}"
    "QPushButton:checked{color:#FFFFFF;}";
}

// The pages have no parent: the one not shown is out of the layout and hidden,
// and the panel deletes both.
AttachmentWidget::AttachmentWidget(QWidget* parent)
    : QWidget(parent),
      m_mainLayout(new QVBoxLayout(this)),
      m_autoPage(new AutoAttachmentWidget(nullptr)),
      m_manualPage(new ManualAttachmentWidget(nullptr)),
      m_currentPage(m_manualPage),
      m_tabRow(new QHBoxLayout),
      m_autoTab(new QPushButton(WorkbenchText("auto attach", "自动附件"), this)),
      m_manualTab(new QPushButton(WorkbenchText("manual attach", "手动附件"), this)),
      m_tabs(new QButtonGroup(this)) {
  m_mainLayout->setContentsMargins(0, 0, 0, 0);
  m_mainLayout->setSpacing(0);
  m_tabs->addButton(m_autoTab);
  m_tabs->addButton(m_manualTab);
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("AttachmentWidget");
  // By class, not by name: the main window renames the panel.
  setStyleSheet(
      "AttachmentWidget{background-color:#2A3843;border:1px solid #303547;border-top-left-radius:10px;"
      "border-bottom-left-radius:10px;min-width:220px;max-width:220px;}");
  BuildTabs();
  m_mainLayout->addLayout(m_tabRow);
  m_mainLayout->addWidget(m_manualPage);
  // The panel keeps following its layout's size hint, so it resizes by itself when a page of
  // another height is swapped in.
  m_mainLayout->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  // The cast picks the overload that passes the button, which ClickButton compares with the two
  // tabs.
  connect(m_tabs, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this, &AttachmentWidget::ClickButton);
  // The result is null when the block is not found or has another type; every later use of m_block
  // checks for that.
  m_block = dynamic_cast<AttachmentFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ATTACHMENT));
  if (m_block) m_block->AddObserver(this);
}

AttachmentWidget::~AttachmentWidget() {
  if (m_block) m_block->RemoveObserver(this);
  // Adding the current page to the layout made it a child of the panel, so QWidget's destructor
  // deletes it. The other page has no parent and must be deleted here: with the manual page on
  // show, that is m_autoPage.
  if (m_currentPage != m_autoPage) delete m_autoPage;
  if (m_currentPage != m_manualPage) delete m_manualPage;
}

void AttachmentWidget::BuildTabs() {
  m_tabRow->setContentsMargins(20, 20, 20, 0);
  m_tabRow->setSpacing(12);
  m_autoTab->setCheckable(true);
  m_autoTab->setObjectName("btnAutoAttachment");
  m_manualTab->setCheckable(true);
  // This has to agree with m_currentPage, which starts as the manual page. Setting the check in
  // code does not emit buttonClicked, so no swap runs.
  m_manualTab->setChecked(true);
  m_manualTab->setObjectName("btnManualAttachment");
  m_autoTab->setStyleSheet(kTabStyle);
  m_manualTab->setStyleSheet(kTabStyle);
  m_tabRow->addWidget(m_manualTab);
  m_tabRow->addWidget(m_autoTab);
  m_tabRow->addStretch();
}

void AttachmentWidget::ClickButton(QAbstractButton* button) {
  QWidget* page = nullptr;
  if (button == m_autoTab) page = m_autoPage;
  if (button == m_manualTab) page = m_manualPage;
  // Clicking the tab already on show ends here, so the page is not taken out and put back.
  if (!page || page == m_currentPage) return;
  m_mainLayout->removeWidget(m_currentPage);
  // removeWidget only ends the layout's hold on the page. Clearing the parent also hides it and
  // leaves it parentless, as the destructor expects of the page not on show.
  m_currentPage->setParent(nullptr);
  m_mainLayout->addWidget(page);
  m_currentPage = page;
}

void AttachmentWidget::OnAttachmentVisibleChanged(int state) {
  if (!m_block) return;
  if (state == Qt::Checked) m_block->SetAttachmentVisible(true);
  if (state == Qt::Unchecked) m_block->SetAttachmentVisible(false);
}

void AttachmentWidget::Update(const SubjectContent& content, void* payload) {
  // The payload is untyped, so the message kind must be checked before the cast below: only this
  // kind is read as a pair of strings.
  if (content != SC_SHOW_MESSAGE_BOX || !payload) return;
  const auto* message = static_cast<const std::pair<std::string, std::string>*>(payload);
  // translate takes a plain char pointer, so this local keeps the bytes alive during the call. The
  // text itself is the lookup key.
  const QByteArray text = QByteArray::fromStdString(message->second);
  ShowWorkbenchMessage(WorkbenchText("note", "提示"), QCoreApplication::translate("AttachmentWidget", text.constData()),
                       false);
}
