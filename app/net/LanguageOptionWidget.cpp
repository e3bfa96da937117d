/*
 * Lets the user pick Chinese (0) or English (1) and stores the pick at once. A click on a radio
 * button runs LanOptionChanged, which reads the id from the button group and passes it to
 * IniSetting. The save button only emits triggerOnSaved, leaving the restart to the listener.
 */
#include "net/LanguageOptionWidget.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "IniSetting.h"
#include "net/SettingsUi.h"

namespace {

// The rules with "#" match object names, so the setObjectName calls below must keep the same
// spelling or the styling is lost.
const char kStyle[] =
    "QLabel#labChangeIntro{font-size:15px;color:#60667A;}"
    "QRadioButton{border:1px solid #8C8C8C;border-radius:8px;font-size:16px;color:#323232;padding:10px 12px;}"
    "QRadioButton::indicator{width:16px;height:16px;}"
    "QRadioButton::indicator:unchecked{image:url(:/images/Ico_radio_unchecked.png);}"
    "QRadioButton::indicator:checked{image:url(:/images/Ico_radio_checked.png);}"
    "QPushButton#btnSave{background-color:#4186AA;border:none;border-radius:8px;color:#FFFFFF;font-size:16px;}"
    "QPushButton#btnSave:hover{background-color:#366F8D;}"
    "QPushButton#btnSave:pressed{background-color:#2F627C;}";

}  // namespace

LanguageOptionWidget::LanguageOptionWidget(QWidget* parent)
    : QWidget(parent),
      m_group(new QButtonGroup(this)),
      m_radioButtonCN(new QRadioButton(this)),
      m_radioButtonEN(new QRadioButton(this)) {
  setObjectName("LanguageOptionWidgetClass");
  setWindowTitle(tr("LanguageOptionWidget"));
  resize(480, 291);
  setStyleSheet(kStyle);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(24);
  auto* intro =
      new QLabel(QString::fromUtf8("切换语言后需要重启软件才能生效。\nAfter switching languages, the software "
                                   "needs to be restarted to take effect."),
                 this);
  intro->setObjectName("labChangeIntro");
  intro->setWordWrap(true);
  column->addWidget(intro);
  m_radioButtonCN->setObjectName("radioButtonCN");
  m_radioButtonEN->setObjectName("radioButtonEN");
  m_radioButtonCN->setText(QString::fromUtf8("简体中文 Chinese(Simplified)"));
  m_radioButtonEN->setText(QString::fromUtf8("英语 English"));
  // Right-to-left layout places the round indicator after the text, on the right side.
  for (QRadioButton* radio : {m_radioButtonCN, m_radioButtonEN}) radio->setLayoutDirection(Qt::RightToLeft);
  m_group->setExclusive(true);
  // The ids double as the stored language values, and LanOptionChanged accepts just these two.
  // Without explicit ids the group would assign negative ones.
  m_group->addButton(m_radioButtonCN, 0);
  m_group->addButton(m_radioButtonEN, 1);
  m_radioButtonCN->setChecked(true);
  auto* radios = new QVBoxLayout();
  radios->setSpacing(12);
  radios->addWidget(m_radioButtonCN);
  radios->addWidget(m_radioButtonEN);
  column->addLayout(radios);
  column->addStretch();
  // The text is picked once, during construction, so a later choice does not change it on this
  // widget.
  auto* save = new QPushButton(settings_ui::ByLanguage("save and restart", "保存并重启软件"), this);
  save->setObjectName("btnSave");
  save->setFixedSize(144, 40);
  auto* row = new QHBoxLayout();
  row->addStretch();
  row->addWidget(save);
  column->addLayout(row);
  // clicked is not emitted by setChecked(), so preselecting a language from code does not write
  // the setting.
  connect(m_radioButtonCN, &QRadioButton::clicked, this, &LanguageOptionWidget::LanOptionChanged);
  connect(m_radioButtonEN, &QRadioButton::clicked, this, &LanguageOptionWidget::LanOptionChanged);
  connect(save, &QPushButton::clicked, this, [this] { emit triggerOnSaved(m_languageId); });
}

// Value 1 selects English and any other value Chinese; the exclusive group clears the other
// button.
void LanguageOptionWidget::SetCurrentLanguage(int language) {
  (language == 1 ? m_radioButtonEN : m_radioButtonCN)->setChecked(true);
}

void LanguageOptionWidget::LanOptionChanged() {
  // checkedId() is -1 when no button is checked; the fallback then takes 0 and leaves the stored
  // setting alone.
  const int id = m_group->checkedId();
  if (id == 0 || id == 1) {
    m_languageId = id;
    IniSetting::SetLanguage(id);
  } else {
    m_languageId = 0;
  }
}
