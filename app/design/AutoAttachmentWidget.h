#pragma once

#include <QList>
#include <QWidget>

class AttachmentFB;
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
  // The template numbers of the attachment rules: 0 molar distalization,
  // 1 extract premolars, 2 open bite, 3 deep overbite, 4 scattered gaps,
  // 5 expansion, 6 universal.
  void ApplyTemplate(int templateType);

  QList<BorderTextButton*> m_buttons;
  MolvraTextWrapLabel* m_hint;
  QVBoxLayout* m_mainLayout;
  AttachmentFB* m_block = nullptr;
};
