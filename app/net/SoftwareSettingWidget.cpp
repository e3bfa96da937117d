/*
 * Shows the avatar, the interface language and the data folder, and lets the user change the last
 * two. A language change is only passed on as a signal with the current language, and the dialog
 * does the rest. A folder change is handled here: the choice is checked and completed by
 * WorkDirForChoice, stored through IniSetting, and only then shown. The static folder functions
 * use no widget, so they can be called without a page.
 */
#include "net/SoftwareSettingWidget.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "IniSetting.h"
#include "SessionStore.h"
#include "SharedHelpers.h"
#include "net/SettingsUi.h"

namespace {

const char kPageStyle[] =
    "QLabel#labLanguageTitle,QLabel#labWorkDirTitle{font-size:20px;font-weight:400;color:#1D1D1D;}"
    "QLabel#labLanguageIntro{font-size:15px;color:#5A5A5A;}"
    "QLabel#labLanguage{font-size:16px;color:#141414;}"
    "QLabel#labWorkDir{font-size:16px;color:#434343;}"
    "QPushButton#btnModifyLanguage,QPushButton#btnModifyWorkDir{border:none;background:transparent;font-size:15px;"
    "color:#0F76D4;text-align:left;}"
    "QPushButton#btnModifyLanguage:hover,QPushButton#btnModifyWorkDir:hover,"
    "QPushButton#btnModifyLanguage:pressed,QPushButton#btnModifyWorkDir:pressed{color:#0364D3;}"
    "QFrame#lineRow{background-color:#DFDFDF;border:none;}";

// Shared by all pages and built on first use; while it is empty, onWorkDirChange opens the
// standard folder dialog.
SoftwareSettingWidget::FolderChooser& Chooser() {
  static SoftwareSettingWidget::FolderChooser chooser;
  return chooser;
}

// Looks at one UTF-16 unit at a time and stops at the first hit. U+6587 lies between 0x4E00 and
// 0x9FFF and gives true, while an accented Latin letter such as U+00E9 lies in none of the ranges
// and passes.
bool HasChineseCharacter(const QString& text) {
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if ((u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF)) return true;
  }
  return false;
}

}  // namespace

using settings_ui::FlatButton;
using settings_ui::NamedLabel;

// Builds the widgets, fills in their texts and connects the buttons. The avatar label is fixed at
// 160 px, the same as the left column and the diameter RefreshAvatar asks for, so these sizes must
// change together.
SoftwareSettingWidget::SoftwareSettingWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("SoftwareSettingWidgetClass");
  resize(760, 451);
  setStyleSheet(kPageStyle);
  const settings_ui::PageColumns page = settings_ui::TwoColumnPage(this);
  QFrame* left = page.left;
  QVBoxLayout* leftColumn = page.leftColumn;
  m_imageUser = NamedLabel("imageUser", left);
  m_imageUser->setFixedSize(160, 160);
  leftColumn->addWidget(m_imageUser);
  leftColumn->addStretch();

  QFrame* right = page.right;
  QVBoxLayout* rightColumn = page.rightColumn;
  m_labLanguageTitle = NamedLabel("labLanguageTitle", right);
  m_labLanguageIntro = NamedLabel("labLanguageIntro", right);
  m_labLanguage = NamedLabel("labLanguage", right);
  m_btnModifyLanguage = FlatButton("btnModifyLanguage", right);
  m_btnModifyLanguage->setMaximumWidth(60);
  // "language" does not fit in 60 px at 15 px.
  m_btnModifyLanguage->setMaximumWidth(80);
  QFrame* line = settings_ui::DividerLine(right);
  m_labWorkDirTitle = NamedLabel("labWorkDirTitle", right);
  m_labWorkDir = NamedLabel("labWorkDir", right);
  // A long folder must not widen the fixed-size dialog.
  m_labWorkDir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_labWorkDir->setWordWrap(true);
  m_btnModifyWorkDir = FlatButton("btnModifyWorkDir", right);
  m_btnModifyWorkDir->setMaximumWidth(60);
  rightColumn->addWidget(m_labLanguageTitle);
  rightColumn->addWidget(m_labLanguageIntro);
  auto* languageRow = new QHBoxLayout();
  languageRow->setSpacing(12);
  languageRow->addWidget(m_labLanguage);
  languageRow->addWidget(m_btnModifyLanguage);
  languageRow->addStretch();
  rightColumn->addLayout(languageRow);
  rightColumn->addSpacing(8);
  rightColumn->addWidget(line);
  rightColumn->addSpacing(8);
  rightColumn->addWidget(m_labWorkDirTitle);
  auto* folderRow = new QHBoxLayout();
  folderRow->setSpacing(12);
  // The label ignores its own text width, so this stretch is what gives it the room left beside
  // the button.
  folderRow->addWidget(m_labWorkDir, 1);
  folderRow->addWidget(m_btnModifyWorkDir);
  rightColumn->addLayout(folderRow);
  rightColumn->addStretch();

  // The form's own texts.
  m_labLanguageTitle->setText(QString::fromUtf8("语言 Language"));
  m_labLanguageIntro->setText(QString::fromUtf8("切换语言后需要重启软件才能生效"));
  m_btnModifyLanguage->setText(QString::fromUtf8("切换语言"));
  m_btnModifyWorkDir->setText(QString::fromUtf8("修改位置"));
  // Must come after the texts above: language 1 replaces them with its own, while other languages
  // keep them. In the opposite order the Chinese texts would overwrite the English ones.
  SetLanguageTexts(IniSetting::GetLanguage());
  m_labWorkDir->setText(GetWorkDirText());
  // Gives the whole folder on hover, however the label wraps it.
  m_labWorkDir->setToolTip(m_labWorkDir->text());
  RefreshAvatar();
  // The language is read at the click, not when the page was built, so the option dialog starts
  // from the current setting.
  connect(m_btnModifyLanguage, &QPushButton::clicked, this,
          [this] { emit changeLanguageClicked(IniSetting::GetLanguage()); });
  connect(m_btnModifyWorkDir, &QPushButton::clicked, this, &SoftwareSettingWidget::onWorkDirChange);
}

