#pragma once

#include "widgets/TitleBarWidget.h"

class QPushButton;

// The settings dialog's title bar: the user and software tabs and the close
// button. Dragging it moves the dialog.
class SettingTitleBarWidget : public TitleBarWidget {
  Q_OBJECT

 public:
  explicit SettingTitleBarWidget(QWidget* parent);

  // 0 the user tab, 1 the software tab; other values do nothing.
  void SetCurrentPage(int index);

 signals:
  void triggerOnUserSettingActived();
  void triggerOnSoftwareSettingActived();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPushButton* m_btnUserSetting;
  QPushButton* m_btnSoftwareSetting;
  QPushButton* m_btnClose;
};
