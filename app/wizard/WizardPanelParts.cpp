/*
 * Builds the styled Qt pieces that side panels are put together from, and fits them to their
 * content. The builders hand the new widget or layout to the parent passed in, which then owns it,
 * and return a plain pointer for the caller to fill. Styles select by object name, so a widget
 * renamed later loses its look. Texts and heights follow the language setting at the moment of the
 * call. Fitting comes last, once texts and children are in place, because it measures what is
 * there.
 */
#include "wizard/WizardPanelParts.h"

#include <QFrame>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <algorithm>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"
#include "widgets/StyledControls.h"

QString PanelText(const char* english, const char* chinese) { return WorkbenchText(english, chinese); }
int PanelHeight(int english, int chinese) { return WorkbenchIsEnglish() ? english : chinese; }

QFrame* PanelFrame(const QString& objectName, const QString& corners, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(objectName);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  // Equal minimum and maximum widths pin the frame at 220 px. The name in the selector keeps the
  // style off frames nested inside this one.
  frame->setStyleSheet(
      QString("QFrame#%1{min-width:220px;max-width:220px;background:#343F48;%2}").arg(objectName, corners));
  return frame;
}

QVBoxLayout* PanelLayout(QWidget* owner, const QString& objectName, int spacing, int margins) {
  auto* layout = new QVBoxLayout(owner);
  layout->setObjectName(objectName);
  layout->setSpacing(spacing);
  layout->setContentsMargins(margins, margins, margins, margins);
  return layout;
}

QLabel* PanelLabel(const QString& objectName, int pixelSize, const QString& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setStyleSheet(QString("QLabel#%1{font-size:%2px;color:%3;}").arg(objectName).arg(pixelSize).arg(color));
  return label;
}

TitledPanel RoundedTitledPanel(QWidget* panel) {
  panel->setWindowTitle("Form");
  panel->resize(220, 60);
  // No margin or spacing here, so the frame reaches the panel's edges and the inner column's 20 px
  // are the only inset.
  auto* outer = PanelLayout(panel, "verticalLayout_2", 0, 0);
  QFrame* frame = PanelFrame("frame", "border-radius:10px;", panel);
  outer->addWidget(frame);
  QVBoxLayout* layout = PanelLayout(frame, "titleLayout", 12, 20);
  return {frame, layout, PanelLabel("txtTitle", 15, kPanelWhite, frame)};
}

QFrame* PanelLine(const QString& objectName, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(objectName);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedHeight(1);
  line->setStyleSheet(QString("QFrame#%1{background:rgba(0, 0, 0, 43);border:none;}").arg(objectName));
  return line;
}

namespace {
// Inside the 220 px frame with its 20 px margins.
constexpr int kTextWidth = 180;
}  // namespace

PlainTextEdit* PanelDescription(const QString& text, int height, QWidget* parent) {
  auto* box = new PlainTextEdit(parent);
  SetPanelDescription(box, text, height);
  return box;
}

// Can be called again on the same box: the height is worked out afresh from the new text, so a
// shorter text brings the box back down to `height`. With a height of 60, a text needing 75 px
// gives 75 and one needing 30 px gives 60.
void SetPanelDescription(PlainTextEdit* box, const QString& text, int height) {
  box->setPlainText(text);
  QFont font = box->font();
  // Only this copy of the font changes, for measuring. It has to match the size the box is drawn
  // with, or the lines would wrap at other places than measured.
  font.setPixelSize(13);  // the box's style
  // The 10000 is just a height no description reaches; the width alone decides where the text
  // wraps.
  const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, kTextWidth, 10000), Qt::TextWordWrap, text);
  box->setFixedHeight(std::max(height, needed.height()));
}

void FitPanel(QWidget* panel) {
  // The sheets' fonts apply at polishing, which showing would do too late.
  panel->ensurePolished();
  // A changed text has only posted its new size so far.
  for (QLayout* inner : panel->findChildren<QLayout*>()) inner->invalidate();
  // This first size serves as the upper bound for the width below.
  panel->adjustSize();
  // Wrapped texts are measured at the width the frame allows, not at the
  // wider width the description boxes would like.
  QLayout* layout = panel->layout();
  // Only a layout with wrapping content has a height that depends on its width; for others the
  // adjusted size stands. If the panel came out 256 px wide and the layout allows 220, the height
  // is measured again at 220, where the text takes more lines. The layout's minimum height is the
  // floor, so fixed-height boxes are not squeezed.
  if (layout && layout->hasHeightForWidth()) {
    const int width = std::min(panel->width(), layout->maximumSize().width());
    panel->resize(width, std::max(layout->totalHeightForWidth(width), layout->totalMinimumSize().height()));
  }
}

// Tries 13, 12 and 11 px and falls back to 10 px without measuring it. With 4 px spare on each
// side, a text 176 px wide at 12 px needs 184 and fails; at 11 px and 161 px wide it needs 169 and
// fits in 180.
void FitPanelButtonText(QPushButton* button) {
  QFont font = button->font();
  int size = 13;
  for (; size > 10; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(button->text()) + 8 <= kTextWidth) break;
  }
  // A text that fits at 13 px leaves the style sheet untouched. Otherwise the rule is appended,
  // since of two equally specific rules the later one wins.
  if (size < 13) button->setStyleSheet(button->styleSheet() + QString("QPushButton{font-size:%1px;}").arg(size));
}

QFrame* PanelSection(const QString& objectName, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(objectName);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  // The panel's colour shows through; a section draws no box of its own.
  frame->setStyleSheet(QString("QFrame#%1{border:none;background:transparent;}").arg(objectName));
  return frame;
}

QLabel* PanelPicture(const QString& objectName, const QString& resource, QWidget* parent) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(objectName);
  // A background image adds nothing to a label's size hint, so without a minimum the layout could
  // shrink the picture away.
  picture->setMinimumSize(180, 180);
  picture->setStyleSheet(QString("QLabel#%1{background-image:url(%2);background-repeat:no-repeat;"
                                 "background-position:center;}")
                             .arg(objectName, resource));
  return picture;
}
