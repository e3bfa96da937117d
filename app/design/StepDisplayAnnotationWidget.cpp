/*
 * Builds a fixed two-row legend of icon and caption pairs. One table drives it: the constructor
 * splits each entry into an icon item and a text item, then turns both lists into labels in a
 * grid. The language is read once, so a later change does not reach the captions.
 */
#include "design/StepDisplayAnnotationWidget.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>

#include "IniSetting.h"

StepDisplayAnnotationWidget::StepDisplayAnnotationWidget(QWidget* parent) : QWidget(parent) {
  // A QWidget subclass without its own paintEvent draws a style sheet background only with this
  // attribute; the white fill depends on it.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("StepDisplayAnnotationWidget");
  setStyleSheet("QWidget#StepDisplayAnnotationWidget{background-color:#FFFFFF;}");
  const int language = IniSetting::GetLanguage();
  // Codes -1 and 0 select the Chinese captions, any other code the English ones.
  const bool english = language != -1 && language != 0;
  struct Entry {
    int row, iconColumn;
    const char* icon;
    int textColumn;
    const char* english;
    const char* chinese;
  };
  const Entry entries[] = {
      {0, 1, ":/images/imageAddAttachment.svg", 2, "attachment placement", "附件粘贴"},
      {0, 3, ":/images/imageRemoveAttachment.svg", 4, "attachment removal", "附件磨除"},
      {0, 5, ":/images/imageExchangeAttachment.svg", 6, "attachment replacement", "附件更换"},
      {0, 7, ":/images/imageStepDisplayCannotMove.svg", 8, "immovable", "不可移动"},
      {1, 1, ":/images/imageStepDisplayIPR.svg", 2, "IPR ", "邻面去釉"},
      {1, 3, ":/images/imageStepDisplyJawJump.svg", 4, "bite jump", "咬𬌗跳跃"},
      {1, 5, ":/images/imageStepDisplayMissingTooth.svg", 6, "missing/extracted Tooth", "缺牙/拔牙"},
      {1, 7, ":/images/imageStepDisplayToothMove.svg", 8, "tooth movement", "牙齿移动"},
  };
  m_layout = new QGridLayout(this);
  for (const Entry& entry : entries) {
    m_icons.append({entry.icon, entry.row, entry.iconColumn});
    m_texts.append({QString::fromUtf8(english ? entry.english : entry.chinese), entry.row, entry.textColumn});
  }
  for (const Item& item : m_icons) {
    auto* label = new QLabel(this);
    label->setPixmap(QIcon(item.text).pixmap(18, 18));
    m_layout->addWidget(label, item.row, item.column);
  }
  for (const Item& item : m_texts) {
    auto* label = new QLabel(item.text, this);
    label->setStyleSheet(english ? "QLabel{font-size:9px}" : "QLabel{font-size:12px}");
    m_layout->addWidget(label, item.row, item.column);
  }
  // The entries fill columns 1 to 8, so the empty columns 0 and 9 share the spare width and keep
  // the legend centred.
  m_layout->setColumnStretch(0, 1);
  m_layout->setColumnStretch(9, 1);
  setFixedHeight(75);
}
