/*
 * Builds either of two instruction panels from a constant table, so brackets and attachments share
 * all the layout code. The constructor picks the table, stacks picture, title, instructions and
 * video link in one column, and connects the link to a signal that carries the table's video name.
 */
#include "wizard/LassoRemovalWidget.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "SmallSharedWidgets.h"
#include "widgets/StyledControls.h"
#include "wizard/WizardPanelParts.h"

namespace {

// Holds what differs between the two panels. The pointers refer to string literals, which live as
// long as the program. Only the English height is stored, because the other height passed to
// PanelHeight is 88 for both.
struct Removal {
  const char* objectName;
  const char* layoutName;
  const char* picture;
  const char* resource;
  const char* titleEnglish;
  const char* titleChinese;
  const char* textEnglish;
  const char* textChinese;
  int englishHeight;
  const char* video;
};

// The entries are matched to the struct by position. All but the height are plain strings, so two
// swapped entries would still compile.
const Removal kBrackets{"RemoveBracketWidget",
                        "verticalLayout",
                        "imageRemoveBracket",
                        ":/images/imageRemoveBracket.png",
                        "remove bracket",
                        "去除托槽",
                        "Right hold to circle the bracket and then left click to remove. Brackets "
                        "will be erased and holes will be filled automatically.",
                        "使用套索工具圈选托槽并点击去除，系统将自动识别托槽去除并自动填补模型。",
                        88,
                        "auto_play_remove_bracket"};
const Removal kAttachments{"RemoveAttachWidget",
                           "verticalLayout_2",
                           "imageRemoveAttachment",
                           ":/images/imageRemoveAttachment.png",
                           "remove attachment",
                           "去除附件",
                           "Right hold to circle the attachment and then left click to remove. "
                           "Attachments will be erased and holes will be filled automatically.",
                           "使用套索工具圈选附件并点击去除，系统将自动识别附件去除并自动填补模型。",
                           118,
                           "auto_play_remove_attach"};

}  // namespace

LassoRemovalWidget::LassoRemovalWidget(Removes removes, QWidget* parent) : QWidget(parent) {
  // Anything other than kBrackets takes the attachment table, so a third enumerator would need a
  // branch of its own here.
  const Removal& removal = removes == Removes::kBrackets ? kBrackets : kAttachments;
  // Has no parent until it is added to the layout below, which hands it to the frame.
  m_videoLink = new OperateVideoWidget;
  m_describe = PanelDescription(PanelText(removal.textEnglish, removal.textChinese),
                                PanelHeight(removal.englishHeight, 88), nullptr);
  setObjectName(removal.objectName);
  setWindowTitle("Form");
  resize(220, 247);
  auto* outer = PanelLayout(this, removal.layoutName, 0, 0);
  QFrame* frame = PanelFrame("frame", kPanelLeftCorners, this);
  outer->addWidget(frame);
  auto* layout = PanelLayout(frame, "titleLayout", 12, 20);
  layout->addWidget(PanelPicture(removal.picture, removal.resource, frame));
  QLabel* title = PanelLabel("txtTitle", 15, kPanelWhite, frame);
  title->setText(PanelText(removal.titleEnglish, removal.titleChinese));
  layout->addWidget(title);
  layout->addWidget(m_describe);
  layout->addWidget(m_videoLink);
  FitPanel(this);

  // The lambda copies this pointer and needs nothing else from the table. With the panel as
  // context object, the connection ends when the panel is destroyed.
  const char* video = removal.video;
  connect(m_videoLink, &OperateVideoWidget::linkClicked, this,
          [this, video] { emit triggerOnOperateVideoPlay(video); });
}
