#pragma once

#include <QList>
#include <QWidget>

#include "attachment/AttachmentFB.h"

class BorderTextButton;
class MolvraTextWrapLabel;
class QVBoxLayout;

// The automatic page: one button per case template; a click has the
// attachment block place that template's attachments.
class AutoAttachmentWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AutoAttachmentWidget(QWidget* parent = nullptr);

  // The template buttons, top to bottom.
  QList<BorderTextButton*> TemplateButtons() const { return m_buttons; }

 private slots:
  void ClickBtnOverbiteCase();
  void ClickmBtnXXXCase();
  void ClickBtnTeleportCase();
  void ClickBtnExtractPremolars();
  void ClickBtnOpenJawCase();
  void ClickBtnScatteredGapCase();
  void ClickBtnArchExpansionCase();

 private:
  void ApplyTemplate(AutoAttachmentType type);

  QList<BorderTextButton*> m_buttons;
  MolvraTextWrapLabel* m_hint;
  QVBoxLayout* m_mainLayout;
  AttachmentFB* m_block = nullptr;
};
