/*
 * Asks whether a scheme is exported as a video or as STL data, and reports the choice by a signal.
 * The caller sets the scheme's name and date first; they are shown in the header and sent along
 * with either signal. The dialog exports nothing itself and closes after any of its three buttons.
 */
#include "cases/SchemeExportTypeDialog.h"
#include "widgets/RoundedMask.h"

#include <QBitmap>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace {

// A template: %1 is the button's object name and %2 an optional border rule. For exportSTLBtn, %2
// becomes empty, so no border rule is written and the button differs from the video one.
const char* kExportButtonStyle =
    "QPushButton#%1{font-size:14px;font-family:\"Microsoft YaHei\";background-color:rgba(0, 0, 0, 0.03);"
    "border-radius:4px;%2}"
    "QPushButton#%1:pressed{background-color:rgb(85, 170, 255);}";

// The tops are relative to the white frame: 46 and 94 with a height of 40 leave 8 pixels between
// the buttons, and 16 + 224 leaves 16 of the frame's 256 on the right.
QPushButton* MakeExportButton(QWidget* parent, const char* name, const char* text, int top, bool borderless) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  button->setGeometry(16, top, 224, 40);
  button->setStyleSheet(QString(kExportButtonStyle).arg(name, borderless ? "border:none;" : ""));
  return button;
}

}  // namespace

SchemeExportTypeDialog::SchemeExportTypeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("SchemeExportTypeDialog");
  // Nothing is laid out automatically, so the sizes have to agree: the white frame at (8,64)
  // measures 256 by 150 and leaves an 8 pixel rim, as 8 + 256 + 8 = 272 and 64 + 150 + 8 = 222.
  resize(272, 222);
  KeepRoundedCorners(this, 8);
  setStyleSheet("QDialog#SchemeExportTypeDialog{background-color:rgb(65, 134, 170);}");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

  // Names and dates are the user's own text: never rich text.
  m_nameLabel = new QLabel(QString::fromUtf8("方案名称"), this);
  m_nameLabel->setObjectName("schemeNameLabel");
  m_nameLabel->setTextFormat(Qt::PlainText);
  m_nameLabel->setGeometry(12, 12, 201, 21);
  m_nameLabel->setStyleSheet("font-size:15px;font-family:\"PingFang SC\";color:white;");
  m_dateLabel = new QLabel("22/01/20 18:21", this);
  m_dateLabel->setObjectName("schemeDateLabel");
  m_dateLabel->setTextFormat(Qt::PlainText);
  m_dateLabel->setGeometry(12, 37, 248, 21);
  m_dateLabel->setStyleSheet("font-size:13px;font-family:\"PingFang SC\";color:rgba(255, 255, 255, 0.51);");

  auto* closeButton = new QPushButton(this);
  closeButton->setObjectName("btnClose");
  closeButton->setGeometry(230, 10, 26, 26);
  closeButton->setFixedSize(26, 26);
  closeButton->setStyleSheet(
      "QPushButton#btnClose{background:transparent;border:none;image:url(:/images/btnCloseBule_normal.svg);}"
      "QPushButton#btnClose:hover{image:url(:/images/btnCloseBule_hover.svg);}"
      "QPushButton#btnClose:pressed{image:url(:/images/btnCloseBule_press.svg);}");

  auto* bottom = new QFrame(this);
  bottom->setObjectName("bottomFrame");
  bottom->setFrameShape(QFrame::StyledPanel);
  bottom->setFrameShadow(QFrame::Raised);
  bottom->setGeometry(8, 64, 256, 150);
  bottom->setStyleSheet("QFrame#bottomFrame{background-color:white;}");
  auto* caption = new QLabel(QString::fromUtf8("选择导出类型"), bottom);
  caption->setObjectName("label");
  caption->setGeometry(0, 16, 256, 18);
  caption->setAlignment(Qt::AlignCenter);
  caption->setStyleSheet("font-size:13px;font-family:\"Microsoft YaHei UI\";");
  QPushButton* video = MakeExportButton(bottom, "exportVideoBtn", "导出为 方案视频", 46, true);
  video->setAutoDefault(true);
  video->setDefault(false);
  QPushButton* stl = MakeExportButton(bottom, "exportSTLBtn", "导出为 STL数据", 94, false);

  connect(video, &QPushButton::clicked, this, &SchemeExportTypeDialog::OnClickExportVideoBtn);
  connect(stl, &QPushButton::clicked, this, &SchemeExportTypeDialog::OnClickExportSTLBtn);
  // Closes without emitting either of the Show signals, so no export follows.
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// Keeps the name besides showing it, because the signals send the member and not the label's text.
// The same holds for the date.
void SchemeExportTypeDialog::SetSchemeName(QString name) {
  m_schemeName = name;
  m_nameLabel->setText(name);
}

void SchemeExportTypeDialog::SetSchemeDate(QString date) {
  m_schemeDate = date;
  m_dateLabel->setText(date);
}

// The export dialog the choice leads to is shown before this one closes.
void SchemeExportTypeDialog::OnClickExportVideoBtn() {
  // Directly connected slots run inside emit, so this dialog closes only after they have returned.
  emit ShowSchemeExportVideoDialog(m_schemeName, m_schemeDate);
  close();
}

void SchemeExportTypeDialog::OnClickExportSTLBtn() {
  emit ShowSchemeExportSTLDialog(m_schemeName, m_schemeDate);
  close();
}

void SchemeExportTypeDialog::paintEvent(QPaintEvent* event) {
  PaintStyledBackground(this);
  QDialog::paintEvent(event);
}
