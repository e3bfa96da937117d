/*
 * Builds a column of template buttons from a local table and ties each to a slot that names one
 * attachment type. The slots all end in ApplyTemplate, which hands the type to the attachment
 * block fetched at construction. The widget keeps no record of which template was chosen, so each
 * click is a new request.
 */
#include "design/AutoAttachmentWidget.h"

#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"
#include "attachment/AttachmentFB.h"
#include "widgets/StyledControls.h"
#include "widgets/TextWrapLabel.h"

AutoAttachmentWidget::AutoAttachmentWidget(QWidget* parent)
    : QWidget(parent),
      m_hint(new MolvraTextWrapLabel(WorkbenchText("Attachments will be automatically added after selecting template.",
                                                   "选择病例类型后自动添加附件"),
                                     this)),
      m_mainLayout(new QVBoxLayout(this)),
      m_block(dynamic_cast<AttachmentFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ATTACHMENT))) {
  m_mainLayout->setContentsMargins(20, 12, 20, 20);
  m_mainLayout->setSpacing(12);
  m_mainLayout->addWidget(m_hint);
  using Slot = void (AutoAttachmentWidget::*)();
  // Row order is both the order on screen and the index order of TemplateButtons(). For example,
  // "open bite" is the third row, so it is button 2, and its click runs ClickBtnOpenJawCase, which
  // applies AUTO_ATTACHMENT_OPEN_BITE. A new template needs a row here and a slot of its own.
  const struct {
    const char* english;
    const char* chinese;
    Slot slot;
  } templates[] = {
      {"molar distalization", "磨牙远移", &AutoAttachmentWidget::ClickBtnTeleportCase},
      {"extract premolars", "拔前磨牙", &AutoAttachmentWidget::ClickBtnExtractPremolars},
      {"open bite", "开颌病例", &AutoAttachmentWidget::ClickBtnOpenJawCase},
      {"deep overbite", "深覆颌病例", &AutoAttachmentWidget::ClickBtnOverbiteCase},
      {"scattered gaps", "散隙病例", &AutoAttachmentWidget::ClickBtnScatteredGapCase},
      {"expansion", "扩弓病例", &AutoAttachmentWidget::ClickBtnArchExpansionCase},
      {"universal attachments", "通用附件", &AutoAttachmentWidget::ClickmBtnXXXCase},
  };
  for (const auto& t : templates) {
    auto* button = new BorderTextButton(WorkbenchText(t.english, t.chinese), this);
    m_mainLayout->addWidget(button);
    // The slot comes from the table as a member pointer, so all of them must keep the same
    // signature: no arguments and no result.
    connect(button, &BorderTextButton::clicked, this, t.slot);
    m_buttons.append(button);
  }
  setFixedWidth(220);
}

// The clicked signal does not say which template was meant, so each of these slots supplies the
// type for its button.
void AutoAttachmentWidget::ClickBtnOverbiteCase() { ApplyTemplate(AUTO_ATTACHMENT_DEEP_OVERBITE); }
void AutoAttachmentWidget::ClickmBtnXXXCase() { ApplyTemplate(AUTO_ATTACHMENT_UNIVERSAL); }
void AutoAttachmentWidget::ClickBtnTeleportCase() { ApplyTemplate(AUTO_ATTACHMENT_MOLAR_DISTALIZATION); }
void AutoAttachmentWidget::ClickBtnExtractPremolars() { ApplyTemplate(AUTO_ATTACHMENT_PREMOLAR_EXTRACTION); }
void AutoAttachmentWidget::ClickBtnOpenJawCase() { ApplyTemplate(AUTO_ATTACHMENT_OPEN_BITE); }
void AutoAttachmentWidget::ClickBtnScatteredGapCase() { ApplyTemplate(AUTO_ATTACHMENT_GAP); }
void AutoAttachmentWidget::ClickBtnArchExpansionCase() { ApplyTemplate(AUTO_ATTACHMENT_EXPAND_ARCH); }

// The block places the template's attachments; it removes none of the
// user's earlier ones.
void AutoAttachmentWidget::ApplyTemplate(AutoAttachmentType type) {
  // Without a block the buttons still show, but a click does nothing.
  if (m_block) m_block->AutoAddAttachment(type);
}
