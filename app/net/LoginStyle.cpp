/*
 * Supplies the shared looks, texts and notices of the sign-in pages. The text helpers pass on to
 * the workbench functions, while MakeCard builds the card layout and applies ResetPageStyle, whose
 * rules find their widgets by object name.
 */
#include "net/LoginStyle.h"

#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"

namespace LoginStyle {

QString ImageButton(const QString& stem) {
  // One arg call fills all three markers: the stem "close" gives close_normal, close_hover and
  // close_press.
  return QString(
             "QPushButton{border:none;background:transparent;image:url(:/images/%1_normal.svg);}"
             "QPushButton:hover{image:url(:/images/%1_hover.svg);}"
             "QPushButton:pressed{image:url(:/images/%1_press.svg);}")
      .arg(stem);
}

bool IsEnglish() { return WorkbenchIsEnglish(); }

QString Text(const char* english, const char* chinese) { return WorkbenchText(english, chinese); }

void ShowWarning(const QString& content) { ShowWorkbenchMessage(Text("warning", "警告"), content, false); }

QVBoxLayout* MakeCard(QWidget* page, int maxWidth) {
  auto* outer = new QGridLayout(page);
  // In a 480 px window a row gets 480 - 2 * 8 - 2 * 56 = 352 px, which leaves 32 px beside a 320
  // px button.
  outer->setContentsMargins(8, 0, 8, 8);
  auto* card = new QFrame(page);
  // The name must match QFrame#frame in ResetPageStyle, or the card loses its white background and
  // round corners.
  card->setObjectName("frame");
  card->setMaximumWidth(maxWidth);
  // The card sits in the middle cell of a 3 x 3 grid; the expanding spacers on its four sides
  // share the free space and centre it.
  outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
  outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
  outer->addWidget(card, 1, 1);
  outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
  outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
  auto* column = new QVBoxLayout(card);
  // 64 above and below; the sides give 8 each so that a 320 px row fits the
  // 480 px login window with room to spare.
  column->setContentsMargins(56, 64, 56, 64);
  column->setSpacing(20);
  // Set on the page, the sheet also reaches widgets that the caller adds to the column later.
  page->setStyleSheet(ResetPageStyle());
  return column;
}

// The digit rule matches edits whose dynamic property "digit" is true; set the property before the
// style is first applied, as a later change needs a repolish.
QString ResetPageStyle() {
  return "QFrame#frame{background-color:white;border-radius:12px;}"
         "QLabel{color:#2C3941;font-size:20px;}"
         "QLabel#txtResetPassword,QLabel#txtMessageVerification,QLabel#txtTitle{font-size:32px;color:#2C3941;}"
         "QLabel#txtError{color:#FF0000;font-size:16px;}"
         "QLineEdit{background-color:#F8F8F8;border:1px solid #C8C8C8;border-radius:8px;font-size:20px;"
         "color:#2C3941;padding-left:16px;min-height:52px;}"
         "QLineEdit[digit=\"true\"]{padding-left:0px;}"
         "QPushButton#btnConfirm,QPushButton#btnSignIn{background-color:#3F718A;color:white;font-size:20px;"
         "border:none;border-radius:8px;min-width:320px;min-height:52px;}"
         "QPushButton#btnConfirm:hover,QPushButton#btnSignIn:hover{background-color:rgba(63, 113, 138, 0.7);}"
         "QPushButton#btnConfirm:pressed,QPushButton#btnSignIn:pressed{background-color:rgba(63, 113, 138, 0.27);}";
}

}  // namespace LoginStyle