// For languages other than 1 this sets just the folder title and the language name; the intro and
// the button texts are left as they stand.
void SoftwareSettingWidget::SetLanguageTexts(int language) {
  m_labWorkDirTitle->setText(QString::fromUtf8("数据存储位置 Data directory"));
  if (language == 1) {
    m_labLanguageIntro->setText(QString::fromUtf8("切换语言后需要重启软件才能生效 Restart required"));
    m_labLanguage->setText(QString::fromUtf8("英语 English"));
    m_btnModifyLanguage->setText("language");
    m_btnModifyWorkDir->setText("edit");
  } else {
    m_labLanguage->setText(QString::fromUtf8("简体中文 Chinese(Simplified)"));
  }
}

// Both "Default" and a bare "/Molvra" stand for the standard place: with a data folder of "/data"
// either gives "/data/Molvra". Other values are returned unchanged.
QString SoftwareSettingWidget::GetWorkDirText() {
  const QString workDir = IniSetting::GetWorkDir();
  if (workDir == "Default" || workDir == "/Molvra") return QString("%1/Molvra").arg(GetDataFolderPath());
  return workDir;
}

// Makes sure the stored folder has a "/Molvra" part. "/home/a" becomes "/home/a/Molvra", "D:/"
// becomes "D:/Molvra" without a doubled slash, and "D:/Molvra/cases" is kept. An empty choice,
// from a cancelled dialog, is returned as empty like a refused one.
QString SoftwareSettingWidget::WorkDirForChoice(const QString& chosen) {
  if (chosen.isEmpty() || HasChineseCharacter(chosen)) return QString();
  if (chosen.contains('\n') || chosen.contains('\r')) return QString();
  if (chosen.contains("/Molvra")) return chosen;
  return chosen.endsWith('/') ? chosen + "Molvra" : chosen + "/Molvra";
}

// Draws from the user info in the session, so the session must be updated before this is called.
// The name passed must stay equal to the label's object name.
void SoftwareSettingWidget::RefreshAvatar() {
  settings_ui::ShowAvatar(m_imageUser, SessionStore::GetInstance().GetUserInfo().userIcon, "imageUser", 160);
}

void SoftwareSettingWidget::SetFolderChooser(FolderChooser chooser) { Chooser() = std::move(chooser); }

// The dialog opens at the folder now in use. A cancelled and a refused choice end the same way,
// with the setting and the label untouched.
void SoftwareSettingWidget::onWorkDirChange() {
  const QString caption = QString::fromUtf8("选择数据文件夹(英文路径)");
  const QString chosen =
      Chooser() ? Chooser()(this, caption, GetWorkDirText())
                : QFileDialog::getExistingDirectory(this, caption, GetWorkDirText(), QFileDialog::ShowDirsOnly);
  const QString workDir = WorkDirForChoice(chosen);
  if (workDir.isEmpty()) return;
  if (!IniSetting::SetWorkDir(workDir)) {
    // The label keeps the folder that is still in force.
    settings_ui::ShowBox(settings_ui::ByLanguage("error", "错误"),
                         settings_ui::ByLanguage("the data folder could not be saved", "数据存储位置保存失败"));
    return;
  }
  // Reached only after the setting was stored, so the label never shows a folder that was not
  // saved.
  m_labWorkDir->setText(workDir);
  m_labWorkDir->setToolTip(workDir);
}
