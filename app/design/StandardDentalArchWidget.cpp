/*
 * Stacks two icon buttons and forwards their clicks to the dental arch function block as Scale
 * calls, false from the expand button and true from the shrink button. The block is looked up
 * once, in the constructor, and both click slots share that pointer. The jaw setters swap icons
 * only and do not change what a click does.
 */
#include "design/StandardDentalArchWidget.h"

#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

#include "arch/DentalArchFB.h"
#include "core/FunctionBlockManager.h"

namespace {

// The object name doubles as the style sheet's id selector: arg() replaces both %1 marks, so
// "ExpandButton" gives QToolButton#ExpandButton in the normal and the pressed rule.
QToolButton* ArchButton(const char* name, const char* icon) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setIcon(QIcon(icon));
  button->setIconSize(QSize(32, 32));
  button->setStyleSheet(QString("QToolButton#%1{min-width:80px; max-width:80px; min-height:48px; max-height:48px; "
                                "border-radius:8px; background-color: rgba(255, 255, 255, 0.07);} "
                                "QToolButton#%1:pressed{background-color: rgba(255, 255, 255, 0.17);}")
                            .arg(name));
  return button;
}

}  // namespace

StandardDentalArchWidget::StandardDentalArchWidget(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  layout->setContentsMargins(20, 20, 20, 20);
  m_expand = ArchButton("ExpandButton", ":/images/imageUpperDentalArchExpand.svg");
  m_shrink = ArchButton("ShrinkButton", ":/images/imageUpperDentalArchShrink.svg");
  layout->addWidget(m_expand);
  layout->addWidget(m_shrink);
  // The cast gives null when the lookup returns null or a block of another type, and the slots
  // then ignore clicks. A block registered later is not picked up.
  m_block = dynamic_cast<DentalArchFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_DENTAL_ARCH));
  connect(m_expand, &QToolButton::clicked, this, &StandardDentalArchWidget::ClickExpandButton);
  connect(m_shrink, &QToolButton::clicked, this, &StandardDentalArchWidget::ClickShrinkButton);
}

void StandardDentalArchWidget::SetUpperJawIcons() {
  m_expand->setIcon(QIcon(":/images/imageUpperDentalArchExpand.svg"));
  m_expand->setIconSize(QSize(32, 32));
  m_shrink->setIcon(QIcon(":/images/imageUpperDentalArchShrink.svg"));
  m_shrink->setIconSize(QSize(32, 32));
}

void StandardDentalArchWidget::SetLowerJawIcons() {
  m_expand->setIcon(QIcon(":/images/imageLowerDentalArchExpand.svg"));
  m_expand->setIconSize(QSize(32, 32));
  m_shrink->setIcon(QIcon(":/images/imageLowerDentalArchShrink.svg"));
  m_shrink->setIconSize(QSize(32, 32));
}

void StandardDentalArchWidget::ClickExpandButton() {
  if (m_block) m_block->Scale(false);
}

void StandardDentalArchWidget::ClickShrinkButton() {
  if (m_block) m_block->Scale(true);
}
