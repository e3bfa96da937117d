#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The settings dialog's software tab: the interface language and the data
// folder under which the case folders lie.
class SoftwareSettingWidget : public QWidget {
  Q_OBJECT

 public:
  // Asks for a folder (parent, caption, start folder); empty when cancelled.
  using FolderChooser = std::function<QString(QWidget*, const QString&, const QString&)>;

  explicit SoftwareSettingWidget(QWidget* parent = nullptr);

  void SetLanguageTexts(int language);
  // The folder the setting names: the data folder's "Molvra" for "Default".
  static QString GetWorkDirText();
  // The folder to store for a chosen one, empty when it is refused (a path
  // with Chinese characters or a line break).
  static QString WorkDirForChoice(const QString& chosen);
  void RefreshAvatar();

  // Tests answer the folder dialog; null restores the standard dialog.
  static void SetFolderChooser(FolderChooser chooser);

 signals:
  void changeLanguageClicked(int languageId);

 public slots:
  void onWorkDirChange();

 private:
  QLabel* m_imageUser;
  QLabel* m_labLanguageTitle;
  QLabel* m_labLanguageIntro;
  QLabel* m_labLanguage;
  QPushButton* m_btnModifyLanguage;
  QLabel* m_labWorkDirTitle;
  QLabel* m_labWorkDir;
  QPushButton* m_btnModifyWorkDir;
};
