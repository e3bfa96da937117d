/*
 * Holds the shared helpers of the settings pages and dialogs: picking a text by language, building
 * named widgets and the two-column page, placing windows, and showing message boxes and avatars.
 * They keep no state of their own. The language is asked of IniSetting on each call, so a text
 * reflects the setting at the moment it is made.
 */
#include "net/SettingsUi.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "IniSetting.h"
#include "SharedHelpers.h"
#include "net/NetworkRequestFrame.h"
#include "net/PictureLoader.h"
#include "widgets/MessageBoxFramelessWidget.h"

namespace settings_ui {

bool IsEnglish() {
  const int language = IniSetting::GetLanguage();
  return language != -1 && language != 0;
}

QString ByLanguage(const char* english, const char* chinese) {
  return IsEnglish() ? QString(english) : QString::fromUtf8(chinese);
}

// Differs from IsEnglish for values such as 2, which count as English there but not here.
bool IsEnglishStrict() { return IniSetting::GetLanguage() == 1; }

// The button rules apply only to a button named "btnSave". The pressed rule must stay after the
// hover rule: a pressed button usually matches both, and the later one wins.
const char kFormStyle[] =
    "QLineEdit{border:1px solid #D9D9D9;border-radius:2px;font-size:16px;padding:8px 12px;background:#FFFFFF;}"
    "QLineEdit:hover{border:1px solid #40A9FF;}"
    "QPushButton#btnSave{background-color:#4186AA;border:none;border-radius:8px;color:#FFFFFF;font-size:16px;}"
    "QPushButton#btnSave:hover{background-color:#366F8D;}"
    "QPushButton#btnSave:pressed{background-color:#2F627C;}";

QLabel* NamedLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

QPushButton* FlatButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// Sets the page's layout, so the page must not have one already. On a page 760 px wide, the
// margins of 40 on each side, the left column of 160 and the gap of 64 leave 456 px for the right
// column, which also takes any extra width.
PageColumns TwoColumnPage(QWidget* page) {
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(40, 40, 40, 40);
  row->setSpacing(64);
  PageColumns columns;
  columns.left = new QFrame(page);
  columns.left->setObjectName("frame");
  columns.left->setFixedWidth(160);
  columns.leftColumn = new QVBoxLayout(columns.left);
  columns.leftColumn->setContentsMargins(0, 0, 0, 0);
  columns.right = new QFrame(page);
  columns.right->setObjectName("frame_2");
  columns.rightColumn = new QVBoxLayout(columns.right);
  columns.rightColumn->setContentsMargins(0, 0, 0, 0);
  columns.rightColumn->setSpacing(16);
  row->addWidget(columns.left);
  row->addWidget(columns.right, 1);
  return columns;
}

QFrame* DividerLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName("lineRow");
  line->setFixedHeight(1);
  return line;
}

// Needs the window's final size: 800 x 550 on a 1920 x 1080 screen is moved to (560, 265).
void CentreOnScreen(QWidget* window) {
  const QRect screen = QApplication::primaryScreen()->geometry();
  window->move((screen.width() - window->width()) / 2, (screen.height() - window->height()) / 2);
}

// Blocks until the box is closed. The size is fixed before centring, as the position depends on
// it.
int ShowBox(const QString& title, const QString& text) {
  MessageBoxFramelessWidget box;
  box.setFixedSize(420, 220);
  box.SetTitle(title);
  box.SetTitleBold(true);
  box.SetContent(text);
  box.SetCancelButtonVisible(false);
  CentreOnScreen(&box);
  return box.exec();
}

// objectName must be the label's own name, or the style rule will not match it. The radius is half
// the diameter, 80 for 160, which turns the square into a circle.
void ShowAvatar(QLabel* label, const QString& url, const QString& objectName, int diameter) {
  const int radius = diameter / 2;
  label->setStyleSheet(QString("QLabel#%1{width:%2px;height:%2px;border-radius:%3px;border:1px solid lightgrey;"
                               "background-color:#F5F5F5;}")
                           .arg(objectName)
                           .arg(diameter)
                           .arg(radius));
  label->setAlignment(Qt::AlignCenter);
  QImage picture;
  // The empty check comes first, so no request is made without an address.
  if (url.isEmpty() ||
      !PictureLoader::LoadFromBytes(NetworkRequestFrame::GetInstance()->GetUrlContent(url, false), &picture)) {
    picture.load(":/images/patientLogo.png");
  }
  label->setPixmap(RoundedPixmap(QPixmap::fromImage(picture), radius));
}

}  // namespace settings_ui
