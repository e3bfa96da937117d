/*
 * Stacks the translation rows, the rotation rows and a bottom line with caption and spin box into
 * one column without gaps. The constructor does the whole job, and the two row widgets handle
 * their own clicks.
 */
#include "design/AdjustCoordinateSystemWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "design/AdjustRotationXYZWidget.h"
#include "design/AdjustTranslationXYZWidget.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"

AdjustCoordinateSystemWidget::AdjustCoordinateSystemWidget(QWidget* parent) : QWidget(parent) {
  // Created without a parent; adding them to m_layout, which is installed on this widget, makes
  // them its children.
  m_translation = new AdjustTranslationXYZWidget;
  m_rotation = new AdjustRotationXYZWidget;
  m_layout = new QVBoxLayout(this);
  m_caption = new MolvraLabel(QString());
  m_spinBox = new MolvraSpinBox;

  setAttribute(Qt::WA_StyledBackground);
  setObjectName("AdjustCoordinateSystemWidget");
  setStyleSheet("QWidget#AdjustCoordinateSystemWidget{background-color: #2A3843;}");
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  m_layout->addWidget(m_translation);
  m_layout->addWidget(m_rotation);

  m_spinBox->setFixedWidth(65);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(0);
  bottom->setContentsMargins(20, 4, 20, 12);
  bottom->addWidget(m_caption);
  bottom->addStretch();
  bottom->addWidget(m_spinBox);
  m_layout->addLayout(bottom);
}
