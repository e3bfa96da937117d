/*
 * Builds a small panel with a title, an explanation and one button, and hands over to manual
 * marking when the button is clicked. The jaw set through SetIsUpper changes nothing on the panel;
 * it is only kept and sent along with the signal.
 */
#include "wizard/AutoMarkFDIWidget.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/StyledControls.h"
#include "wizard/WizardPanelParts.h"

AutoMarkFDIWidget::AutoMarkFDIWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("AutoMarkFDIWidget");
  const TitledPanel body = RoundedTitledPanel(this);
  QFrame* frame = body.frame;
  QVBoxLayout* layout = body.layout;
  m_title = body.title;
  m_title->setText(PanelText("lost marker points, too many errors?", "丢失标记点，错误过多？"));
  m_text = PanelDescription(PanelText("It is recommended to click the button below to manually remark the tooth "
                                      "positions.",
                                      "建议点击下面按钮通过手动方式重新标记牙位。"),
                            60, frame);
  m_btnManualMark = new BorderTextButton(PanelText("manually re-mark", "手动方式标记牙位"), frame);
  m_btnManualMark->setObjectName("btnManualMark");
  layout->addWidget(m_title);
  layout->addWidget(m_text);
  layout->addWidget(m_btnManualMark);
  FitPanel(this);
  connect(m_btnManualMark, &QPushButton::clicked, this, &AutoMarkFDIWidget::ClickBtnManualMark);
}

void AutoMarkFDIWidget::ClickBtnManualMark() {
  // Hidden before the signal goes out, so a directly connected receiver shows the manual panel
  // when this one is already gone.
  hide();
  emit ShowManualMarkFDIWidget(true, m_isUpper);
}
